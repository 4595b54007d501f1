// `zepha ensemble`: the limits that refuse an ensemble too big for memory or for an afternoon,
// and the whole course of the subcommand. Its arguments are in ensemble_arguments.h, what it
// writes when done in ensemble_report.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ensemble/ensemble.h"
#include "ensemble/ensemble_arguments.h"
#include "ensemble/ensemble_report.h"
#include "ensemble/theory.h"

namespace zepha::ensemble {

inline constexpr std::size_t kMemoryLimitBytes = std::size_t{1} << 30;
inline constexpr double kTimeLimitSeconds = 3600;

// What the time limit counts. Both costs are for one core, optimised build, measured with
// `zepha ensemble --mt 0.1 --mb 100 --ut 10 --vb 0 --angle 0 --push 0 --draws independent
// --threads 1` on a loaded 15-core machine: 1000000 collisions x 32 runs took 4.65 s (145 ns a
// collision); 1, 4 and 16 collisions x 4000000 runs took 0.79, 2.82 and 10.92 s (169 ns a
// collision and 30 ns a run beside it). Both are rounded up for slower machines. A thread
// beyond the cores adds no speed, so the estimate never divides by more threads than cores.
struct EnsembleCosts {
    // One collision with its sums.
    static constexpr double kSecondsPerCollision = 200e-9;
    // One run beside its collisions: its start state, its generator and its share of a block.
    static constexpr double kSecondsPerRun = 100e-9;
};

// The plan, or a one-line reason why the ensemble is refused.
struct PlanCheck {
    std::optional<Plan> plan;
    std::string error;
};
// `threads` are the threads asked for, `cores` the cores there are (both at least 1).
PlanCheck plan_ensemble(const EnsembleSpec& spec, unsigned threads, unsigned cores);

// The whole subcommand; returns the exit status (0 done, 2 refused or an output failed).
int run_ensemble_command(std::span<const std::string_view> arguments);

}  // namespace zepha::ensemble
