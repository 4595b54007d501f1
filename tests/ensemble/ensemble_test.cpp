// The ensemble lab: run k is the program's own run with seed S + k, bit for bit; the averages do
// not depend on the threads; the exact expectations agree with large ensembles and with their
// own definitions and limits; the command refuses what it cannot do in one line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/ensemble_command.h"
#include "ensemble/ensemble.h"
#include "ensemble/ensemble_plot.h"
#include "ensemble/plot_title.h"
#include "ensemble/spread.h"
#include "ensemble/theory.h"
#include "headless/headless_host.h"
#include "headless_run.h"
#include "platform/machine.h"
#include "routines.h"
#include "shared/run_record.h"
#include "shared/runner.h"
#include "temp_folder.h"
#include "zepha/languages.h"
#include "zepha/program.h"

namespace zepha::ensemble {
namespace {

namespace fs = std::filesystem;

using test_support::read_file;

// The rows of a CSV file after its comment lines and its column line.
std::vector<std::vector<double>> csv_rows(const std::string& text, std::string* columns) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(text);
    std::string line;
    bool named = false;
    while (std::getline(in, line)) {
        if (line.starts_with("#")) {
            continue;
        }
        if (!named) {
            named = true;
            if (columns != nullptr) {
                *columns = line;
            }
            continue;
        }
        std::vector<double> row;
        for (const char* at = line.c_str();;) {
            char* end = nullptr;
            row.push_back(std::strtod(at, &end));
            if (*end != ',') {
                break;
            }
            at = end + 1;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

class TempDir : public ::testing::Test {
protected:
    test_support::TempFolder folder_{"ensemble"};
    const fs::path dir = folder_.path();
};

using ProgramEquivalence = TempDir;

TEST_F(ProgramEquivalence, RunKIsTheProgramsRunWithSeedSPlusK) {
    // The parameters go through the command's own parsing, as a user would type them; the same
    // texts are typed into the program's form. S = 65534 makes the seeds wrap past 65535.
    const std::vector<std::string_view> arguments = {
        "--mt", "0.1",    "--mb", "100",          "--ut", "10",     "--vb", "2.5",    "--angle",
        "33.3", "--push", "0.05", "--collisions", "250",  "--runs", "4",    "--seed", "65534",
    };
    ParsedCommand command = parse_ensemble_command(arguments, 0);
    ASSERT_EQ(command.action, CommandAction::Run) << command.error;
    const EnsembleSpec& spec = command.options.spec;
    const std::uint16_t expected_seeds[] = {65534, 65535, 0, 1};

    for (long k = 0; k < spec.runs; ++k) {
        SCOPED_TRACE("run " + std::to_string(k));
        ASSERT_EQ(run_seed(spec.seed, k), expected_seeds[k]);
        hosts::Options options;
        options.seed = run_seed(spec.seed, k);
        options.headless = true;
        options.record = (dir / ("run" + std::to_string(k) + ".csv")).string();
        hosts::ScriptParse parse = hosts::parse_script(
            "type 0.1\\n100\\n10\\n2.5\\n33.3\\n0.05\\n1\\n250\\n\ntype y\n", "equivalence");
        ASSERT_TRUE(parse.script) << parse.error;
        hosts::HeadlessHost host(std::move(*parse.script));
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(hosts::run_program(host, options, program_main), hosts::kStatusScriptUsedUp);
        ::testing::internal::GetCapturedStderr();

        const std::vector<std::vector<double>> recorded =
            csv_rows(read_file(*options.record), nullptr);
        std::vector<std::vector<double>> ours;
        run_one(spec.parameters, run_seed(spec.seed, k), spec.collisions,
                [&](long n, const CollisionState& m) {
                    ours.push_back({static_cast<double>(n), m.an, m.ac, m.x, m.y, m.vx, m.vy, m.r});
                });
        ASSERT_EQ(recorded.size(), ours.size());
        for (std::size_t row = 0; row < ours.size(); ++row) {
            for (std::size_t column = 0; column < ours[row].size(); ++column) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(recorded[row][column]),
                          std::bit_cast<std::uint64_t>(ours[row][column]))
                    << "collision " << row + 1 << ", column " << column << ": program "
                    << recorded[row][column] << ", ensemble " << ours[row][column];
            }
        }
    }
}

TEST(Ensemble, TheResultDoesNotDependOnTheThreads) {
    // 203 runs: twelve full blocks and a short one.
    EnsembleSpec spec;
    spec.parameters = {1, 4, 3, 1, 60, 0.25};
    spec.collisions = 40;
    spec.runs = 203;
    spec.seed = 65500;
    const Theory reference(spec.parameters, uniform_angles(), spec.collisions);
    const EnsembleResult one = run_ensemble(spec, reference, 1);
    for (unsigned threads : {2u, 4u, 7u}) {
        SCOPED_TRACE(threads);
        const EnsembleResult many = run_ensemble(spec, reference, threads);
        ASSERT_EQ(many.rows.size(), one.rows.size());
        for (std::size_t row = 0; row < one.rows.size(); ++row) {
            for (std::size_t q = 0; q < kQuantities; ++q) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(many.rows[row][q].mean),
                          std::bit_cast<std::uint64_t>(one.rows[row][q].mean))
                    << "collision " << row + 1 << ", quantity " << q;
                ASSERT_EQ(std::bit_cast<std::uint64_t>(many.rows[row][q].standard_error),
                          std::bit_cast<std::uint64_t>(one.rows[row][q].standard_error))
                    << "collision " << row + 1 << ", quantity " << q;
            }
        }
    }
}

