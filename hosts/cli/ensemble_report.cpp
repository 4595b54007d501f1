// What an ensemble shows when it is done: the table on standard output, the CSV of every
// collision, and the bias of the program's generator against uniform angles.
#include "cli/ensemble_report.h"

#include <algorithm>
#include <cmath>

#include "cli/ensemble_arguments.h"

namespace zepha::ensemble {

namespace {

// Turns a finished ensemble into text: a readable table at chosen collision counts and a CSV with
// a row for each collision. Both writers first scan the exact theory for the largest size of each
// column, then pass the expectations through as_printed, so that values negligible in their column
// print as 0; measured means and errors print as they are. The table ends with the generator's
// bias, the gap between two exact theories weighed against the measured error. The names below
// must keep the order of write_csv's fourteen values.
const char* const kCsvColumns =
    "n,r2_mean,r2_se,r2_theory,r2_theory_generator,vx_mean,vx_se,vx_theory,vy_mean,vy_se,"
    "vy_theory,v2_mean,v2_se,v2_theory";

// Each line starts with # so that a reader can tell the settings from the data. Seventeen
// significant digits let a double be read back to exactly the same value, so the run can be
// repeated from its CSV.
void write_parameters(std::FILE* out, const EnsembleSpec& spec) {
    const ModelParameters& p = spec.parameters;
    std::fprintf(out,
                 "# mt: %.17g\n# mb: %.17g\n# ut: %.17g\n# vb: %.17g\n# angle_degrees: %.17g\n"
                 "# ax: %.17g\n# collisions: %ld\n# runs: %ld\n# seed: %u\n# draws: %s\n",
                 p.mt, p.mb, p.ut, p.vb, p.ai, p.ax, spec.collisions, spec.runs,
                 static_cast<unsigned>(spec.seed),
                 spec.draws == DrawSource::ProgramSeeds ? "program" : "independent");
}

// The largest magnitude each theory column takes from collision 0 to `collisions`; for the mean
// velocity's components, the largest length of the mean velocity.
struct TheoryScales {
    double r2 = 0, r2_generator = 0, v2 = 0;
    double velocity = 0;  // both components' scale: they are one vector's

    // Starts at collision 0, though the rows start at 1, so that a mean decaying from its start
    // value is judged against that value. The length serves both components because one of them
    // may be nothing but rounding: against its own maximum it would look significant, against the
    // vector's length it does not.
    TheoryScales(const Theory& uniform, const Theory& generator, long collisions) {
        for (long n = 0; n <= collisions; ++n) {
            const Expectation& e = uniform.at(n);
            r2 = std::max(r2, std::abs(e.r2));
            r2_generator = std::max(r2_generator, std::abs(generator.at(n).r2));
            velocity = std::max(velocity, std::hypot(e.vx, e.vy));
            v2 = std::max(v2, std::abs(e.v2));
        }
    }
};

// The significant digits of the CSV's numbers, %.17g.
constexpr int kCsvDigits = 17;

}  // namespace

// The cut is relative to the column, not to the value. With largest 5 and 4 digits it lies at
// 0.0005: 0.0003 becomes 0 and 0.0006 stays. A column that is zero throughout has a cut of 0 and
// passes unchanged.
double as_printed(double value, double largest, int digits) {
    return std::abs(value) < largest * std::pow(10.0, -digits) ? 0.0 : value;
}

// The unit is chosen before rounding, so 59.7 gives "60 seconds" and 90 gives "2 minutes". Below
// ten seconds two decimals are kept, since whole seconds would say little about a short run.
std::string duration_text(double seconds) {
    char text[64];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%.1f hours", seconds / 3600);
    } else if (seconds >= 60) {
        std::snprintf(text, sizeof text, "%.0f minutes", seconds / 60);
    } else if (seconds >= 10) {
        std::snprintf(text, sizeof text, "%.0f seconds", seconds);
    } else {
        std::snprintf(text, sizeof text, "%.2f seconds", seconds);
    }
    return text;
}

