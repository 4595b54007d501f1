// A whole headless session in movement mode, a million collisions each drawn and echoed, run in
// this process: the cost per collision of everything the system does around the model step.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "program_driver.h"

namespace {

constexpr long kCollisions = 1000000;
constexpr std::uint16_t kSeed = 1;

void BM_WholeRun_Movement(benchmark::State& state) {
    const long collisions = state.range(0);
    zepha::bench::RunFigures figures;
    std::uint64_t session_allocations = 0;
    for (auto _ : state) {
        const std::uint64_t allocations_before = zepha::bench::allocation_count();
        zepha::bench::Session session(zepha::bench::whole_session_answers(collisions), 1, kSeed);
        const int status = zepha::bench::run_program(session);
        session_allocations = zepha::bench::allocation_count() - allocations_before;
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
    // The whole session does allocate (the machine, the saved window images): proof that the
    // counter counts.
    state.counters["allocations_per_session"] = static_cast<double>(session_allocations);
    state.counters["drawn_fraction"] =
        static_cast<double>(figures.collisions_with_track) / measured;
}

}  // namespace

BENCHMARK(BM_WholeRun_Movement)->Arg(kCollisions)->Unit(benchmark::kMillisecond)->Iterations(1);