// Threads take shares of many blocks when runs are short and one block at a time when they are
// long; either way every sum is added in block order, so 1, 2, 3 and 8 threads give the same
// bits, for shares that end in a short block and a short share.
TEST(Ensemble, SharesOfBlocksGiveTheSameBitsOnAnyThreads) {
    const struct {
        long collisions;
        long runs;
        DrawSource draws;
    } cases[] = {
        {1, 40'003, DrawSource::Independent},    // shares of many blocks
        {3, 20'001, DrawSource::ProgramSeeds},   // the seeds wrap around 65535
        {700, 301, DrawSource::Independent},     // a block a share
        {40'000, 35, DrawSource::ProgramSeeds},  // fewer blocks than threads
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.collisions) + " collisions x " + std::to_string(c.runs) +
                     " runs");
        EnsembleSpec spec;
        spec.parameters = {1, 4, 3, 1, 60, 0.25};
        spec.collisions = c.collisions;
        spec.runs = c.runs;
        spec.seed = 65000;
        spec.draws = c.draws;
        const Theory reference(spec.parameters, uniform_angles(), spec.collisions);
        const EnsembleResult one = run_ensemble(spec, reference, 1);
        ASSERT_EQ(one.runs, c.runs);
        for (unsigned threads : {2u, 3u, 8u}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, " +
                         std::to_string(blocks_per_share(c.collisions, c.runs, threads)) +
                         " blocks a share");
            const EnsembleResult many = run_ensemble(spec, reference, threads);
            ASSERT_EQ(many.runs, one.runs);
            ASSERT_EQ(many.rows.size(), one.rows.size());
            for (std::size_t row = 0; row < one.rows.size(); ++row) {
                for (std::size_t q = 0; q < kQuantities; ++q) {
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(many.rows[row][q].mean),
                              std::bit_cast<std::uint64_t>(one.rows[row][q].mean))
                        << "collision " << row + 1 << ", quantity " << q;
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(many.rows[row][q].standard_error),
                              std::bit_cast<std::uint64_t>(one.rows[row][q].standard_error))
                        << "collision " << row + 1 << ", quantity " << q;
                }
            }
        }
    }
    // The short runs above are shared out many blocks at a time and end in a short share.
    EXPECT_GT(blocks_per_share(1, 40'003, 8), 1);
    EXPECT_NE(((40'003 + kRunsPerBlock - 1) / kRunsPerBlock) % blocks_per_share(1, 40'003, 8), 0);
    EXPECT_EQ(blocks_per_share(700, 301, 2), 1);
}

// A share holds enough collisions to make taking it cheap and leaves every thread several
// shares; one thread takes a block at a time.
TEST(Ensemble, BlocksPerShareFollowsCostAndBalance) {
    const struct {
        long collisions;
        long runs;
        long threads;
        long blocks;
    } cases[] = {
        {1, 10'000'000, 1, 1},
        {1, 10'000'000, 15, kCollisionsPerShare / kRunsPerBlock},
        {16, 4'000'000, 4, kCollisionsPerShare / (16 * kRunsPerBlock)},
        {1, 100'000, 1024, 1},
        {1000, 20'000, 8, 2},
        {1'000'000, 64, 4, 1},
        {1, 16 * 8 * 3 * 5, 3, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.collisions) + " collisions x " + std::to_string(c.runs) +
                     " runs on " + std::to_string(c.threads));
        EXPECT_EQ(blocks_per_share(c.collisions, c.runs, c.threads), c.blocks);
    }
}

// The page's worker takes the blocks one at a time on one thread: once done, the result is the
// threads' bit for bit, and after k blocks it is the ensemble of the first 16 k runs, for both
// sources of draws.
TEST(Ensemble, SteppedBlocksGiveTheThreadsResultAndPartialEnsembles) {
    auto same = [](const EnsembleResult& a, const EnsembleResult& b) {
        ASSERT_EQ(a.runs, b.runs);
        ASSERT_EQ(a.rows.size(), b.rows.size());
        for (std::size_t row = 0; row < a.rows.size(); ++row) {
            for (std::size_t q = 0; q < kQuantities; ++q) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(a.rows[row][q].mean),
                          std::bit_cast<std::uint64_t>(b.rows[row][q].mean))
                    << "collision " << row + 1 << ", quantity " << q;
                ASSERT_EQ(std::bit_cast<std::uint64_t>(a.rows[row][q].standard_error),
                          std::bit_cast<std::uint64_t>(b.rows[row][q].standard_error))
                    << "collision " << row + 1 << ", quantity " << q;
            }
        }
    };
    for (DrawSource draws : {DrawSource::ProgramSeeds, DrawSource::Independent}) {
        SCOPED_TRACE(draws == DrawSource::ProgramSeeds ? "program seeds" : "independent draws");
        EnsembleSpec spec;
        spec.parameters = {1, 4, 3, 1, 60, 0.25};
        spec.collisions = 30;
        spec.runs = 83;  // five full blocks and one of three runs
        spec.seed = 65530;
        spec.draws = draws;
        const Theory reference(spec.parameters, uniform_angles(), spec.collisions);
        SteppedEnsemble stepped(spec, reference);
        EXPECT_TRUE(stepped.result().rows.empty()) << "no estimates before the first block";
        for (long blocks = 1; blocks <= 5; ++blocks) {
            SCOPED_TRACE(blocks);
            ASSERT_TRUE(stepped.run_block());
            EXPECT_FALSE(stepped.finished());
            EnsembleSpec first = spec;
            first.runs = blocks * kRunsPerBlock;
            same(stepped.result(), run_ensemble(first, reference, 3));
        }
        ASSERT_TRUE(stepped.run_block());
        EXPECT_TRUE(stepped.finished());
        EXPECT_EQ(stepped.runs_done(), 83);
        EXPECT_FALSE(stepped.run_block()) << "nothing is left after the last block";
        same(stepped.result(), run_ensemble(spec, reference, 4));
    }
}

// The page's workers: one ensemble runs shares of blocks, in any order, into sums that another
// of the same spec joins in block order; the result is the threads' bit for bit. A block joined
// out of its turn is refused and leaves the totals as they were.
TEST(Ensemble, BlocksRunApartAndJoinedInOrderGiveTheThreadsResult) {
    struct Case {
        const char* what;
        long runs;
        long collisions;
        DrawSource draws;
        long blocks_per_share;
    };
    const Case cases[] = {
        {"program seeds, shares of one block, a short last one", 83, 30, DrawSource::ProgramSeeds,
         1},
        {"independent draws, shares of three blocks, the last share short", 16 * 7 + 5, 12,
         DrawSource::Independent, 3},
        {"one block of two runs", 2, 5, DrawSource::ProgramSeeds, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnsembleSpec spec;
        spec.parameters = {1, 4, 3, 1, 60, 0.25};
        spec.collisions = c.collisions;
        spec.runs = c.runs;
        spec.seed = 65530;
        spec.draws = c.draws;
        const Theory reference(spec.parameters, uniform_angles(), spec.collisions);
        const SteppedEnsemble runner(spec, reference);
        SteppedEnsemble joiner(spec, reference);
        const long blocks = runner.blocks();
        ASSERT_EQ(blocks, (c.runs + kRunsPerBlock - 1) / kRunsPerBlock);
        const std::size_t per_block = runner.sums_per_block();
        ASSERT_EQ(per_block, bytes_per_buffer(c.collisions) / sizeof(double));
        // The shares run last first, and each waits for its turn to be joined.
        std::vector<std::vector<double>> shares;
        for (long first = 0; first < blocks; first += c.blocks_per_share) {
            const long last = std::min(blocks, first + c.blocks_per_share);
            shares.emplace_back(static_cast<std::size_t>(last - first) * per_block, -1.0);
        }
        for (std::size_t share = shares.size(); share-- > 0;) {
            const long first = static_cast<long>(share) * c.blocks_per_share;
            runner.run_blocks(first, std::min(blocks, first + c.blocks_per_share),
                              shares[share].data());
            if (blocks > 1 && share > 0) {
                EXPECT_FALSE(joiner.join_block(first, shares[share].data()))
                    << "block " << first << " before block 0";
                EXPECT_EQ(joiner.runs_done(), 0);
                EXPECT_EQ(joiner.blocks_joined(), 0);
            }
        }
        EXPECT_EQ(runner.runs_done(), 0) << "running blocks joins nothing";
        for (long block = 0; block < blocks; ++block) {
            const std::vector<double>& share =
                shares[static_cast<std::size_t>(block / c.blocks_per_share)];
            ASSERT_TRUE(joiner.join_block(
                block,
                share.data() + static_cast<std::size_t>(block % c.blocks_per_share) * per_block));
            EXPECT_FALSE(joiner.join_block(block, share.data())) << "block " << block << " twice";
            EXPECT_EQ(joiner.blocks_joined(), block + 1);
        }
        EXPECT_TRUE(joiner.finished());
        EXPECT_FALSE(joiner.join_block(blocks, shares.back().data())) << "no block past the last";
        const EnsembleResult joined = joiner.result();
        const EnsembleResult threads = run_ensemble(spec, reference, 3);
        ASSERT_EQ(joined.runs, threads.runs);
        ASSERT_EQ(joined.rows.size(), threads.rows.size());
        for (std::size_t row = 0; row < joined.rows.size(); ++row) {
            for (std::size_t q = 0; q < kQuantities; ++q) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(joined.rows[row][q].mean),
                          std::bit_cast<std::uint64_t>(threads.rows[row][q].mean))
                    << "collision " << row + 1 << ", quantity " << q;
                ASSERT_EQ(std::bit_cast<std::uint64_t>(joined.rows[row][q].standard_error),
                          std::bit_cast<std::uint64_t>(threads.rows[row][q].standard_error))
                    << "collision " << row + 1 << ", quantity " << q;
            }
        }
    }
}

TEST(Ensemble, AveragesAreThoseOfTheSingleRuns) {
    // Three runs by hand against the ensemble of the same three.
    EnsembleSpec spec;
    spec.parameters = {2, 3, 1.5, 0.5, 10, -0.1};
    spec.collisions = 30;
    spec.runs = 3;
    spec.seed = 9;
    const Theory reference(spec.parameters, uniform_angles(), spec.collisions);
    const EnsembleResult result = run_ensemble(spec, reference, 2);
    std::vector<std::vector<double>> r2(3), vx(3);
    for (long k = 0; k < 3; ++k) {
        run_one(spec.parameters, run_seed(spec.seed, k), spec.collisions,
                [&](long, const CollisionState& m) {
                    r2[k].push_back(m.x * m.x + m.y * m.y);
                    vx[k].push_back(m.vx);
                });
    }
    for (long n = 1; n <= spec.collisions; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        const double mean = (r2[0][i] + r2[1][i] + r2[2][i]) / 3;
        double squares = 0;
        for (int k = 0; k < 3; ++k) {
            squares += (r2[k][i] - mean) * (r2[k][i] - mean);
        }
        const double error = std::sqrt(squares / 2 / 3);
        EXPECT_NEAR(result.at(n, Quantity::R2).mean, mean, 1e-9 * (1 + mean)) << n;
        EXPECT_NEAR(result.at(n, Quantity::R2).standard_error, error, 1e-7 * (1 + error)) << n;
        EXPECT_NEAR(result.at(n, Quantity::Vx).mean, (vx[0][i] + vx[1][i] + vx[2][i]) / 3, 1e-12)
            << n;
    }
}

struct Case {
    const char* name;
    ModelParameters parameters;
};

const Case kCases[] = {
    {"HeavyNoPush", {1, 20, 4, 2, 45, 0}},
    {"PushFromRest", {1, 5, 3, 0, 0, 0.3}},
    {"EqualMassesPushBack", {1, 1, 2, 5, 120, -0.2}},
    {"TraceAtRest", {1, 3, 0, 4, 200, 0.1}},
    {"NoLargeMass", {1, 0, 1.5, 1, 10, 0.05}},
};

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

constexpr const char* kQuantityNames[kQuantities] = {"R2", "vx", "vy", "v2", "vx2", "vy2", "vxvy"};

// Every figure after every collision lies within a few standard errors of its exact
// expectation. A wrong factor anywhere in the recursions is many standard errors off.
void expect_agreement(const EnsembleResult& result, const Theory& theory,
                      std::initializer_list<Quantity> quantities, double standard_errors) {
    for (long n = 1; n <= result.collisions; ++n) {
        for (Quantity quantity : quantities) {
            const Estimate& estimate = result.at(n, quantity);
            const double expected = expectation_of(theory.at(n), quantity);
            ASSERT_LE(std::abs(estimate.mean - expected),
                      standard_errors * estimate.standard_error + 1e-9 * (1 + std::abs(expected)))
                << kQuantityNames[static_cast<int>(quantity)] << " after " << n
                << " collisions: mean " << estimate.mean << " +- " << estimate.standard_error
                << ", theory " << expected;
        }
    }
}

class TheoryAgainstIndependentDraws : public ::testing::TestWithParam<Case> {};

// The program's values k/32767.1 drawn independently: the theory for those draws is exact.
TEST_P(TheoryAgainstIndependentDraws, EveryFigureAgrees) {
    EnsembleSpec spec;
    spec.parameters = GetParam().parameters;
    spec.collisions = 200;
    spec.runs = 4000;
    spec.seed = 2024;
    spec.draws = DrawSource::Independent;
    const Theory theory(spec.parameters, generator_angles(), spec.collisions);
    const EnsembleResult result = run_ensemble(spec, theory, 8);
    expect_agreement(result, theory,
                     {Quantity::R2, Quantity::Vx, Quantity::Vy, Quantity::V2, Quantity::Vx2,
                      Quantity::Vy2, Quantity::VxVy},
                     5);
}

INSTANTIATE_TEST_SUITE_P(Parameters, TheoryAgainstIndependentDraws, ::testing::ValuesIn(kCases),
                         case_name);

class TheoryAgainstProgramRuns : public ::testing::TestWithParam<Case> {};

// The lab's own ensembles, the program's runs for consecutive seeds: R^2, which sums the
// velocities over the whole run, agrees after every collision.
TEST_P(TheoryAgainstProgramRuns, RSquaredAgrees) {
    EnsembleSpec spec;
    spec.parameters = GetParam().parameters;
    spec.collisions = 200;
    spec.runs = 4000;
    spec.seed = 2024;
    const Theory theory(spec.parameters, uniform_angles(), spec.collisions);
    const EnsembleResult result = run_ensemble(spec, theory, 8);
    expect_agreement(result, theory, {Quantity::R2}, 5);
}

INSTANTIATE_TEST_SUITE_P(Parameters, TheoryAgainstProgramRuns, ::testing::ValuesIn(kCases),
                         case_name);

