// The limits of an ensemble: the memory and the time it may take, and the plan that keeps an
// ensemble within them or the one-line reason it is refused. The command line and the web
// page's worker both plan here, so they refuse the same ensembles in the same words.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "cli/ensemble_arguments.h"
#include "ensemble/ensemble.h"

namespace zepha::ensemble {

inline constexpr std::size_t kMemoryLimitBytes = std::size_t{1} << 30;
inline constexpr double kTimeLimitSeconds = 3600;

// What the time limit counts. Both costs are for one core, optimised build, measured with
// `zepha ensemble --mt 0.1 --mb 100 --ut 10 --vb 0 --angle 0 --push 0 --draws independent
// --threads 1` on a loaded 15-core machine: 1000000 collisions x 32 runs took 4.65 s (145 ns a
// collision); 1, 4 and 16 collisions x 4000000 runs took 0.79, 2.82 and 10.92 s (169 ns a
// collision and 30 ns a run beside it). Both are rounded up for slower machines. The threads
// share the blocks, so the busiest one runs the blocks' count over the threads, rounded up. A
// thread beyond the cores adds no speed, and those within do not add a whole core each: on
// that machine, shared with other work, 2, 4, 8 and 15 threads ran 1000 collisions x 20000
// runs 1.99, 3.92, 7.37 and 12.1 times as fast as one (16 x 4000000: 1.99, 3.94, 7.70, 11.2),
// and cores that are hyperthreads of one another give less; the estimate counts each thread
// beyond the first as kCoreShare of a core.
struct EnsembleCosts {
    // One collision with its sums.
    static constexpr double kSecondsPerCollision = 200e-9;
    // One run beside its collisions: its start state, its generator and its share of a block.
    static constexpr double kSecondsPerRun = 100e-9;
    // What each thread beyond the first adds, in cores.
    static constexpr double kCoreShare = 0.7;
};

// What the memory limit counts beside the ensemble's own arrays, measured as the peak resident
// size (`/usr/bin/time -v`, VmHWM) of `zepha ensemble`. An ensemble of 1 collision peaks at
// 8.7 MiB on one thread: the program's code, the C and C++ libraries, libpng, the heap's start
// and the main stack. Threads of 1 collision each add about 9 KiB (1024 of them, 9 MiB): a
// stack's touched pages and its thread's own storage. Both are rounded up for other systems'
// libraries.
struct EnsembleMemory {
    static constexpr std::size_t kProcessBytes = std::size_t{16} << 20;
    // For each worker thread, when there are workers: one thread runs on the calling one.
    static constexpr std::size_t kBytesPerThread = std::size_t{64} << 10;
};

// What running an ensemble will take.
struct Plan {
    unsigned threads = 1;          // threads that fit in memory, at most the ones asked for
    std::size_t bytes = 0;         // memory held while it runs, the process's own included
    double estimated_seconds = 0;  // from EnsembleCosts, on at most as many threads as cores
};

// The plan, or a one-line reason why the ensemble is refused.
struct PlanCheck {
    std::optional<Plan> plan;
    std::string error;
    RefusalFacts refusal;  // what `error` is about: TooMuchMemory or TooLong
};
// `threads` are the threads asked for, `cores` the cores there are (both at least 1). `plotted`:
// the runs are plotted, so the plot's band of the middle 90 % is counted as they go
// (plot_spread: at most 2.3 MB, and as much again for each thread when threads count).
PlanCheck plan_ensemble(const EnsembleSpec& spec, unsigned threads, unsigned cores,
                        bool plotted = false);

// The most collisions per run that an ensemble on one thread fits into the memory limit, for
// the usage text: more threads fit fewer.
long most_collisions_in_memory();

}  // namespace zepha::ensemble