// For 30 this gives 1, 2, 5, 10, 20 and then 30 itself. The counts rise without duplicates,
// because the last is added only if the steps did not already end on it; for 100 they do.
std::vector<long> report_counts(long collisions) {
    std::vector<long> counts;
    for (long decade = 1; decade <= collisions; decade *= 10) {
        for (long step : {1L, 2L, 5L}) {
            if (decade * step <= collisions) {
                counts.push_back(decade * step);
            }
        }
        // Tests whether another factor of ten would pass the end, by division, so that decade
        // cannot overflow when collisions is close to the largest long.
        if (decade > collisions / 10) {
            break;
        }
    }
    if (counts.empty() || counts.back() != collisions) {
        counts.push_back(collisions);
    }
    return counts;
}

GeneratorBias generator_bias(const EnsembleResult& result, const Theory& uniform,
                             const Theory& generator) {
    GeneratorBias bias;
    const long n = result.collisions;
    // Signed, generator minus uniform, and free of sampling noise, since both terms are exact
    // expectations. The ensemble supplies just the standard error and the number of runs.
    bias.r2_difference = generator.at(n).r2 - uniform.at(n).r2;
    const double error = result.at(n, Quantity::R2).standard_error;
    const double size = std::abs(bias.r2_difference);
    bias.standard_errors = error > 0 ? size / error : std::numeric_limits<double>::infinity();
    // A standard error shrinks with the square root of the runs, so it equals the difference at
    // runs * (error / size)^2. With 1000 runs, an error of 0.2 and a difference of 0.05, the bias
    // is 0.25 standard errors and would reach one at 16000 runs. With no difference no number of
    // runs is enough, hence infinity.
    bias.runs_to_one_standard_error =
        size > 0 ? static_cast<double>(result.runs) * (error / size) * (error / size)
                 : std::numeric_limits<double>::infinity();
    return bias;
}

void write_report(std::FILE* out, const CommandOptions& options, const Plan& plan,
                  double elapsed_seconds, const EnsembleResult& result, const Theory& uniform,
                  const Theory& generator) {
    const EnsembleSpec& spec = options.spec;
    const ModelParameters& p = spec.parameters;
    std::fprintf(out, "zepha ensemble %s: %ld runs of %ld collisions on %u thread%s, %s\n",
                 ZEPHA_VERSION, spec.runs, spec.collisions, plan.threads,
                 plan.threads == 1 ? "" : "s", duration_text(elapsed_seconds).c_str());
    if (spec.draws == DrawSource::ProgramSeeds) {
        std::fprintf(out, "seed %u: run k is the program's run with --seed (%u + k) mod %ld\n",
                     static_cast<unsigned>(spec.seed), static_cast<unsigned>(spec.seed),
                     kMostProgramRuns);
    } else {
        std::fprintf(out,
                     "seed %u: independent draws of the program's values k/32767.1, not "
                     "the program's runs\n",
                     static_cast<unsigned>(spec.seed));
    }
    std::fprintf(out, "mt %g  mb %g  ut %g  vb %g  angle %g deg  push %g\n", p.mt, p.mb, p.ut, p.vb,
                 p.ai, p.ax);
    const std::complex<double> drift = uniform.drift_velocity();
    std::fprintf(out,
                 "z = mt/(mb+mt) = %.6g: the mean velocity relaxes by 1 - z = %.6g per "
                 "collision\n  towards (ax/z, 0) = (%.6g, %.6g)\n",
                 uniform.mass_share(), uniform.relaxation().real(), drift.real(), drift.imag());
    // The limit divides by mb, so a zero mb must skip the line. With mt 0.1, mb 100 and ut 10 it
    // prints 0.1.
    if (p.ax == 0 && p.mb > 0) {
        std::fprintf(out, "with no push the mean squared speed tends to (mt/mb) ut^2 = %.6g\n",
                     p.mt / p.mb * p.ut * p.ut);
    }
    std::fprintf(out, "\n%8s %12s %10s %12s %7s   %10s %10s   %10s %10s   %11s %10s %11s\n", "n",
                 "<R^2>", "+-", "theory", "dev/se", "<vx>", "theory", "<vy>", "theory", "<v^2>",
                 "+-", "theory");
    const TheoryScales scales(uniform, generator, result.collisions);
    for (long n : report_counts(result.collisions)) {
        const Estimate& r2 = result.at(n, Quantity::R2);
        const Estimate& vx = result.at(n, Quantity::Vx);
        const Estimate& vy = result.at(n, Quantity::Vy);
        const Estimate& v2 = result.at(n, Quantity::V2);
        const Expectation& e = uniform.at(n);
        // Uses the expectation before as_printed, so the cut for display does not shift the
        // deviation. A mean of 10.4 against a theory of 10 with an error of 0.2 gives 2.00; a zero
        // error shows 0 instead of dividing by it.
        const double deviation = r2.standard_error > 0 ? (r2.mean - e.r2) / r2.standard_error : 0.0;
        // The digits of each theory column's format.
        std::fprintf(out,
                     "%8ld %12.6g %10.3g %12.6g %7.2f   %10.4g %10.4g   %10.4g %10.4g   %11.6g "
                     "%10.3g %11.6g\n",
                     n, r2.mean, r2.standard_error, as_printed(e.r2, scales.r2, 6), deviation,
                     vx.mean, as_printed(e.vx, scales.velocity, 4), vy.mean,
                     as_printed(e.vy, scales.velocity, 4), v2.mean, v2.standard_error,
                     as_printed(e.v2, scales.v2, 6));
    }
    const GeneratorBias bias = generator_bias(result, uniform, generator);
    std::fprintf(out,
                 "\ngenerator bias at n = %ld: <R^2> for the program's draws k/32767.1 (never 1) "
                 "minus <R^2>\n  for uniform angles = %.3g, %.2g standard errors of this "
                 "ensemble",
                 result.collisions, bias.r2_difference, bias.standard_errors);
    // Program seeds repeat after kMostProgramRuns, so a larger number of runs cannot be had and
    // the text says so instead of naming it. An infinite number takes this branch too; with
    // independent draws it prints as inf.
    if (spec.draws == DrawSource::ProgramSeeds &&
        bias.runs_to_one_standard_error > static_cast<double>(kMostProgramRuns)) {
        std::fprintf(out, "; below one standard error\n  even with all %ld seeds\n",
                     kMostProgramRuns);
    } else {
        std::fprintf(out, "; one standard error\n  at about %.2g runs\n",
                     bias.runs_to_one_standard_error);
    }
    if (spec.draws == DrawSource::ProgramSeeds) {
        std::fprintf(out,
                     "note: runs for consecutive seeds are not independent (the generator is "
                     "linear in its seed),\n  so at some collision counts the velocity averages "
                     "stray beyond their standard errors;\n  --draws independent shows the "
                     "model without that (docs/theory.md)\n");
    }
}