// Why the program's runs are checked on R^2 alone: its generator is linear in the seed, so
// across consecutive seeds the two angles of one collision lie on a lattice. For the seeds
// 2024 to 6023 the angles of collision 95 nearly add up to a constant, where independent
// angles would leave the average of e^(i (an + ac)) near 1/sqrt(4000) = 0.016. A velocity
// average at such a collision strays by many standard errors; R^2 sums over all of them.
TEST(ProgramRuns, ConsecutiveSeedsAreALatticeNotASample) {
    auto sum_of_angles_at = [](DrawSource draws, long collision) {
        std::complex<double> sum = 0;
        for (long k = 0; k < 4000; ++k) {
            CollisionState m = start_state({1, 5, 3, 0, 0, 0});
            auto step = [&](auto generator) {
                for (long n = 1; n <= collision; ++n) {
                    collide(m, generator);
                }
            };
            if (draws == DrawSource::ProgramSeeds) {
                step(ProgramGenerator::for_run(2024, k));
            } else {
                step(IndependentGenerator::for_run(2024, k));
            }
            sum += std::polar(1.0, m.an + m.ac);
        }
        return std::abs(sum) / 4000.0;
    };
    EXPECT_GT(sum_of_angles_at(DrawSource::ProgramSeeds, 95), 0.15);
    EXPECT_LT(sum_of_angles_at(DrawSource::Independent, 95), 0.05);
    EXPECT_LT(sum_of_angles_at(DrawSource::ProgramSeeds, 94), 0.05);
}

TEST(Theory, RSquaredIsTheDoubleSumOfVelocityCorrelations) {
    for (AngleMoments angles : {uniform_angles(), generator_angles()}) {
        const Theory theory({1, 4, 3, 2, 30, 0.4}, angles, 40);
        for (long n = 1; n <= 40; ++n) {
            double sum = 0;
            for (long j = 1; j <= n; ++j) {
                for (long k = 1; k <= n; ++k) {
                    sum += theory.velocity_correlation(std::min(j, k), std::max(j, k));
                }
            }
            EXPECT_NEAR(theory.at(n).r2, sum, 1e-10 * sum) << n;
        }
        // The correlation at lag 0 is the mean squared speed.
        EXPECT_EQ(theory.velocity_correlation(7, 7), theory.at(7).v2);
    }
}

TEST(Theory, MeanVelocityRelaxesTowardsTheDrift) {
    const ModelParameters parameters{1, 3, 2, 5, 30, 0.6};
    const Theory theory(parameters, uniform_angles(), 300);
    const double z = 0.25;
    EXPECT_EQ(theory.mass_share(), z);
    EXPECT_EQ(theory.drift_velocity(), std::complex<double>(0.6 / z, 0));
    const CollisionState start = start_state(parameters);
    for (long n : {0L, 1L, 2L, 10L, 100L, 300L}) {
        const double factor = std::pow(1 - z, static_cast<double>(n));
        EXPECT_NEAR(theory.at(n).vx, 0.6 / z + factor * (start.vx - 0.6 / z), 1e-12) << n;
        EXPECT_NEAR(theory.at(n).vy, factor * start.vy, 1e-12) << n;
    }
}

TEST(Theory, MeanSquaredSpeedTendsToTheMassRatioTimesUtSquared) {
    const std::pair<ModelParameters, double> cases[] = {
        {{1, 1, 2, 5, 0, 0}, 4.0},        // z = 1/2
        {{1, 9, 3, 0, 0, 0}, 1.0},        // z = 1/10
        {{0.1, 100, 10, 3, 45, 0}, 0.1},  // z about 1/1000, slow
    };
    for (const auto& [parameters, limit] : cases) {
        SCOPED_TRACE(parameters.mb);
        const Theory theory(parameters, uniform_angles(), 100000);
        EXPECT_NEAR(theory.at(100000).v2, limit, 1e-9 * limit);
        EXPECT_NEAR(theory.at(100000).vx2, limit / 2, 1e-9 * limit);
        EXPECT_NEAR(theory.at(100000).vxvy, 0, 1e-9 * limit);
        EXPECT_NEAR(theory.stationary_v2(), limit, 1e-15 * limit);
    }
    // A push keeps the speed growing; no Brownian mass has no share to tend to.
    EXPECT_TRUE(std::isnan(Theory({1, 1, 2, 5, 0, 0.1}, uniform_angles(), 1).stationary_v2()));
    EXPECT_TRUE(std::isnan(Theory({1, 0, 2, 5, 0, 0}, uniform_angles(), 1).stationary_v2()));
}

// The drift's part of R squared grows like (ax/z)^2 n^2 and the diffusion's like D n, so past
// the first 1/z collisions E[R^2] gains (ax/z)^2 (2n + 1) + D at each collision: the count where
// the two parts are equal, D / (ax/z)^2, read off the exact recursion, is the one quoted "about",
// to within the relaxation's 2/z collisions (the quoted count leaves out the velocity's memory).
TEST(Theory, TheDriftOvertakesTheDiffusionWhereTheRecursionSays) {
    const ModelParameters cases[] = {
        {1, 9, 3, 0, 0, 0.05},     // z = 1/10, the bend after about 77 collisions
        {1, 3, 2, 0, 0, 0.1},      // z = 1/4, started at rest
        {0.5, 2, 4, 1, 90, -0.2},  // z = 1/5, a push to the left
    };
    for (const ModelParameters& parameters : cases) {
        SCOPED_TRACE(parameters.ax);
        const long n = 4000;
        const Theory theory(parameters, uniform_angles(), n + 1);
        const double drift = theory.drift_velocity().real();
        const double gain = theory.at(n + 1).r2 - theory.at(n).r2;
        const double diffusion = gain - drift * drift * static_cast<double>(2 * n + 1);
        const double bend = theory.drift_overtakes_at();
        ASSERT_FALSE(std::isnan(bend));
        EXPECT_NEAR(bend, diffusion / (drift * drift), 2 / theory.mass_share());
    }
    // None without a push, without a relaxation (z = 0), or where the drift outweighs the
    // diffusion from the first collisions on.
    const ModelParameters none[] = {
        {1, 9, 3, 0, 0, 0}, {0, 9, 3, 1, 0, 0.5}, {1, 1, 0.1, 0, 0, 10}};
    for (const ModelParameters& parameters : none) {
        EXPECT_TRUE(std::isnan(Theory(parameters, uniform_angles(), 1).drift_overtakes_at()))
            << parameters.mt << " " << parameters.ut << " " << parameters.ax;
    }
}

TEST(Theory, StationaryStartGrowsAsTheClosedForm) {
    // Started at the stationary mean squared speed P = (mt/mb) ut^2 with no push, every
    // collision keeps it, and E[R_n^2] = P (n (2 - z)/z - 2 (1 - z)(1 - (1 - z)^n)/z^2).
    const double z = 0.2;  // mt 1, mb 4
    const double stationary = 0.25 * 9;
    const ModelParameters parameters{1, 4, 3, std::sqrt(stationary), 70, 0};
    const Theory theory(parameters, uniform_angles(), 400);
    for (long n : {1L, 2L, 3L, 10L, 57L, 400L}) {
        const double power = std::pow(1 - z, static_cast<double>(n));
        const double expected = stationary * (static_cast<double>(n) * (2 - z) / z -
                                              2 * (1 - z) * (1 - power) / (z * z));
        EXPECT_NEAR(theory.at(n).r2, expected, 1e-11 * expected) << n;
        EXPECT_NEAR(theory.at(n).v2, stationary, 1e-12) << n;
    }
}

TEST(Theory, NoTraceMassIsTheDeterministicMotion) {
    // z = 0: every collision only adds the push, and the run is its own expectation.
    const ModelParameters parameters{0, 2, 7, 1.5, 40, 0.2};
    const Theory theory(parameters, uniform_angles(), 50);
    run_one(parameters, 123, 50, [&](long n, const CollisionState& m) {
        const Expectation& e = theory.at(n);
        EXPECT_NEAR(e.vx, m.vx, 1e-12) << n;
        EXPECT_NEAR(e.vy, m.vy, 1e-12) << n;
        EXPECT_NEAR(e.x, m.x, 1e-10) << n;
        EXPECT_NEAR(e.r2, m.x * m.x + m.y * m.y, 1e-10 * e.r2) << n;
        EXPECT_NEAR(e.vx2, m.vx * m.vx, 1e-10) << n;
    });
}

TEST(Theory, TheGeneratorsDrawsAreExactlyAveraged) {
    // Angles k/32767.1 x 2 pi: the geometric series in closed form, about 0.9/32768.
    const AngleMoments angles = generator_angles();
    const double step = 6.283185307179586 / 32767.1;
    const std::complex<double> i(0, 1);
    const std::complex<double> first =
        (std::exp(i * (32768 * step)) - 1.0) / (32768.0 * (std::exp(i * step) - 1.0));
    EXPECT_NEAR(angles.first.real(), first.real(), 1e-12);
    EXPECT_NEAR(angles.first.imag(), first.imag(), 1e-12);
    EXPECT_NEAR(angles.first.real(), 0.9 / 32768, 0.01 * 0.9 / 32768);

    // With the small molecules at rest only the scattering angle is random: one collision
    // averaged over all 32768 draws is exactly the generator's expectation after one collision.
    const ModelParameters parameters{1, 2, 0, 3, 25, 0.1};
    const Theory theory(parameters, angles, 1);
    double vx = 0, vy = 0, v2 = 0, vxvy = 0;
    for (int k = 0; k < 32768; ++k) {
        CollisionState m = start_state(parameters);
        const double draws[2] = {0.0, k / 32767.1};
        int next = 0;
        collide(m, [&] { return draws[next++]; });
        vx += m.vx, vy += m.vy, v2 += m.vx * m.vx + m.vy * m.vy, vxvy += m.vx * m.vy;
    }
    EXPECT_NEAR(theory.at(1).vx, vx / 32768, 1e-12);
    EXPECT_NEAR(theory.at(1).vy, vy / 32768, 1e-12);
    EXPECT_NEAR(theory.at(1).v2, v2 / 32768, 1e-11);
    EXPECT_NEAR(theory.at(1).vxvy, vxvy / 32768, 1e-11);
}

