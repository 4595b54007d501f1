// The spread of R over many runs, collision by collision: after every collision n each run's R
// (the program's own m.r) is counted into a bin, and R's quantiles come from those counts. The
// counts are whole numbers that add exactly, so the quantiles are the same bits whatever order
// the runs are counted in. The runs are the ensemble's (ensemble.h): run k starts from
// ProgramGenerator::for_run or IndependentGenerator::for_run(seed, k).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ensemble/ensemble.h"

namespace zepha::ensemble {

// How R is binned after each collision: bins of one width per collision, from 0 up, the last
// bin holding every R beyond the others (and any R that is not a finite number). Bin b < bins - 1
// holds widths[n - 1] * b <= R < widths[n - 1] * (b + 1), as floor(R / width) places it.
struct SpreadBins {
    std::vector<double> widths;  // one per collision n = 1 to the ensemble's collisions, each > 0
    int bins = 0;                // at least 2, counting the overflow bin
};

// Where inside its bin a quantile is placed.
enum class WithinBin {
    LowerEdge,  // the lower edge of the bin that holds it (exact where the bins are the scale)
    Linear,     // the lower edge plus the width times the share of the bin's runs up to it
};

class RSpread {
public:
    // Allocates all it needs here: collisions * bins counts of 4 bytes, and the widths. Throws
    // std::invalid_argument for fewer than 1 run or collision, fewer than 2 bins, more than
    // 2^32 - 1 runs, or widths that are not one positive finite number per collision.
    RSpread(const EnsembleSpec& spec, SpreadBins bins);

    const EnsembleSpec& spec() const { return spec_; }
    int bins() const { return bins_.bins; }
    double width(long n) const { return bins_.widths[static_cast<std::size_t>(n - 1)]; }
    long runs_done() const { return runs_done_; }
    bool finished() const { return runs_done_ == spec_.runs; }

    // Runs and counts the next `runs` runs (fewer when fewer are left) on the calling thread;
    // returns whether every run is counted. Allocates nothing.
    bool advance(long runs);

    // The bin R falls in after collision n.
    int bin_of(long n, double r) const;
    // The runs counted in bin `bin` after collision n.
    std::uint32_t count(long n, int bin) const {
        return counts_[static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(bins_.bins) +
                       static_cast<std::size_t>(bin)];
    }

    // The rank, from 1, of the run at `fraction` of `runs` runs ordered by R: ceil(fraction *
    // runs), kept within 1 to runs. The middle 90 % lie from rank_of(runs, 0.05) to
    // rank_of(runs, 0.95), both included.
    static long rank_of(long runs, double fraction);
    // The bin holding the k-th smallest R (1 <= k <= runs_done()) after collision n.
    int bin_of_rank(long n, long k) const;
    // R at `fraction` of the runs counted after collision n: the run of rank_of(runs_done(),
    // fraction), placed in its bin by `within`. Infinity when it is in the overflow bin; NaN
    // before any run is counted.
    double quantile(long n, double fraction, WithinBin within) const;

private:
    template <class Generator>
    void count_run(long k);

    EnsembleSpec spec_;
    SpreadBins bins_;
    std::vector<std::uint32_t> counts_;
    long runs_done_ = 0;
};

// R's spread counted only after a few chosen collisions (those a plot's columns read), so that
// it costs the same memory however many collisions a run has: collisions().size() * bins counts
// of 4 bytes. The counts are bare whole numbers laid out collision by collision, so that hosts
// can hand them from one thread or worker to another and add them in any order with the same
// result. Bin b < bins - 1 after the i-th chosen collision holds widths[i] * b <= R <
// widths[i] * (b + 1); the last bin every R beyond (and any R that is not a finite number).
class ColumnSpread {
public:
    // Allocates all it needs here. Throws std::invalid_argument unless `collisions` is
    // increasing from at least 1, with one positive finite width each, and bins >= 2.
    ColumnSpread(std::vector<long> collisions, std::vector<double> widths, int bins);

    const std::vector<long>& collisions() const { return collisions_; }
    int bins() const { return bins_; }
    double width(std::size_t index) const { return widths_[index]; }
    // The runs counted: the sum of the counts after the first chosen collision.
    long runs() const;

    // The index of `n` among collisions(), or -1.
    long index_of(long n) const;
    int bin_of(std::size_t index, double r) const;
    // Counts one run's R after collision collisions()[index]. Allocates nothing.
    void count(std::size_t index, double r) {
        ++counts_[index * static_cast<std::size_t>(bins_) +
                  static_cast<std::size_t>(bin_of(index, r))];
    }

    // The counts, collisions().size() * bins() of them, chosen collision by chosen collision.
    const std::uint32_t* counts() const { return counts_.data(); }
    std::size_t size() const { return counts_.size(); }
    // Adds size() counts laid out as counts() has them: another spread of the same collisions
    // and bins. The caller keeps the runs within 2^32 - 1.
    void add(const std::uint32_t* counts);
    // Adds `other`'s counts; throws std::invalid_argument when its collisions, widths or bins
    // differ.
    void add(const ColumnSpread& other);
    // Every count back to 0.
    void clear();

    // R at `fraction` of the runs counted after collisions()[index], as RSpread::quantile places
    // it. Infinity in the overflow bin; NaN before any run is counted.
    double quantile(std::size_t index, double fraction, WithinBin within) const;

private:
    std::vector<long> collisions_;
    std::vector<double> widths_;
    int bins_ = 0;
    std::vector<std::uint32_t> counts_;
};

}  // namespace zepha::ensemble
