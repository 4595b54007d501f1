// The limits of an ensemble, apart from the subcommand's course so that the web page's worker
// refuses exactly what the command line refuses, in the same words.
#include "cli/ensemble_plan.h"

#include <algorithm>
#include <complex>
#include <cstdint>
#include <cstdio>

#include "cli/ensemble_arguments.h"
#include "cli/ensemble_report.h"
#include "ensemble/ensemble_plot.h"
#include "ensemble/theory.h"

namespace zepha::ensemble {

PlanCheck plan_ensemble(const EnsembleSpec& spec, unsigned threads, unsigned cores, bool plotted) {
    PlanCheck check;
    const auto collisions = static_cast<std::size_t>(spec.collisions);
    // Whatever does not grow with the threads: the totals, the references, the estimates and
    // two sets of expectations.
    const std::size_t shared =
        bytes_per_buffer(spec.collisions) +
        collisions * (kQuantities * sizeof(double) + kQuantities * sizeof(Estimate) +
                      2 * (sizeof(Expectation) + sizeof(std::complex<double>)));
    // The plot's band of the middle 90 % (plot_spread), for a plot: one set of counts, and one
    // more for each thread when threads count.
    const std::size_t spread =
        plotted ? plot_counts(spec.collisions).size() * (kSpreadBins + 1) * sizeof(std::uint32_t)
                : 0;
    auto bytes_with = [&](unsigned count) {
        const std::size_t threads_held =
            count > 1 ? count * (EnsembleMemory::kBytesPerThread + spread) : 0;
        const auto share =
            static_cast<std::size_t>(blocks_per_share(spec.collisions, spec.runs, count));
        return EnsembleMemory::kProcessBytes + threads_held + shared + spread +
               static_cast<std::size_t>(buffers_for(count)) * share *
                   bytes_per_buffer(spec.collisions);
    };
    const long blocks = (spec.runs + kRunsPerBlock - 1) / kRunsPerBlock;
    unsigned usable = static_cast<unsigned>(std::min<long>(std::max(1u, threads), blocks));
    if (bytes_with(1) > kMemoryLimitBytes) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "zepha ensemble: %ld collisions per run need about %.0f MB, more than the "
                      "%zu MB allowed; use fewer --collisions",
                      spec.collisions, static_cast<double>(bytes_with(1)) / 1e6,
                      kMemoryLimitBytes >> 20);
        check.error = text;
        check.refusal = refusal_about(Refusal::TooMuchMemory, "--collisions");
        check.refusal.bytes = static_cast<double>(bytes_with(1));
        return check;
    }
    // Fewer threads rather than more memory: the result is the same.
    bool held_by_memory = false;
    while (bytes_with(usable) > kMemoryLimitBytes) {
        --usable;
        held_by_memory = true;
    }
    Plan plan;
    plan.threads = usable;
    plan.bytes = bytes_with(usable);
    // The busiest thread's runs, in whole blocks, at the speed of a thread among `sharing`.
    const unsigned sharing = std::min(usable, std::max(1u, cores));
    const long blocks_each = (blocks + sharing - 1) / sharing;
    const double runs_each = static_cast<double>(std::min(spec.runs, blocks_each * kRunsPerBlock));
    const double seconds_per_run =
        static_cast<double>(spec.collisions) * EnsembleCosts::kSecondsPerCollision +
        EnsembleCosts::kSecondsPerRun;
    const double speed = (1 + EnsembleCosts::kCoreShare * (sharing - 1)) / sharing;
    plan.estimated_seconds = runs_each * seconds_per_run / speed;
    if (plan.estimated_seconds > kTimeLimitSeconds) {
        static_assert(kTimeLimitSeconds == 3600, "the refusal names the limit as one hour");
        char text[240];
        std::snprintf(
            text, sizeof text,
            "zepha ensemble: %ld runs of %ld collisions would take about %s on %u "
            "core%s%s, beyond the limit of one hour; use fewer --runs or --collisions",
            spec.runs, spec.collisions, duration_text(plan.estimated_seconds).c_str(), sharing,
            sharing == 1 ? "" : "s",
            held_by_memory && usable < cores ? " (as many threads as fit in memory)" : "");
        check.error = text;
        check.refusal = refusal_about(Refusal::TooLong);
        check.refusal.seconds = plan.estimated_seconds;
        check.refusal.cores = sharing;
        return check;
    }
    check.plan = plan;
    return check;
}

long most_collisions_in_memory() {
    // The memory an ensemble needs grows with its collisions, so the most that fit are found by
    // halving the range between a count that fits and one that does not.
    auto fits = [](long collisions) {
        EnsembleSpec spec;
        spec.collisions = collisions;
        spec.runs = kFewestRuns;
        return plan_ensemble(spec, 1, 1).plan.has_value();
    };
    long fitting = 1;
    long beyond = kMostCollisions + 1;
    while (beyond - fitting > 1) {
        const long middle = fitting + (beyond - fitting) / 2;
        (fits(middle) ? fitting : beyond) = middle;
    }
    return fitting;
}

}  // namespace zepha::ensemble