// The two command lines read their options alike: the same fault is refused in the same words,
// whole, with each command's own name and pointer to its help.
TEST(EnsembleCommand, RefusesAsTheProgramsCommandLineDoes) {
    struct Fault {
        std::vector<std::string_view> arguments;
        std::string reason;
    };
    const Fault faults[] = {
        {{"extra"}, "unexpected argument 'extra'"},
        {{"-x"}, "unexpected argument '-x'"},
        {{"-help"}, "unexpected argument '-help'"},
        {{"-h", "-x"}, "unexpected argument '-x'"},
        {{"--frobnicate=1"}, "unknown option '--frobnicate'"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"--seed"}, "option '--seed' needs a value"},
        {{"--seed", "65536"}, "bad value '65536' for --seed (a whole number from 0 to 65535)"},
        {{"--seed="}, "bad value '' for --seed (a whole number from 0 to 65535)"},
        {{"--seed", "--help"}, "bad value '--help' for --seed (a whole number from 0 to 65535)"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.reason);
        EXPECT_EQ(hosts::parse_command_line(fault.arguments).error,
                  "zepha: " + fault.reason + " (try 'zepha --help')");
        EXPECT_EQ(parse_ensemble_command(fault.arguments, 0).error,
                  "zepha ensemble: " + fault.reason + " (try 'zepha ensemble --help')");
    }
}

TEST(EnsembleCommand, RefusesBadArgumentsInOneLine) {
    const std::vector<std::string_view> good = {
        "--mt",    "1", "--mb",   "10", "--ut",         "2",   "--vb",   "0",
        "--angle", "0", "--push", "0",  "--collisions", "100", "--runs", "50",
    };
    struct Fault {
        std::vector<std::string_view> changes;
        std::string reason_part;
    };
    const Fault faults[] = {
        {{"--runs", "1"}, "--runs"},
        {{"--runs", "65537"}, "65536"},
        {{"--runs", "1000000001"},
         "bad value '1000000001' for --runs (a whole number from 2 to 65536)"},
        {{"--runs", "1000000001", "--draws", "independent"},
         "bad value '1000000001' for --runs (a whole number from 2 to 1000000000)"},
        {{"--draws", "independent", "--runs", "1e3"},
         "for --runs (a whole number from 2 to 1000000000)"},
        {{"--runs", "x", "--draws", "program"}, "for --runs (a whole number from 2 to 65536)"},
        {{"--draws", "lattice"}, "--draws"},
        {{"--collisions", "0"}, "--collisions"},
        {{"--collisions", "10000001"}, "--collisions"},
        {{"--mt", "-1"}, "masses"},
        {{"--mt", "0", "--mb", "0"}, "masses"},
        {{"--ut", "nan"}, "--ut"},
        {{"--vb", "1e999"}, "--vb"},
        {{"--angle", "12deg"}, "--angle"},
        {{"--seed", "65536"}, "--seed"},
        {{"--threads", "0"}, "--threads"},
        {{"--csv="}, "--csv"},
        {{"--csv", "a\nb.csv"}, "bad value 'a\\x0Ab.csv' for --csv (a file name without control"},
        {{"--plot=p\x1b.png"}, "for --plot (a file name without control bytes)"},
        {{"--frobnicate", "1"}, "unknown option"},
        {{"extra"}, "unexpected argument"},
        {{"--plot"}, "needs a value"},
        {{"--lang", "de"}, "one of ja, en"},
        {{"--lang="}, "--lang"},
    };
    for (const Fault& fault : faults) {
        std::vector<std::string_view> arguments = good;
        arguments.insert(arguments.end(), fault.changes.begin(), fault.changes.end());
        SCOPED_TRACE(std::string(fault.changes[0]));
        ParsedCommand command = parse_ensemble_command(arguments, 0);
        ASSERT_EQ(command.action, CommandAction::Fail);
        EXPECT_NE(command.error.find(fault.reason_part), std::string::npos) << command.error;
        EXPECT_EQ(command.error.find('\n'), std::string::npos) << command.error;
    }
    for (std::size_t drop = 0; drop < good.size(); drop += 2) {
        std::vector<std::string_view> arguments = good;
        arguments.erase(arguments.begin() + static_cast<long>(drop),
                        arguments.begin() + static_cast<long>(drop) + 2);
        ParsedCommand command = parse_ensemble_command(arguments, 0);
        ASSERT_EQ(command.action, CommandAction::Fail) << good[drop];
        EXPECT_NE(command.error.find("missing " + std::string(good[drop])), std::string::npos)
            << command.error;
    }
    ParsedCommand joined = parse_ensemble_command(
        std::vector<std::string_view>{"--mt=0.5", "--mb=2", "--ut=1", "--vb=3", "--angle=-90",
                                      "--push=1e-3", "--collisions=7", "--runs=65536",
                                      "--csv=a.csv", "--plot=b.png", "--lang=en"},
        4321);
    ASSERT_EQ(joined.action, CommandAction::Run) << joined.error;
    EXPECT_EQ(joined.options.spec.seed, 4321);  // from the clock when not given
    EXPECT_EQ(joined.options.spec.parameters.ai, -90);
    EXPECT_EQ(joined.options.spec.parameters.ax, 1e-3);
    EXPECT_EQ(joined.options.spec.runs, 65536);
    EXPECT_EQ(joined.options.csv, "a.csv");
    EXPECT_EQ(joined.options.language, "en");
    EXPECT_EQ(parse_ensemble_command(std::vector<std::string_view>{"--help"}, 0).action,
              CommandAction::ShowHelp);
}

// --chosen-run takes a run of the ensemble, 0 to runs - 1 (whatever the order of --runs), or
// none; anything else is refused in one line, with the facts the lab's words quote.
TEST(EnsembleCommand, ChosenRunIsOneOfTheRunsOrNone) {
    const std::vector<std::string_view> good = {
        "--mt",    "1", "--mb",   "10", "--ut",         "2",   "--vb",   "0",
        "--angle", "0", "--push", "0",  "--collisions", "100", "--runs", "50",
    };
    const struct {
        std::vector<std::string_view> changes;
        std::optional<long> chosen;  // when taken
        std::string reason;          // when refused
        long maximum;
    } cases[] = {
        {{}, 0, "", 0},
        {{"--chosen-run", "0"}, 0, "", 0},
        {{"--chosen-run", "49"}, 49, "", 0},
        {{"--chosen-run=none"}, std::nullopt, "", 0},
        {{"--chosen-run", "70000", "--runs", "70001", "--draws", "independent"}, 70000, "", 0},
        {{"--chosen-run", "50"}, 0, "bad value '50' for --chosen-run", 49},
        {{"--chosen-run", "-1"}, 0, "bad value '-1' for --chosen-run", 49},
        {{"--chosen-run", "1e1"}, 0, "bad value '1e1' for --chosen-run", 49},
        {{"--chosen-run", "None"}, 0, "bad value 'None' for --chosen-run", 49},
        {{"--chosen-run="}, 0, "bad value '' for --chosen-run", 49},
        {{"--chosen-run", "9", "--runs", "9"}, 0, "bad value '9' for --chosen-run", 8},
    };
    for (const auto& c : cases) {
        std::vector<std::string_view> arguments = good;
        arguments.insert(arguments.end(), c.changes.begin(), c.changes.end());
        SCOPED_TRACE(c.changes.empty() ? "no --chosen-run" : std::string(c.changes.back()));
        const ParsedCommand command = parse_ensemble_command(arguments, 0);
        if (c.reason.empty()) {
            ASSERT_EQ(command.action, CommandAction::Run) << command.error;
            EXPECT_EQ(command.options.chosen_run, c.chosen);
            continue;
        }
        ASSERT_EQ(command.action, CommandAction::Fail);
        EXPECT_EQ(command.error, "zepha ensemble: " + c.reason + " (a whole number from 0 to " +
                                     std::to_string(c.maximum) +
                                     " or 'none') (try 'zepha ensemble --help')");
        EXPECT_EQ(command.refusal.kind, Refusal::NotAWholeNumber);
        EXPECT_EQ(command.refusal.option, "--chosen-run");
        EXPECT_EQ(command.refusal.minimum, 0);
        EXPECT_EQ(command.refusal.maximum, c.maximum);
    }
}

// Masses the model cannot share out are refused for the reason that holds: a sign or two zeros,
// or finite masses whose sum is not.
TEST(EnsembleCommand, MassesAreRefusedForTheirOwnReason) {
    const std::string sign = "the masses --mt and --mb must be 0 or more, not both 0";
    const std::string sum = "the sum of the masses --mt and --mb is too large";
    const struct {
        std::string_view mt;
        std::string_view mb;
        std::string reason;  // empty: taken
    } cases[] = {
        {"-1", "10", sign},
        {"0", "0", sign},
        {"-0", "0", sign},
        {"1e308", "-1e308", sign},
        {"1e308", "1e308", sum},
        {"1.7976931348623157e308", "1e292", sum},
        {"1.7976931348623157e308", "0", ""},
        {"1e308", "1e-308", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mt) + " " + std::string(c.mb));
        const std::vector<std::string_view> arguments = {
            "--mt",    c.mt, "--mb",   c.mb, "--ut",         "2",  "--vb",   "0",
            "--angle", "0",  "--push", "0",  "--collisions", "10", "--runs", "2"};
        const ParsedCommand command = parse_ensemble_command(arguments, 0);
        if (c.reason.empty()) {
            EXPECT_EQ(command.action, CommandAction::Run) << command.error;
        } else {
            EXPECT_EQ(command.error,
                      "zepha ensemble: " + c.reason + " (try 'zepha ensemble --help')");
        }
    }
}

// The plan counts what an ensemble really holds: peaks measured of `zepha ensemble --mt 0.1
// --mb 100 --ut 10 --vb 0 --angle 0 --push 0 --draws independent` (RelWithDebInfo build,
// `/usr/bin/time -v`, maximum resident size) are never more than the plan's figure, and the
// ensemble that was measured above the limit is refused.
TEST(EnsembleCommand, MemoryPlanCoversTheMeasuredPeak) {
    const struct {
        long collisions;
        long runs;
        unsigned threads;
        std::size_t peak_kib;
    } measured[] = {
        {1, 10000, 1, 8968},      {1, 100000, 1024, 17900}, {1, 10000000, 15, 12052},
        {100000, 640, 1, 63364},  {100000, 640, 4, 139696}, {500000, 640, 7, 996040},
        {1860000, 2, 1, 1039752}, {1890000, 2, 1, 1056392},
    };  // the last, 1031.6 MiB, is more than the limit allows
    for (const auto& m : measured) {
        SCOPED_TRACE(std::to_string(m.collisions) + " collisions on " + std::to_string(m.threads) +
                     " threads");
        EnsembleSpec spec;
        spec.parameters = {0.1, 100, 10, 0, 0, 0};
        spec.draws = DrawSource::Independent;
        spec.collisions = m.collisions;
        spec.runs = m.runs;
        const std::size_t peak = m.peak_kib * 1024;
        const PlanCheck check = plan_ensemble(spec, m.threads, 15);
        if (peak > kMemoryLimitBytes) {
            EXPECT_FALSE(check.plan) << check.plan->bytes << " bytes planned, " << peak << " held";
            continue;
        }
        ASSERT_TRUE(check.plan) << check.error;
        EXPECT_EQ(check.plan->threads, m.threads);
        EXPECT_GE(check.plan->bytes, peak);
        EXPECT_LE(check.plan->bytes, kMemoryLimitBytes);
    }
}

