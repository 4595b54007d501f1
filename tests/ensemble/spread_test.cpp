// R's spread over many runs (RSpread): its quantile bins against a sort of the same runs' R made
// here run by run, the same counts however the runs are taken in steps, and the middle 90 % band
// holding about 90 % of a separate ensemble's runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "ensemble/ensemble.h"
#include "ensemble/spread.h"
#include "ensemble/theory.h"

namespace zepha::ensemble {
namespace {

struct Case {
    const char* name;
    ModelParameters parameters;
    long collisions;
    long runs;
    DrawSource draws;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The R page's bins: R / 2 truncated is the row's rise above 350, 337 rises, then the rest.
SpreadBins page_bins(long collisions) {
    return {std::vector<double>(static_cast<std::size_t>(collisions), 2.0), 338};
}

// R after every collision of run k, the runs made one by one as the program makes them.
std::vector<std::vector<double>> r_by_collision(const Case& c, std::uint16_t seed) {
    std::vector<std::vector<double>> r(static_cast<std::size_t>(c.collisions));
    for (long k = 0; k < c.runs; ++k) {
        CollisionState m = start_state(c.parameters);
        ProgramGenerator program = ProgramGenerator::for_run(seed, k);
        IndependentGenerator independent = IndependentGenerator::for_run(seed, k);
        for (long n = 1; n <= c.collisions; ++n) {
            if (c.draws == DrawSource::Independent) {
                collide(m, independent);
            } else {
                collide(m, program);
            }
            r[static_cast<std::size_t>(n - 1)].push_back(m.r);
        }
    }
    return r;
}

class SpreadOfRuns : public ::testing::TestWithParam<Case> {};

TEST_P(SpreadOfRuns, QuantileBinsAreThoseOfTheSortedRuns) {
    const Case& c = GetParam();
    const EnsembleSpec spec{c.parameters, c.collisions, c.runs, 11, c.draws};
    RSpread spread(spec, page_bins(c.collisions));
    ASSERT_TRUE(spread.advance(c.runs));
    std::vector<std::vector<double>> r = r_by_collision(c, 11);
    bool overflowed = false;
    for (long n = 1; n <= c.collisions; ++n) {
        std::vector<double>& sorted = r[static_cast<std::size_t>(n - 1)];
        std::sort(sorted.begin(), sorted.end());
        for (double fraction : {0.0, 0.05, 0.5, 0.95, 1.0}) {
            const long k = std::clamp(static_cast<long>(std::ceil(fraction * c.runs)), 1L, c.runs);
            const double value = sorted[static_cast<std::size_t>(k - 1)];
            // The row the program would plot this R in, as a rise above row 350.
            const bool on_page = 350 - value / 2 > 13;
            const int rise = on_page ? static_cast<int>(std::trunc(value / 2)) : 337;
            overflowed = overflowed || !on_page;
            ASSERT_EQ(spread.bin_of_rank(n, k), rise) << "n = " << n << ", fraction " << fraction;
            const double edge = spread.quantile(n, fraction, WithinBin::LowerEdge);
            ASSERT_EQ(edge, on_page ? 2.0 * rise : INFINITY);
            // Linear placement stays within the bin, and at its top for the last run in it.
            const double linear = spread.quantile(n, fraction, WithinBin::Linear);
            if (on_page) {
                ASSERT_GT(linear, edge);
                ASSERT_LE(linear, edge + 2);
                const bool last_of_bin = k == c.runs || std::trunc(sorted[k] / 2) != rise;
                if (last_of_bin) {
                    ASSERT_EQ(linear, edge + 2);
                }
            }
        }
    }
    EXPECT_EQ(overflowed, std::string(c.name) == "LeavesThePage");
}

TEST_P(SpreadOfRuns, StepsGiveTheSameCountsAsOnePass) {
    const Case& c = GetParam();
    const EnsembleSpec spec{c.parameters, c.collisions, c.runs, 5, c.draws};
    RSpread whole(spec, page_bins(c.collisions));
    EXPECT_TRUE(whole.advance(c.runs + 100));
    for (long step : {1L, 7L, 16L}) {
        SCOPED_TRACE(step);
        RSpread stepped(spec, page_bins(c.collisions));
        long calls = 0;
        while (!stepped.advance(step)) {
            ++calls;
            ASSERT_EQ(stepped.runs_done(), calls * step);
        }
        EXPECT_EQ(stepped.runs_done(), c.runs);
        EXPECT_TRUE(stepped.advance(step));
        for (long n = 1; n <= c.collisions; ++n) {
            for (int bin = 0; bin < whole.bins(); ++bin) {
                ASSERT_EQ(stepped.count(n, bin), whole.count(n, bin)) << n << ", " << bin;
            }
        }
    }
}

const Case kCases[] = {
    {"Stationary", {1, 10, 5, 1.5811388300841898, 30, 0}, 300, 37, DrawSource::ProgramSeeds},
    {"Pushed", {1, 10, 5, 1, 90, 0.02}, 400, 50, DrawSource::Independent},
    {"LeavesThePage", {1, 3, 40, 4, 0, 0}, 250, 41, DrawSource::ProgramSeeds},
};

INSTANTIATE_TEST_SUITE_P(Parameters, SpreadOfRuns, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The band of the middle 90 % from 4096 of the program's runs, bins of sqrt(E[R^2](n)) / 32 up
// to 6 of them, checked on 4096 runs of independent draws. The share of those inside the band
// differs from 0.9 by its binomial spread, sqrt(0.9 * 0.1 / 4096) = 0.0047, and by the band's
// own: each edge's share of the runs off by about sqrt(0.05 * 0.95 / 4096) = 0.0034, 0.0048 for
// both. Together 0.0067; the test allows four times that.
TEST(SpreadBand, HoldsNinetyPercentOfAnotherEnsemble) {
    const ModelParameters parameters{1, 10, 5, 1, 45, 0};
    constexpr long kCollisions = 1000;
    constexpr long kRuns = 4096;
    const Theory theory(parameters, uniform_angles(), kCollisions);
    SpreadBins bins{{}, 6 * 32 + 1};
    for (long n = 1; n <= kCollisions; ++n) {
        bins.widths.push_back(std::sqrt(theory.at(n).r2) / 32);
    }
    RSpread band({parameters, kCollisions, kRuns, 0, DrawSource::ProgramSeeds}, bins);
    ASSERT_TRUE(band.advance(kRuns));

    const Case check{"Check", parameters, kCollisions, kRuns, DrawSource::Independent};
    const std::vector<std::vector<double>> r = r_by_collision(check, 4321);
    const double tolerance = 4 * std::sqrt(0.09 / kRuns + 0.095 / kRuns);
    for (long n : {10L, 50L, 200L, 600L, 1000L}) {
        const double lower = band.quantile(n, 0.05, WithinBin::Linear);
        const double upper = band.quantile(n, 0.95, WithinBin::Linear);
        ASSERT_TRUE(std::isfinite(upper)) << n;
        const auto& runs = r[static_cast<std::size_t>(n - 1)];
        const auto inside = std::count_if(runs.begin(), runs.end(), [&](double value) {
            return value >= lower && value <= upper;
        });
        EXPECT_NEAR(static_cast<double>(inside) / kRuns, 0.9, tolerance) << "n = " << n;
    }
}

TEST(SpreadBand, RefusesWhatItCannotCount) {
    const EnsembleSpec spec{{1, 10, 5, 1, 0, 0}, 10, 4, 0, DrawSource::ProgramSeeds};
    const SpreadBins bad[] = {
        {std::vector<double>(9, 1.0), 10},   // a width short
        {std::vector<double>(10, 1.0), 1},   // no bin besides the overflow bin
        {std::vector<double>(10, 0.0), 10},  // zero width
        {std::vector<double>(10, NAN), 10},  // not a number
    };
    for (const SpreadBins& bins : bad) {
        EXPECT_THROW(RSpread(spec, bins), std::invalid_argument);
    }
    EnsembleSpec no_runs = spec;
    no_runs.runs = 0;
    EXPECT_THROW(RSpread(no_runs, page_bins(10)), std::invalid_argument);
}

}  // namespace
}  // namespace zepha::ensemble
