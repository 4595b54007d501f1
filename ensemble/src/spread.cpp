// R's spread over many runs from whole-number counts per collision and bin.
#include "ensemble/spread.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "zepha/collision_model.h"

namespace zepha::ensemble {

RSpread::RSpread(const EnsembleSpec& spec, SpreadBins bins) : spec_(spec), bins_(std::move(bins)) {
    if (spec_.runs < 1 || spec_.collisions < 1 || bins_.bins < 2 ||
        static_cast<unsigned long long>(spec_.runs) > std::numeric_limits<std::uint32_t>::max() ||
        bins_.widths.size() != static_cast<std::size_t>(spec_.collisions)) {
        throw std::invalid_argument("RSpread: runs, collisions, bins or widths out of range");
    }
    for (double width : bins_.widths) {
        if (!(width > 0) || !std::isfinite(width)) {
            throw std::invalid_argument("RSpread: a bin width is not a positive finite number");
        }
    }
    counts_.assign(
        static_cast<std::size_t>(spec_.collisions) * static_cast<std::size_t>(bins_.bins), 0);
}

int RSpread::bin_of(long n, double r) const {
    const double place = r / width(n);
    const int overflow = bins_.bins - 1;
    // Written so that NaN goes to the overflow bin as well.
    if (!(place >= 0 && place < static_cast<double>(overflow))) {
        return overflow;
    }
    return static_cast<int>(place);
}

template <class Generator>
void RSpread::count_run(long k) {
    CollisionState m = start_state(spec_.parameters);
    Generator draw = Generator::for_run(spec_.seed, k);
    const std::size_t stride = static_cast<std::size_t>(bins_.bins);
    std::uint32_t* row = counts_.data();
    for (long n = 1; n <= spec_.collisions; ++n, row += stride) {
        collide(m, draw);
        ++row[static_cast<std::size_t>(bin_of(n, m.r))];
    }
}

bool RSpread::advance(long runs) {
    for (long done = 0; done < runs && !finished(); ++done) {
        if (spec_.draws == DrawSource::Independent) {
            count_run<IndependentGenerator>(runs_done_);
        } else {
            count_run<ProgramGenerator>(runs_done_);
        }
        ++runs_done_;
    }
    return finished();
}

long RSpread::rank_of(long runs, double fraction) {
    const double rank = std::ceil(fraction * static_cast<double>(runs));
    if (!(rank >= 1)) {
        return 1;
    }
    return rank >= static_cast<double>(runs) ? runs : static_cast<long>(rank);
}

int RSpread::bin_of_rank(long n, long k) const {
    long below = 0;
    for (int bin = 0; bin < bins_.bins - 1; ++bin) {
        below += count(n, bin);
        if (below >= k) {
            return bin;
        }
    }
    return bins_.bins - 1;
}

double RSpread::quantile(long n, double fraction, WithinBin within) const {
    if (runs_done_ == 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const long k = rank_of(runs_done_, fraction);
    const int bin = bin_of_rank(n, k);
    if (bin == bins_.bins - 1) {
        return std::numeric_limits<double>::infinity();
    }
    const double lower = width(n) * bin;
    if (within == WithinBin::LowerEdge) {
        return lower;
    }
    long below = 0;
    for (int b = 0; b < bin; ++b) {
        below += count(n, b);
    }
    const double share =
        static_cast<double>(k - below) / static_cast<double>(count(n, bin));  // in (0, 1]
    return lower + width(n) * share;
}

}  // namespace zepha::ensemble
