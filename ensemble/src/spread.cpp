// R's spread over many runs from whole-number counts per collision and bin.
#include "ensemble/spread.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "zepha/collision_model.h"

namespace zepha::ensemble {

namespace {

// The bin of R among `bins` bins of `width`, the last the overflow bin.
int bin_in(double r, double width, int bins) {
    // With width 0.5 and 8 bins, r = 2.6 gives place 5.2 and so bin 5; from r = 3.5 on the place
    // reaches 7, which is the overflow bin.
    const double place = r / width;
    const int overflow = bins - 1;
    // Written so that NaN goes to the overflow bin as well.
    if (!(place >= 0 && place < static_cast<double>(overflow))) {
        return overflow;
    }
    // The test above leaves only places from 0 up to the overflow bin, so the cast cannot overflow
    // and its truncation is a floor.
    return static_cast<int>(place);
}

// The bin holding the k-th smallest of the runs counted in `row`.
int bin_of_rank_in(const std::uint32_t* row, int bins, long k) {
    // A running total finds the bin where the count first reaches k. With counts 3, 0, 5 the third
    // smallest is in bin 0 and the fourth in bin 2; for k of at least 1 an empty bin is never the
    // answer.
    long below = 0;
    for (int bin = 0; bin < bins - 1; ++bin) {
        below += row[bin];
        if (below >= k) {
            return bin;
        }
    }
    return bins - 1;
}

// R at `fraction` of `runs` runs counted in `row`.
double quantile_in(const std::uint32_t* row, int bins, double width, long runs, double fraction,
                   WithinBin within) {
    // Without this, rank_of would turn 0 runs into rank 1, no bin would reach it, and an empty row
    // would read as infinite instead of as no figure.
    if (runs == 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const long k = RSpread::rank_of(runs, fraction);
    const int bin = bin_of_rank_in(row, bins, k);
    // The overflow bin has no upper edge to interpolate towards.
    if (bin == bins - 1) {
        return std::numeric_limits<double>::infinity();
    }
    const double lower = width * bin;
    if (within == WithinBin::LowerEdge) {
        return lower;
    }
    // The runs of the bin are taken as evenly spread over it. With width 0.5, bin 2, 3 runs below
    // it and 5 in it, k = 4 gives 1.0 + 0.5 * 1/5 = 1.1.
    long below = 0;
    for (int b = 0; b < bin; ++b) {
        below += row[b];
    }
    const double share = static_cast<double>(k - below) / static_cast<double>(row[bin]);  // (0, 1]
    return lower + width * share;
}

}  // namespace

// The checks read the members, since the parameter bins has been moved from. The limit on runs
// keeps a cell from wrapping even when all runs fall into it.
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
    // One row of bins per collision, the row of collision n starting at (n - 1) * bins.
    counts_.assign(
        static_cast<std::size_t>(spec_.collisions) * static_cast<std::size_t>(bins_.bins), 0);
}

int RSpread::bin_of(long n, double r) const {
    return bin_in(r, width(n), bins_.bins);
}

// Replays run k from the start state and adds one count to each collision's row. The generator is
// made anew from the seed and k, so no draws carry over from the run before.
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

// Counts up to `runs` further runs and tells whether the whole is finished, so the work can be
// done in portions. runs_done_ is both the number of the next run and the total that quantile
// ranks against, so it rises only after a run is counted.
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

// The rank is rounded up and kept within 1 and runs: 0.05 of 4096 runs is 204.8, so rank 205. A
// fraction of 0 gives rank 1, and so does NaN.
long RSpread::rank_of(long runs, double fraction) {
    const double rank = std::ceil(fraction * static_cast<double>(runs));
    if (!(rank >= 1)) {
        return 1;
    }
    return rank >= static_cast<double>(runs) ? runs : static_cast<long>(rank);
}

int RSpread::bin_of_rank(long n, long k) const {
    return bin_of_rank_in(
        &counts_[static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(bins_.bins)],
        bins_.bins, k);
}

double RSpread::quantile(long n, double fraction, WithinBin within) const {
    return quantile_in(
        &counts_[static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(bins_.bins)],
        bins_.bins, width(n), runs_done_, fraction, within);
}

// The collisions must be strictly ascending from 1 or more: index_of searches them by halving, and
// a duplicate would leave a row it could not tell apart.
ColumnSpread::ColumnSpread(std::vector<long> collisions, std::vector<double> widths, int bins)
    : collisions_(std::move(collisions)), widths_(std::move(widths)), bins_(bins) {
    if (bins_ < 2 || collisions_.empty() || widths_.size() != collisions_.size() ||
        collisions_.front() < 1 || !std::is_sorted(collisions_.begin(), collisions_.end()) ||
        std::adjacent_find(collisions_.begin(), collisions_.end()) != collisions_.end()) {
        throw std::invalid_argument("ColumnSpread: collisions, widths or bins out of range");
    }
    for (double width : widths_) {
        if (!(width > 0) || !std::isfinite(width)) {
            throw std::invalid_argument(
                "ColumnSpread: a bin width is not a positive finite number");
        }
    }
    counts_.assign(collisions_.size() * static_cast<std::size_t>(bins_), 0);
}

// The first row alone gives the number of runs, provided that whoever fills the counts enters each
// run once in every row.
long ColumnSpread::runs() const {
    long runs = 0;
    for (int bin = 0; bin < bins_; ++bin) {
        runs += counts_[static_cast<std::size_t>(bin)];
    }
    return runs;
}

long ColumnSpread::index_of(long n) const {
    const auto found = std::lower_bound(collisions_.begin(), collisions_.end(), n);
    return found != collisions_.end() && *found == n ? found - collisions_.begin() : -1;
}

int ColumnSpread::bin_of(std::size_t index, double r) const {
    return bin_in(r, widths_[index], bins_);
}

// `counts` must hold as many cells as this spread, in the same order: row by row, one row per
// collision kept.
void ColumnSpread::add(const std::uint32_t* counts) {
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        counts_[i] += counts[i];
    }
}

// Cells can be summed only when they stand for the same collision and the same range of R, so the
// widths must be exactly equal.
void ColumnSpread::add(const ColumnSpread& other) {
    if (other.collisions_ != collisions_ || other.widths_ != widths_ || other.bins_ != bins_) {
        throw std::invalid_argument("ColumnSpread: adding a spread of other bins");
    }
    add(other.counts());
}

void ColumnSpread::clear() {
    std::fill(counts_.begin(), counts_.end(), 0);
}

double ColumnSpread::quantile(std::size_t index, double fraction, WithinBin within) const {
    return quantile_in(&counts_[index * static_cast<std::size_t>(bins_)], bins_, widths_[index],
                       runs(), fraction, within);
}

}  // namespace zepha::ensemble
