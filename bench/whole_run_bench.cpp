// A whole headless session in movement mode, a million collisions each drawn and echoed, run in
// this process: the cost per collision of everything the system does around the model step.
#include <benchmark/benchmark.h>

#include "program_driver.h"

namespace {

constexpr long kCollisions = 1000000;
constexpr std::uint16_t kSeed = 1;

void BM_WholeRun_Movement(benchmark::State& state) {
    const long collisions = state.range(0);
    zepha::bench::RunFigures figures;
    for (auto _ : state) {
        zepha::bench::Session session(zepha::bench::whole_session_answers(collisions), 1, kSeed);
        const int status = zepha::bench::run_program(session);
        figures = session.host.figures();
        if (status != 1 || session.host.answers_typed() != 5 ||
            figures.loop_polls != static_cast<std::uint64_t>(collisions)) {
            state.SkipWithError("the session did not run as planned");
            return;
        }
    }
    using benchmark::Counter;
    const double per_run = static_cast<double>(collisions);
    state.counters["collisions"] = per_run;
    state.counters["per_collision"] =
        Counter(per_run, Counter::kIsIterationInvariantRate | Counter::kInvert);
    // Measured over all but the first collision, which carries the run's set-up.
    const double measured = static_cast<double>(figures.loop_polls - 1);
    state.counters["allocations_per_collision"] =
        static_cast<double>(figures.loop_allocations) / measured;
    state.counters["drawn_fraction"] = static_cast<double>(figures.collisions_with_track) / measured;
}

}  // namespace

BENCHMARK(BM_WholeRun_Movement)
    ->Arg(kCollisions)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