// The longest runs one thread holds, as the usage text gives them, are the plan's own edge.
TEST(EnsembleCommand, MostCollisionsInMemoryIsWhereThePlanStopsFitting) {
    const long most = most_collisions_in_memory();
    EnsembleSpec spec;
    spec.runs = kFewestRuns;
    for (const auto& [collisions, fits] : {std::pair{most, true}, std::pair{most + 1, false}}) {
        SCOPED_TRACE(collisions);
        spec.collisions = collisions;
        EXPECT_EQ(plan_ensemble(spec, 1, 1).plan.has_value(), fits);
    }
}

TEST(EnsembleCommand, RefusesWhatWouldNotFitOrTakeHours) {
    EnsembleSpec spec;
    spec.parameters = {1, 10, 2, 0, 0, 0};
    spec.collisions = 10'000'000;
    spec.runs = 100;
    PlanCheck memory = plan_ensemble(spec, 4, 4);
    EXPECT_FALSE(memory.plan);
    EXPECT_NE(memory.error.find("MB"), std::string::npos) << memory.error;

    spec.collisions = 1'000'000;
    spec.runs = 65536;
    PlanCheck hours = plan_ensemble(spec, 4, 4);
    EXPECT_FALSE(hours.plan);
    EXPECT_NE(hours.error.find("hours"), std::string::npos) << hours.error;
    EXPECT_EQ(hours.error.find('\n'), std::string::npos);

    // Long runs on many threads: fewer threads, not a refusal.
    spec.runs = 64;
    PlanCheck fewer = plan_ensemble(spec, 64, 64);
    ASSERT_TRUE(fewer.plan) << fewer.error;
    EXPECT_LT(fewer.plan->threads, 4u);
    EXPECT_LE(fewer.plan->bytes, kMemoryLimitBytes);

    spec.collisions = 1000;
    spec.runs = 10000;
    PlanCheck small = plan_ensemble(spec, 6, 6);
    ASSERT_TRUE(small.plan);
    EXPECT_EQ(small.plan->threads, 6u);
}

// Work that took hours on the 15 cores of a test machine: 350 collisions x 1e9 runs ran 1.8 h,
// 3500 collisions x 1e9 runs is ten times that. Asking for more threads than there are cores
// must not make either look short, nor must short runs hide what each run costs.
TEST(EnsembleCommand, TimeLimitCountsTheCoresThereAreAndEveryRun) {
    struct Case {
        long collisions;
        long runs;
        unsigned threads;
        unsigned cores;
    };
    const Case refused[] = {
        {350, 1'000'000'000, 15, 15},
        {350, 1'000'000'000, 1024, 15},
        {3500, 1'000'000'000, 1024, 15},
        {20000, 100'000'000, 1024, 1},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::to_string(c.collisions) + " collisions x " + std::to_string(c.runs) +
                     " runs, " + std::to_string(c.threads) + " threads on " +
                     std::to_string(c.cores) + " cores");
        EnsembleSpec spec;
        spec.parameters = {1, 10, 2, 0, 0, 0};
        spec.collisions = c.collisions;
        spec.runs = c.runs;
        spec.draws = DrawSource::Independent;
        const PlanCheck check = plan_ensemble(spec, c.threads, c.cores);
        EXPECT_FALSE(check.plan) << "estimated " << check.plan->estimated_seconds << " s";
        EXPECT_NE(check.error.find("on " + std::to_string(c.cores) + " core"), std::string::npos)
            << check.error;
    }

    EnsembleSpec spec;
    spec.parameters = {1, 10, 2, 0, 0, 0};
    spec.collisions = 1000;
    spec.runs = 20000;
    const PlanCheck on_cores = plan_ensemble(spec, 4, 4);
    const PlanCheck beyond = plan_ensemble(spec, 1024, 4);
    ASSERT_TRUE(on_cores.plan && beyond.plan) << on_cores.error << beyond.error;
    EXPECT_EQ(beyond.plan->estimated_seconds, on_cores.plan->estimated_seconds);
    const PlanCheck fewer_threads = plan_ensemble(spec, 2, 4);
    ASSERT_TRUE(fewer_threads.plan);
    EXPECT_GT(fewer_threads.plan->estimated_seconds, on_cores.plan->estimated_seconds);
    // Threads on cores of their own help, though each less than a whole core: 2 and 15 threads
    // are not estimated twice and fifteen times as fast as one, but more than half that.
    const PlanCheck one_thread = plan_ensemble(spec, 1, 4);
    ASSERT_TRUE(one_thread.plan);
    for (const auto& [threads, cores] :
         {std::pair{2u, 4u}, std::pair{4u, 4u}, std::pair{15u, 15u}}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const PlanCheck many = plan_ensemble(spec, threads, cores);
        ASSERT_TRUE(many.plan);
        const double gain = one_thread.plan->estimated_seconds / many.plan->estimated_seconds;
        EXPECT_LT(gain, threads);
        EXPECT_GT(gain, threads / 2.0);
    }
    // Threads beyond the blocks wait: 1000 runs of 20000 collisions are 63 blocks, 64 runs two.
    for (const long runs : {64L, 1000L}) {
        SCOPED_TRACE(std::to_string(runs) + " runs");
        EnsembleSpec few = spec;
        few.collisions = 20000;
        few.runs = runs;
        const long blocks = (runs + kRunsPerBlock - 1) / kRunsPerBlock;
        const PlanCheck as_many = plan_ensemble(few, static_cast<unsigned>(blocks), 64);
        const PlanCheck more = plan_ensemble(few, 64, 64);
        ASSERT_TRUE(as_many.plan && more.plan) << as_many.error << more.error;
        EXPECT_EQ(more.plan->estimated_seconds, as_many.plan->estimated_seconds);
    }
    // 32 runs are two blocks: two threads take each one, and the estimate is one block's at a
    // shared core's speed, whatever the 17 or 32 runs (the busiest thread runs a whole block).
    EnsembleSpec uneven = spec;
    uneven.runs = 17;
    const PlanCheck seventeen = plan_ensemble(uneven, 2, 2);
    uneven.runs = 32;
    const PlanCheck thirty_two = plan_ensemble(uneven, 2, 2);
    const PlanCheck alone = plan_ensemble(uneven, 1, 2);
    ASSERT_TRUE(seventeen.plan && thirty_two.plan && alone.plan);
    EXPECT_EQ(seventeen.plan->estimated_seconds, thirty_two.plan->estimated_seconds);
    EXPECT_LT(thirty_two.plan->estimated_seconds, alone.plan->estimated_seconds);

    // A million collisions cost more in a million runs than in two.
    spec.collisions = 1;
    spec.runs = 1'000'000;
    spec.draws = DrawSource::Independent;
    const PlanCheck short_runs = plan_ensemble(spec, 1, 1);
    spec.collisions = 500'000;
    spec.runs = 2;
    const PlanCheck long_runs = plan_ensemble(spec, 1, 1);
    ASSERT_TRUE(short_runs.plan && long_runs.plan);
    EXPECT_GT(short_runs.plan->estimated_seconds, long_runs.plan->estimated_seconds);
}

// -h asks for the help as --help does, whatever else is on the line once it is well formed.
TEST(EnsembleCommand, ShortHelpIsTheLongOne) {
    for (const std::vector<std::string_view>& arguments :
         {std::vector<std::string_view>{"-h"}, {"--runs", "5", "-h"}, {"-h", "--help"}}) {
        SCOPED_TRACE(arguments[0]);
        const ParsedCommand command = parse_ensemble_command(arguments, 0);
        EXPECT_EQ(command.action, CommandAction::ShowHelp) << command.error;
    }
    EXPECT_NE(ensemble_usage_text().find("-h|--help"), std::string::npos);
}

// Text of what `write` puts in a file.
template <class Write>
std::string written(Write&& write) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    write(file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        text.push_back(static_cast<char>(c));
    }
    std::fclose(file);
    return text;
}

// The mean velocity's expectation halves at each collision (z = 1/2) and passes through the
// subnormal doubles on its way to 0: the report and the CSV print 0 once it is below the digits
// they print of the column's largest value, and the value itself above that.
TEST(EnsembleCommand, TheoryBelowThePrintedDigitsIsZero) {
    EnsembleSpec spec;
    spec.parameters = {1, 1, 1, 2, 90, 0};
    spec.collisions = 1100;
    spec.runs = 4;
    spec.seed = 3;
    const Theory uniform(spec.parameters, uniform_angles(), spec.collisions);
    const Theory generator(spec.parameters, generator_angles(), spec.collisions);
    const EnsembleResult result = run_ensemble(spec, uniform, 1);
    ASSERT_NE(uniform.at(1070).vy, 0.0);
    ASSERT_LT(std::abs(uniform.at(1070).vy), 1e-300);

    const auto rows = csv_rows(
        written([&](std::FILE* file) { write_csv(file, spec, result, uniform, generator); }),
        nullptr);
    ASSERT_EQ(rows.size(), 1100u);
    // Columns: vx_theory 7, vy_theory 10.
    // Both components are scaled by the mean velocity's largest length, vb.
    double largest = 0;
    for (long n = 0; n <= spec.collisions; ++n) {
        largest = std::max(largest, std::hypot(uniform.at(n).vx, uniform.at(n).vy));
    }
    for (const std::size_t column : {7u, 10u}) {
        for (long n = 1; n <= spec.collisions; ++n) {
            SCOPED_TRACE(std::to_string(column) + " at " + std::to_string(n));
            const Expectation& e = uniform.at(n);
            const double exact = column == 7 ? e.vx : e.vy;
            const double shown = rows[static_cast<std::size_t>(n - 1)][column];
            if (std::abs(exact) < largest * 1e-17) {
                EXPECT_EQ(shown, 0.0);
            } else {
                EXPECT_EQ(std::bit_cast<std::uint64_t>(shown), std::bit_cast<std::uint64_t>(exact));
            }
        }
    }

    CommandOptions options;
    options.spec = spec;
    Plan plan;
    plan.threads = 1;
    const std::string report = written([&](std::FILE* file) {
        write_report(file, options, plan, 0.5, result, uniform, generator);
    });
    EXPECT_NE(report.find(" on 1 thread, "), std::string::npos) << report;
    // No exponent of the subnormal doubles, e-308 and below.
    for (std::size_t at = report.find("e-3"); at != std::string::npos;
         at = report.find("e-3", at + 1)) {
        EXPECT_FALSE(at + 4 < report.size() &&
                     std::isdigit(static_cast<unsigned char>(report[at + 3])) &&
                     std::isdigit(static_cast<unsigned char>(report[at + 4])))
            << report;
    }
    plan.threads = 2;
    EXPECT_NE(written([&](std::FILE* file) {
                  write_report(file, options, plan, 0.5, result, uniform, generator);
              }).find(" on 2 threads, "),
              std::string::npos);
}

TEST(EnsembleCommand, AsPrintedKeepsWhatTheDigitsShow) {
    const struct {
        double value, largest;
        int digits;
        double shown;
    } cases[] = {
        {2.47e-323, 2, 17, 0}, {1e-17, 2, 17, 0}, {3e-17, 2, 17, 3e-17},
        {3e-17, 20, 17, 0},    {-3e-5, 1, 4, 0},  {-3e-4, 1, 4, -3e-4},
        {0, 0, 6, 0},          {5, 0, 6, 5},      {-2.5, 2.5, 17, -2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(as_printed(c.value, c.largest, c.digits), c.shown);
    }
}

TEST(EnsembleCommand, ReportCountsStepByOneTwoFive) {
    EXPECT_EQ(report_counts(1), (std::vector<long>{1}));
    EXPECT_EQ(report_counts(7), (std::vector<long>{1, 2, 5, 7}));
    EXPECT_EQ(report_counts(1000), (std::vector<long>{1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}));
    EXPECT_EQ(report_counts(550), (std::vector<long>{1, 2, 5, 10, 20, 50, 100, 200, 500, 550}));
}

TEST(EnsembleCommand, CsvHasEveryCollisionAtFullPrecision) {
    EnsembleSpec spec;
    spec.parameters = {0.1, 100, 10, 2, 30, 0.05};
    spec.collisions = 60;
    spec.runs = 20;
    spec.seed = 77;
    const Theory uniform(spec.parameters, uniform_angles(), spec.collisions);
    const Theory generator(spec.parameters, generator_angles(), spec.collisions);
    const EnsembleResult result = run_ensemble(spec, uniform, 3);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    write_csv(file, spec, result, uniform, generator);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        text.push_back(static_cast<char>(c));
    }
    std::fclose(file);
    for (const char* line : {"# mt: 0.10000000000000001\n", "# runs: 20\n", "# seed: 77\n",
                             "# collisions: 60\n", "# ax: 0.050000000000000003\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    std::string columns;
    const auto rows = csv_rows(text, &columns);
    EXPECT_TRUE(columns.starts_with("n,r2_mean,r2_se,r2_theory,")) << columns;
    ASSERT_EQ(rows.size(), 60u);
    for (long n = 1; n <= 60; ++n) {
        const auto& row = rows[static_cast<std::size_t>(n - 1)];
        ASSERT_EQ(row.size(), 14u);
        EXPECT_EQ(row[0], n);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(row[1]),
                  std::bit_cast<std::uint64_t>(result.at(n, Quantity::R2).mean));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(row[2]),
                  std::bit_cast<std::uint64_t>(result.at(n, Quantity::R2).standard_error));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(row[3]),
                  std::bit_cast<std::uint64_t>(uniform.at(n).r2));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(row[4]),
                  std::bit_cast<std::uint64_t>(generator.at(n).r2));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(row[5]),
                  std::bit_cast<std::uint64_t>(result.at(n, Quantity::Vx).mean));
    }
}

