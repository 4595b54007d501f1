// `zepha ensemble`: its arguments, checked whole before anything runs; the limits that refuse an
// ensemble too big for memory or for an afternoon; the report, the table and the plot.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ensemble/ensemble.h"
#include "ensemble/theory.h"

namespace zepha::ensemble {

struct CommandOptions {
    EnsembleSpec spec;
    unsigned threads = 0;  // 0: every core
    std::optional<std::string> csv;
    std::optional<std::string> plot;
};

enum class CommandAction { Run, ShowHelp, Fail };

struct ParsedCommand {
    CommandAction action = CommandAction::Run;
    CommandOptions options;
    std::string error;  // one line, without its line end
};

// `arguments` are those after "ensemble". `clock_seed` is the seed when --seed is not given
// (the program's own: the low 16 bits of the clock in seconds).
ParsedCommand parse_ensemble_command(std::span<const std::string_view> arguments,
                                     std::uint16_t clock_seed);

std::string ensemble_usage_text();

// What running an ensemble will take.
struct Plan {
    unsigned threads = 1;          // threads that fit in memory, at most the ones asked for
    std::size_t bytes = 0;         // memory held while it runs
    double estimated_seconds = 0;  // from the costs below, on at most as many threads as cores
};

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

// The collision counts the report shows: 1, 2, 5, 10, 20, 50, ... up to `collisions`, and
// `collisions` itself.
std::vector<long> report_counts(long collisions);

// The generator's draws against uniform angles: the difference of the two exact expectations
// of R^2 after the last collision, and what it is in standard errors of this ensemble.
struct GeneratorBias {
    double r2_difference = 0;
    double standard_errors = 0;
    double runs_to_one_standard_error = 0;  // runs at which the difference would reach one
};
GeneratorBias generator_bias(const EnsembleResult& result, const Theory& uniform,
                             const Theory& generator);

// The table on standard output, the CSV (every collision), both after the run.
void write_report(std::FILE* out, const CommandOptions& options, const Plan& plan,
                  double elapsed_seconds, const EnsembleResult& result, const Theory& uniform,
                  const Theory& generator);
void write_csv(std::FILE* out, const EnsembleSpec& spec, const EnsembleResult& result,
               const Theory& uniform, const Theory& generator);

// The whole subcommand; returns the exit status (0 done, 2 refused or an output failed).
int run_ensemble_command(std::span<const std::string_view> arguments);

}  // namespace zepha::ensemble
