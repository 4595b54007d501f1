// The spread of R over many runs, collision by collision: after every collision n each run's R
// (the program's own m.r) is counted into a bin, and R's quantiles come from those counts. The
// counts are whole numbers that add exactly, so the quantiles are the same bits whatever order
// the runs are counted in. The runs are the ensemble's (ensemble.h): run k starts from
// ProgramGenerator::for_run or IndependentGenerator::for_run(seed, k).
#pragma once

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

}  // namespace zepha::ensemble