TEST(EnsemblePlot, DrawsInTheProgramsWindowAndColours) {
    EnsembleSpec spec;
    spec.parameters = {1, 10, 3, 0, 0, 0};
    spec.collisions = 275;  // two pixel columns per collision
    spec.runs = 64;
    spec.seed = 5;
    const Theory theory(spec.parameters, uniform_angles(), spec.collisions);
    const EnsembleResult result = run_ensemble(spec, theory, 4);
    pc98::NullHost host;
    pc98::Machine machine(host);
    machine.make_current();
    draw_ensemble_plot(spec, result, theory);
    const pc98::Page& page = machine.graphics().page(0);
    auto colour_at = [&](int x, int y) { return static_cast<int>(page[y * 640 + x]); };

    const PlotScale scale = plot_scale(result, theory);
    EXPECT_GE(scale.top, result.at(275, Quantity::R2).mean);
    // The desktop window: navy title bar, grey frame, white client area.
    EXPECT_EQ(colour_at(100, 15), 1) << "title bar at (100, 15)";
    EXPECT_EQ(colour_at(11, 200), 7) << "frame at (11, 200)";
    EXPECT_EQ(colour_at(300, 250), 15) << "client area at (300, 250)";
    // The axes in navy through (50, 350).
    for (auto [x, y] : {std::pair{50, 350}, {50, 101}, {600, 350}, {300, 350}}) {
        EXPECT_EQ(colour_at(x, y), 1) << "axis at (" << x << ", " << y << ")";
    }
    // The mean's last point in red at collision 275 (column 600): the dashed theory leaves
    // that column free.
    const int row = scale.row_of(result.at(275, Quantity::R2).mean);
    EXPECT_EQ(colour_at(600, row), 4) << "mean at (600, " << row << ")";
    // The theory at collision 200 (column 450, in a dash) in navy, over the mean.
    const int theory_row = scale.row_of(theory.at(200).r2);
    EXPECT_EQ(colour_at(450, theory_row), 1) << "theory at (450, " << theory_row << ")";
    EXPECT_EQ(scale.column_of(200), 450);
}

// The chosen run's green curve is that run's own R^2, worked out here from the collision rule
// and the run's draws: the program's generator seeded S + K, or the run's independent draws.
// In every column the curve reaches the row of R^2 at that column's collision count (read
// between the two nearest whole counts) within a pixel, and stays between the rows of its
// neighbouring columns; the scale holds the whole run; no green is drawn anywhere else but in
// the legend. Without a chosen run no green is drawn at all.
TEST(EnsemblePlot, TheChosenRunIsItsOwnRSquaredAtThePlotsScale) {
    constexpr int kGreen = 2;
    const struct {
        DrawSource draws;
        long collisions;
        long runs;
        std::uint16_t seed;
        long chosen;
    } cases[] = {
        {DrawSource::ProgramSeeds, 275, 64, 5, 0},          // two columns per collision
        {DrawSource::ProgramSeeds, 1000, 300, 65500, 123},  // its seed wraps past 65535
        {DrawSource::ProgramSeeds, 5000, 20, 9, 19},        // about nine collisions per column
        {DrawSource::Independent, 800, 50, 11, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("run " + std::to_string(c.chosen) + " of seed " + std::to_string(c.seed) +
                     (c.draws == DrawSource::Independent ? ", independent draws" : ""));
        EnsembleSpec spec;
        spec.parameters = {0.1, 100, 10, 1, 30, 0.002};
        spec.collisions = c.collisions;
        spec.runs = c.runs;
        spec.seed = c.seed;
        spec.draws = c.draws;
        const Theory theory(spec.parameters, uniform_angles(), spec.collisions);
        const EnsembleResult result = run_ensemble(spec, theory, 2);

        // R^2 after each collision, index n; 0 at the start.
        std::vector<double> r2(1, 0.0);
        CollisionState m = start_state(spec.parameters);
        pc98::Generator program((c.seed + c.chosen) % 65536);
        IndependentGenerator independent = IndependentGenerator::for_run(c.seed, c.chosen);
        auto draw = [&] {
            return c.draws == DrawSource::Independent ? independent()
                                                      : program.next() / kRandDivisor;
        };
        for (long n = 1; n <= spec.collisions; ++n) {
            collide(m, draw);
            r2.push_back(m.x * m.x + m.y * m.y);
        }
        const double highest = *std::max_element(r2.begin(), r2.end());

        const ChosenRun chosen = chosen_run(spec, c.chosen);
        const PlotScale scale = plot_scale(result, theory, &chosen);
        EXPECT_GE(scale.top, highest);
        EXPECT_GE(scale.top, plot_scale(result, theory).top);
        pc98::NullHost host;
        pc98::Machine machine(host);
        machine.make_current();
        draw_ensemble_plot(spec, result, theory, &chosen);
        const pc98::Page& page = machine.graphics().page(0);
        auto green = [&](int x, int y) { return page[y * 640 + x] == kGreen; };

        auto row_at = [&](int column) {
            const double t = (column - 50) * static_cast<double>(spec.collisions) / 550;
            const long below = std::min(static_cast<long>(t), spec.collisions);
            const long above = std::min(below + 1, spec.collisions);
            const double share = t - static_cast<double>(below);
            const double value =
                r2[static_cast<std::size_t>(below)] +
                (r2[static_cast<std::size_t>(above)] - r2[static_cast<std::size_t>(below)]) * share;
            return scale.row_of(value);
        };
        for (int x = 51; x <= 600; ++x) {
            const int expected = row_at(x);
            const int low = std::min(expected, row_at(x - 1)) - 2;
            const int high = std::max(expected, row_at(x - 1)) + 1;
            bool reached = false;
            for (int y = 100; y <= 350; ++y) {
                if (green(x, y)) {
                    reached = reached || std::abs(y - expected) <= 1;
                    ASSERT_TRUE(y >= low && y <= high)
                        << "green at (" << x << ", " << y << "), rows " << low << "-" << high;
                }
            }
            ASSERT_TRUE(reached) << "column " << x << " misses row " << expected;
        }
        // Elsewhere green only in the legend's line, and there at most one entry's sample.
        int legend = 0;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 640; ++x) {
                const bool curve = x >= 50 && x <= 600 && y >= 100 && y <= 350;
                if (green(x, y) && !curve) {
                    ASSERT_TRUE(y >= 76 && y < 92) << "green at (" << x << ", " << y << ")";
                    ++legend;
                }
            }
        }
        EXPECT_EQ(legend, 2 * 21);

        draw_ensemble_plot(spec, result, theory);
        EXPECT_EQ(std::count(page.begin(), page.end(), kGreen), 0);
    }
}

