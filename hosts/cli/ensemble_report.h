// What `zepha ensemble` writes when the runs are done: the table, the CSV, the generator's bias.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/ensemble_arguments.h"
#include "cli/ensemble_plan.h"
#include "ensemble/ensemble.h"
#include "ensemble/theory.h"

namespace zepha::ensemble {

// A duration in the words the report and the refusals use ("2.5 s", "1.2 hours").
std::string duration_text(double seconds);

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

// `value` as a column shows it whose largest magnitude is `largest`, printed to `digits`
// significant digits: 0 where it lies below the column's last digit. The exact expectations that
// decay towards 0 would otherwise show rounding's leftovers such as 2.47e-323.
double as_printed(double value, double largest, int digits);

// The table on standard output, the CSV (every collision), both after the run.
void write_report(std::FILE* out, const CommandOptions& options, const Plan& plan,
                  double elapsed_seconds, const EnsembleResult& result, const Theory& uniform,
                  const Theory& generator);
void write_csv(std::FILE* out, const EnsembleSpec& spec, const EnsembleResult& result,
               const Theory& uniform, const Theory& generator);

}  // namespace zepha::ensemble