void write_csv(std::FILE* out, const EnsembleSpec& spec, const EnsembleResult& result,
               const Theory& uniform, const Theory& generator) {
    std::fprintf(out, "# zepha ensemble\n# version: %s\n", ZEPHA_VERSION);
    write_parameters(out, spec);
    std::fprintf(out,
                 "# theory: uniform angles; r2_theory_generator: the draws k/32767.1 as the "
                 "program makes them\n%s\n",
                 kCsvColumns);
    // The generator's R^2 has a scale of its own here, because the CSV shows it in a separate
    // column, which the table does not.
    const TheoryScales scales(uniform, generator, result.collisions);
    for (long n = 1; n <= result.collisions; ++n) {
        const Estimate& r2 = result.at(n, Quantity::R2);
        const Estimate& vx = result.at(n, Quantity::Vx);
        const Estimate& vy = result.at(n, Quantity::Vy);
        const Estimate& v2 = result.at(n, Quantity::V2);
        const Expectation& e = uniform.at(n);
        std::fprintf(out,
                     "%ld,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,"
                     "%.17g,%.17g\n",
                     n, r2.mean, r2.standard_error, as_printed(e.r2, scales.r2, kCsvDigits),
                     as_printed(generator.at(n).r2, scales.r2_generator, kCsvDigits), vx.mean,
                     vx.standard_error, as_printed(e.vx, scales.velocity, kCsvDigits), vy.mean,
                     vy.standard_error, as_printed(e.vy, scales.velocity, kCsvDigits), v2.mean,
                     v2.standard_error, as_printed(e.v2, scales.v2, kCsvDigits));
    }
}

}  // namespace zepha::ensemble