// The band of the middle 90 % against the runs themselves: each run is made here from the
// collision rule and its own draws, its R^2 kept after the collisions some columns show (whole
// counts, so that no column reads between two), and the 5 % and 95 % order statistics of the
// sorted R^2 mapped to the plot's rows. The band's top and bottom pixel in light cyan lie on those
// rows within the accuracy ensemble_plot.h states (an edge's R within one bin s of the order
// statistic, so its R^2 within s (2 R + s)), plus the row a truncation can add. The counts are
// the same bits on 1 and several threads, and from blocks run apart on two SteppedEnsembles and
// added, and the estimates the same bits with and without the band. A spread that does not
// hold every run is not drawn.
TEST(EnsemblePlot, TheMiddleNinetyPercentAreTheRunsOrderStatistics) {
    constexpr int kLightCyan = 11;
    const struct {
        ModelParameters parameters;
        DrawSource draws;
        long collisions;
        long runs;
        std::uint16_t seed;
        std::vector<int> columns;
    } cases[] = {
        // Diffusion from rest: a column per collision.
        {{0.1, 10, 10, 0, 0, 0}, DrawSource::ProgramSeeds, 550, 1000, 3, {160, 300, 450, 599}},
        // A start at speed, and a push: two collisions a column; 37 runs, an uneven block.
        {{0.1, 100, 10, 1, 30, 0.002}, DrawSource::Independent, 1100, 37, 11, {200, 420, 600}},
        // Eleven columns of 100 collisions: every eleventh column shows a whole count (none of
        // them a tick of the n axis, which covers the band's foot).
        {{1, 10, 3, 2, 0, 0}, DrawSource::Independent, 5000, 300, 65530, {171, 391, 545, 589}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.collisions) + " collisions, " + std::to_string(c.runs) +
                     " runs");
        EnsembleSpec spec{c.parameters, c.collisions, c.runs, c.seed, c.draws};
        const Theory theory(spec.parameters, uniform_angles(), spec.collisions);

        // The counts each column shows, and every run's R^2 after them.
        std::vector<long> shown;
        for (int column : c.columns) {
            const long scaled = static_cast<long>(column - 50) * c.collisions;
            ASSERT_EQ(scaled % 550, 0) << "column " << column << " reads between two counts";
            shown.push_back(scaled / 550);
        }
        std::vector<std::vector<double>> r2(shown.size());
        for (long k = 0; k < c.runs; ++k) {
            CollisionState m = start_state(spec.parameters);
            pc98::Generator program(static_cast<std::uint16_t>((c.seed + k) % 65536));
            IndependentGenerator independent = IndependentGenerator::for_run(c.seed, k);
            for (long n = 1; n <= c.collisions; ++n) {
                collide(m, [&] {
                    return c.draws == DrawSource::Independent ? independent()
                                                              : program.next() / kRandDivisor;
                });
                for (std::size_t i = 0; i < shown.size(); ++i) {
                    if (shown[i] == n) {
                        r2[i].push_back(m.x * m.x + m.y * m.y);
                    }
                }
            }
        }

        ColumnSpread one = plot_spread(spec, theory);
        const EnsembleResult result = run_ensemble(spec, theory, 1, {}, &one);
        ASSERT_EQ(one.runs(), c.runs);
        for (unsigned threads : {2u, 3u, 7u}) {
            ColumnSpread several = plot_spread(spec, theory);
            const EnsembleResult again = run_ensemble(spec, theory, threads, {}, &several);
            EXPECT_TRUE(std::equal(one.counts(), one.counts() + one.size(), several.counts()))
                << "counts on " << threads << " threads";
            for (long n = 1; n <= c.collisions; ++n) {
                for (Quantity q : {Quantity::R2, Quantity::V2, Quantity::VxVy}) {
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(again.at(n, q).mean),
                              std::bit_cast<std::uint64_t>(result.at(n, q).mean));
                }
            }
        }
        const EnsembleResult without = run_ensemble(spec, theory, 3);
        for (long n = 1; n <= c.collisions; ++n) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(without.at(n, Quantity::R2).standard_error),
                      std::bit_cast<std::uint64_t>(result.at(n, Quantity::R2).standard_error));
        }
        // Blocks run apart, as the page's workers run them: the odd blocks on one, the even
        // ones on the other, each counting its own runs; one joins the sums in order.
        {
            ColumnSpread first = plot_spread(spec, theory);
            ColumnSpread second = plot_spread(spec, theory);
            SteppedEnsemble joining(spec, theory, &first);
            const SteppedEnsemble running(spec, theory, &second);
            std::vector<double> sums(joining.sums_per_block());
            for (long block = 0; block < joining.blocks(); ++block) {
                (block % 2 == 0 ? static_cast<const SteppedEnsemble&>(joining) : running)
                    .run_blocks(block, block + 1, sums.data());
                ASSERT_TRUE(joining.join_block(block, sums.data()));
            }
            first.add(second.counts());
            EXPECT_TRUE(std::equal(one.counts(), one.counts() + one.size(), first.counts()));
        }

        pc98::NullHost host;
        pc98::Machine machine(host);
        machine.make_current();
        draw_ensemble_plot(spec, result, theory, nullptr, &one);
        const pc98::Page& page = machine.graphics().page(0);
        const PlotScale scale = plot_scale(result, theory, nullptr, &one);
        const double row_height = scale.top / 250;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const int column = c.columns[i];
            SCOPED_TRACE("column " + std::to_string(column) + ", collision " +
                         std::to_string(shown[i]));
            std::vector<double> sorted = r2[i];
            std::sort(sorted.begin(), sorted.end());
            const double bin = 4 * std::sqrt(theory.at(shown[i]).r2) / 512;
            int top = -1;
            int bottom = -1;
            for (int y = 100; y <= 350; ++y) {
                if (page[y * 640 + column] == kLightCyan) {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
            ASSERT_GE(top, 0) << "no band";
            for (auto [fraction, found] : {std::pair{0.05, bottom}, std::pair{0.95, top}}) {
                const double exact =
                    sorted[static_cast<std::size_t>(RSpread::rank_of(c.runs, fraction) - 1)];
                EXPECT_GE(scale.top, exact);
                const double within = bin * (2 * std::sqrt(exact) + bin);
                const int rows = static_cast<int>(within / row_height) + 1;
                EXPECT_LE(std::abs(found - scale.row_of(exact)), rows)
                    << fraction << ": R^2 " << exact << " at row " << scale.row_of(exact)
                    << ", band at " << found << ", within " << rows;
            }
        }

        // A spread short of one run is another ensemble's: no band, and the plot as without.
        ColumnSpread fewer = plot_spread(spec, theory);
        run_ensemble({c.parameters, c.collisions, c.runs - 1, c.seed, c.draws}, theory, 2, {},
                     &fewer);
        draw_ensemble_plot(spec, result, theory, nullptr, &fewer);
        const std::vector<std::uint8_t> short_of_one(page.begin(), page.end());
        draw_ensemble_plot(spec, result, theory);
        EXPECT_TRUE(std::equal(page.begin(), page.end(), short_of_one.begin()));
        EXPECT_EQ(std::count(page.begin(), page.end(), kLightCyan), 0);
    }
}

// What a spread of the plot's columns refuses: collisions not increasing from 1, widths not
// one positive finite number each, fewer than 2 bins; and counts of other bins to add.
TEST(EnsemblePlot, ColumnSpreadRefusesWhatItCannotCount) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::vector<long> collisions;
        std::vector<double> widths;
        int bins;
    } refused[] = {
        {{}, {}, 4},           {{0, 1}, {1, 1}, 4}, {{2, 1}, {1, 1}, 4},  {{1, 1}, {1, 1}, 4},
        {{1, 2}, {1}, 4},      {{1, 2}, {1, 0}, 4}, {{1, 2}, {1, -1}, 4}, {{1, 2}, {1, inf}, 4},
        {{1, 2}, {1, NAN}, 4}, {{1, 2}, {1, 1}, 1},
    };
    for (const auto& r : refused) {
        EXPECT_THROW(ColumnSpread(r.collisions, r.widths, r.bins), std::invalid_argument);
    }
    ColumnSpread spread({1, 5}, {1, 1}, 4);
    EXPECT_THROW(spread.add(ColumnSpread({1, 5}, {1, 2}, 4)), std::invalid_argument);
    EXPECT_THROW(spread.add(ColumnSpread({1, 6}, {1, 1}, 4)), std::invalid_argument);
    EXPECT_THROW(spread.add(ColumnSpread({1, 5}, {1, 1}, 5)), std::invalid_argument);
    // NaN and what lies beyond the bins go to the overflow bin, whose quantile is infinite.
    for (double r : {3.0, 1e300, inf, std::nan(""), -1.0}) {
        spread.count(1, r);
    }
    EXPECT_EQ(spread.runs(), 0);  // runs are counted at the first collision
    EXPECT_TRUE(std::isnan(spread.quantile(1, 0.5, WithinBin::Linear)));
    spread.count(0, 0.5);
    spread.count(0, 7);
    EXPECT_EQ(spread.runs(), 2);
    EXPECT_EQ(spread.quantile(0, 0.5, WithinBin::Linear), 1.0);
    EXPECT_EQ(spread.quantile(0, 0.95, WithinBin::Linear), inf);
}

// How R^2 starts, as the lab's explanation states it: the stretches early_growth() names grow with
// the power it names in the exact theory, over the middle of each stretch, for a table of
// parameter sets; and the ensemble's own means hold it for two initial speeds.
double growth_power(const Theory& theory, double from, double to) {
    const long n1 = std::lround(from);
    const long n2 = std::lround(to);
    return std::log(theory.at(n2).r2 / theory.at(n1).r2) /
           std::log(static_cast<double>(n2) / static_cast<double>(n1));
}

// How much more R^2 grows from 2 n to 3 n than from n to 2 n: 1 on a straight line.
double increments_ratio(const Theory& theory, double from) {
    const long n = std::lround(from);
    return (theory.at(3 * n).r2 - theory.at(2 * n).r2) / (theory.at(2 * n).r2 - theory.at(n).r2);
}

TEST(EarlyGrowth, EachStretchGrowsWithItsPowerInTheExactTheory) {
    const double equilibrium = std::sqrt(0.1 / 100) * 10;
    const struct {
        const char* what;
        ModelParameters parameters;
        EarlyGrowth kind;
    } cases[] = {
        {"from rest, the lab's defaults", {0.1, 100, 10, 0, 0, 0}, EarlyGrowth::FromRest},
        {"from the equilibrium speed", {0.1, 100, 10, equilibrium, 0, 0}, EarlyGrowth::Straight},
        {"faster than the equilibrium speed", {0.1, 100, 10, 5, 30, 0}, EarlyGrowth::Straight},
        {"slowly: straight, then wandering",
         {0.01, 100, 10, 0.01, 90, 0},
         EarlyGrowth::StraightThenWandering},
        {"a heavy share of the mass", {1, 5, 3, 1, 0, 0}, EarlyGrowth::Quick},
        {"no small molecules' mass", {0, 10, 5, 1, 0, 0}, EarlyGrowth::None},
        {"nothing that moves", {1, 100, 0, 0, 0, 0}, EarlyGrowth::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Theory probe(c.parameters, uniform_angles(), 0);
        const EarlyGrowthFacts facts = probe.early_growth();
        ASSERT_EQ(facts.kind, c.kind);
        if (facts.kind == EarlyGrowth::None) {
            continue;
        }
        const Theory theory(c.parameters, uniform_angles(), std::lround(30 * facts.memory) + 1);
        const double m = facts.memory;
        switch (facts.kind) {
            case EarlyGrowth::FromRest:
                EXPECT_NEAR(growth_power(theory, m / 100, m / 10), 3, 0.15);
                break;
            case EarlyGrowth::Straight:
                EXPECT_NEAR(growth_power(theory, m / 100, m / 10), 2, 0.15);
                break;
            case EarlyGrowth::StraightThenWandering:
                EXPECT_NEAR(growth_power(theory, 1, facts.wander_from / 5), 2, 0.15);
                EXPECT_NEAR(growth_power(theory, 5 * facts.wander_from, m / 5), 3, 0.25);
                break;
            case EarlyGrowth::Quick:
                EXPECT_NEAR(increments_ratio(theory, 3 * m), 1, 0.05);
                break;
            case EarlyGrowth::None:
                break;
        }
        // After about 1/z collisions R^2 grows along a straight line (one that starts high where
        // the initial velocity carried the particle far).
        EXPECT_NEAR(increments_ratio(theory, 10 * m), 1, 0.05);
    }
}

TEST(EarlyGrowth, TheEnsemblesMeansGrowAsStated) {
    const double equilibrium = std::sqrt(0.1 / 100) * 10;
    const struct {
        double vb;
        EarlyGrowth kind;
        double power;  // between 10 and 100 collisions, 1/z being about 1000
    } cases[] = {{0, EarlyGrowth::FromRest, 3}, {equilibrium, EarlyGrowth::Straight, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vb);
        EnsembleSpec spec;
        spec.parameters = {0.1, 100, 10, c.vb, 0, 0};
        spec.collisions = 100;
        spec.runs = 4000;
        spec.seed = 2024;
        const Theory theory(spec.parameters, uniform_angles(), spec.collisions);
        ASSERT_EQ(theory.early_growth().kind, c.kind);
        const EnsembleResult result = run_ensemble(spec, theory, 4);
        const double at10 = result.at(10, Quantity::R2).mean;
        const double at100 = result.at(100, Quantity::R2).mean;
        // From rest about 0.076 and 63 (820 times); from the equilibrium speed about 10 and 970.
        EXPECT_NEAR(std::log10(at100 / at10), c.power, 0.15) << at10 << " " << at100;
    }
}

// The plot speaks the program's current language: its title, its menu words and its legend
// differ between the languages, and nothing else does; the legend of a lesson's figures, five
// digits for the runs and the seed, stays inside the window, with the widest chosen run of the
// program's seeds, and with the longest numbers of independent draws, clear of the R^2 axis's
// name.
TEST(EnsemblePlot, SpeaksTheProgramsLanguageInItsWordsAlone) {
    const struct {
        DrawSource draws;
        long runs;
        long chosen;  // -1: none
    } cases[] = {
        {DrawSource::ProgramSeeds, 65536, -1},
        {DrawSource::ProgramSeeds, 65536, 65535},
        {DrawSource::Independent, 1'000'000'000, 999'999'999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("chosen run " + std::to_string(c.chosen) + " of " + std::to_string(c.runs));
        EnsembleSpec spec;
        spec.parameters = {0.125, 1000, 12.5, 0.35, 337.5, -0.0625};
        spec.collisions = 50;
        spec.runs = c.runs;
        spec.seed = 65535;
        spec.draws = c.draws;
        const Theory theory(spec.parameters, uniform_angles(), spec.collisions);
        EnsembleSpec few = spec;
        few.runs = 16;
        const EnsembleResult result = run_ensemble(few, theory, 1);
        std::optional<ChosenRun> chosen;
        if (c.chosen >= 0) {
            chosen = chosen_run(spec, c.chosen);
        }
        std::vector<std::vector<std::uint8_t>> pages;
        for (const std::string_view code : zepha::language_codes()) {
            SCOPED_TRACE(code);
            ASSERT_TRUE(zepha::set_language(code));
            pc98::NullHost host;
            pc98::Machine machine(host);
            machine.make_current();
            draw_ensemble_plot(spec, result, theory, chosen ? &*chosen : nullptr);
            const pc98::Page& page = machine.graphics().page(0);
            pages.emplace_back(page.begin(), page.end());
            // Next to the window's frame the legend's rows are as row 200 is there: the client
            // area's white and the frame, no text.
            for (int y = 58; y < 92; ++y) {
                for (int x = 618; x <= 629; ++x) {
                    EXPECT_EQ(page[y * 640 + x], page[200 * 640 + x])
                        << "(" << x << ", " << y << ")";
                }
            }
            // Between the axis's name and the legend's second line, white.
            for (int y = 76; y < 92; ++y) {
                for (int x = 58; x <= 65; ++x) {
                    EXPECT_EQ(page[y * 640 + x], 15) << "(" << x << ", " << y << ")";
                }
            }
        }
        zepha::reset_program_state();
        ASSERT_EQ(pages.size(), 2u);
        // Rows 10 to 53 hold the title bar and the menu row, 58 to 92 the legend's two lines.
        auto in_words = [](int y) { return (y >= 10 && y <= 53) || (y >= 58 && y <= 92); };
        int title_pixels = 0, legend_pixels = 0;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 640; ++x) {
                const std::size_t at = static_cast<std::size_t>(y * 640 + x);
                if (!in_words(y)) {
                    ASSERT_EQ(pages[0][at], pages[1][at]) << "(" << x << ", " << y << ")";
                } else if (pages[0][at] != pages[1][at]) {
                    ++(y <= 53 ? title_pixels : legend_pixels);
                }
            }
        }
        EXPECT_GT(title_pixels, 0);
        EXPECT_GT(legend_pixels, 0);
    }
}

// The executable: a small ensemble writes its table and plot; faults end with status 2.
using EnsembleBinary = TempDir;

int run_binary(const std::string& arguments, const fs::path& dir) {
    const std::string command = "cd '" + dir.string() + "' && timeout 60 " +
                                std::string(ZEPHA_BINARY) + " ensemble " + arguments +
                                " >out.txt 2>err.txt </dev/null";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST_F(EnsembleBinary, WritesItsOutputsOrSaysWhyNot) {
    const std::string base =
        "--mt 1 --mb 10 --ut 2 --vb 1 --angle 0 --push 0 --collisions 80 --runs 100 --seed 3";
    ASSERT_EQ(run_binary(base + " --csv t.csv --plot p.png", dir), 0) << read_file(dir / "err.txt");
    EXPECT_EQ(csv_rows(read_file(dir / "t.csv"), nullptr).size(), 80u);
    EXPECT_EQ(read_file(dir / "p.png").substr(1, 3), "PNG");
    EXPECT_NE(read_file(dir / "out.txt").find("theory"), std::string::npos);
    EXPECT_NE(read_file(dir / "err.txt").find("100 of 100 runs"), std::string::npos);

    const std::pair<std::string, std::string> refusals[] = {
        {base + " --runs 1", "--runs"},
        {base + " --csv missing/t.csv", "cannot write missing/t.csv"},
        {"--mt 1", "missing"},
    };
    for (const auto& [arguments, reason] : refusals) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(run_binary(arguments, dir), 2);
        const std::string errors = read_file(dir / "err.txt");
        EXPECT_NE(errors.find(reason), std::string::npos) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    }
}

// The table and the CSV are the same bytes whether a run is chosen for the plot or not; the
// plot is not.
TEST_F(EnsembleBinary, TheChosenRunChangesThePlotAlone) {
    const std::string base =
        "--mt 0.1 --mb 100 --ut 10 --vb 0 --angle 0 --push 0 --collisions 300 --runs 40 --seed 9";
    const std::string choices[] = {"", " --chosen-run 0", " --chosen-run 17", " --chosen-run none"};
    // The report's first line says how long the runs took.
    auto table = [&] {
        const std::string out = read_file(dir / "out.txt");
        return out.substr(out.find('\n') + 1);
    };
    std::vector<std::string> plots;
    std::string csv, report;
    for (const std::string& choice : choices) {
        SCOPED_TRACE(choice);
        ASSERT_EQ(run_binary(base + choice + " --csv t.csv --plot p.png", dir), 0)
            << read_file(dir / "err.txt");
        if (csv.empty()) {
            csv = read_file(dir / "t.csv");
            report = table();
            ASSERT_FALSE(csv.empty());
        }
        EXPECT_EQ(read_file(dir / "t.csv"), csv);
        EXPECT_EQ(table(), report);
        plots.push_back(read_file(dir / "p.png"));
    }
    EXPECT_EQ(plots[0], plots[1]);  // run 0 unless told otherwise
    EXPECT_NE(plots[1], plots[2]);
    EXPECT_NE(plots[1], plots[3]);
    EXPECT_NE(plots[2], plots[3]);
}

}  // namespace
}  // namespace zepha::ensemble
