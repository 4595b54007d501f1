// The subcommand's course: parse, plan, open the outputs, run with a progress line, report.
// Every refusal is one line on standard error and status 2, before any work is done.
#include "ensemble/ensemble_command.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <thread>
#include <utility>

#include "common/output_files.h"
#include "ensemble/ensemble_plot.h"

namespace zepha::ensemble {

namespace {

// Also returned after --help, which counts as done.
constexpr int kStatusDone = 0;
// Returned for refusals before the work and also for failures after it, such as an output that
// cannot be put in place or memory running out.
constexpr int kStatusRefused = 2;
// These limits are spelled out again as digits in the messages of parse_ensemble_command, and the
// ones for collisions and runs also in ensemble_usage_text, so a change here must be made there
// too.
constexpr long kMostCollisions = 10'000'000;
// The program's generator takes a 16-bit seed: more of its runs would repeat the first ones.
constexpr long kMostProgramRuns = 65536;
// This is the limit applied while parsing. The tighter kMostProgramRuns depends on --draws, so it
// is checked only after every argument has been read.
constexpr long kMostRuns = 1'000'000'000;
constexpr long kMostThreads = 1024;

// The enumerators choose the case in parse_ensemble_command. Their order need not follow kNames,
// because the seen flags are indexed by a row's place in the table and not by these values.
enum class Name {
    Mt,
    Mb,
    Ut,
    Vb,
    Angle,
    Push,
    Collisions,
    Runs,
    Seed,
    Draws,
    Threads,
    Csv,
    Plot,
    Help
};

// One row per option: its exact spelling with the dashes, the case it selects, and whether leaving
// it out is refused. The name must outlive the parse, which the string literals of kNames do.
struct NameInfo {
    std::string_view name;
    Name option;
    bool required;
};

// The order of the rows decides which option a "missing" message names first when several required
// ones are absent.
constexpr NameInfo kNames[] = {
    {"--mt", Name::Mt, true},
    {"--mb", Name::Mb, true},
    {"--ut", Name::Ut, true},
    {"--vb", Name::Vb, true},
    {"--angle", Name::Angle, true},
    {"--push", Name::Push, true},
    {"--collisions", Name::Collisions, true},
    {"--runs", Name::Runs, true},
    {"--seed", Name::Seed, false},
    {"--draws", Name::Draws, false},
    {"--threads", Name::Threads, false},
    {"--csv", Name::Csv, false},
    {"--plot", Name::Plot, false},
    {"--help", Name::Help, false},
};

// Only the action and the error of the result mean anything here. Options read before the mistake
// are dropped, since the result is built afresh.
ParsedCommand failure(std::string reason) {
    ParsedCommand result;
    result.action = CommandAction::Fail;
    result.error = "zepha ensemble: " + std::move(reason) + " (try 'zepha ensemble --help')";
    return result;
}

// The whole text must be the number: "1.5x" stops before the end and is refused, and so are a
// leading space or plus sign, which from_chars does not take. The decimal mark is a point whatever
// the locale.
std::optional<double> parse_real(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars reads "inf" and "nan" without an error, so the isfinite test is what refuses
    // them. A number too large for a double, such as 1e999, comes back as an error instead.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Digits only, within [minimum, maximum].
std::optional<long> parse_whole(std::string_view text, long minimum, long maximum) {
    // from_chars alone would accept a minus sign. The digit test refuses "-1" by its form, before
    // any range is looked at.
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // A string of digits too long for a long is reported by from_chars as out of range, so it is
    // refused here and never wraps round. Leading zeros are harmless: "007" is 7.
    if (error != std::errc() || stop != end || value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}

// Used both for the estimate in a refusal and for the measured time in the report. The unit is
// chosen before rounding: 5400 gives "1.5 hours", 90 gives "2 minutes", and 59.7 gives "60
// seconds", not "1 minutes".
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

// The order of the names must match the order of the values in the row that write_csv prints;
// nothing but that agreement ties a column to its number.
const char* const kCsvColumns =
    "n,r2_mean,r2_se,r2_theory,r2_theory_generator,vx_mean,vx_se,vx_theory,vy_mean,vy_se,"
    "vy_theory,v2_mean,v2_se,v2_theory";

// Writes the parameters as '#' lines ahead of the CSV table. Seventeen significant digits bring
// back the same double when read again, and the seed is recorded even when it came from the clock,
// so the run can be repeated from the file.
void write_parameters(std::FILE* out, const EnsembleSpec& spec) {
    const ModelParameters& p = spec.parameters;
    std::fprintf(out,
                 "# mt: %.17g\n# mb: %.17g\n# ut: %.17g\n# vb: %.17g\n# angle_degrees: %.17g\n"
                 "# ax: %.17g\n# collisions: %ld\n# runs: %ld\n# seed: %u\n# draws: %s\n",
                 p.mt, p.mb, p.ut, p.vb, p.angle_degrees, p.ax, spec.collisions, spec.runs,
                 static_cast<unsigned>(spec.seed),
                 spec.draws == DrawSource::ProgramSeeds ? "program" : "independent");
}

// Prints the progress line in place; a line end once every run is done.
class ProgressLine {
public:
    explicit ProgressLine(long runs) : runs_(runs) {}
    // The carriage return makes each call overwrite the previous one. Since done only grows the
    // text never gets shorter, so no remains of the old line need clearing. The flush is needed
    // because no line end is written until the last call.
    void operator()(long done) {
        std::fprintf(stderr, "\rzepha ensemble: %ld of %ld runs (%.0f%%)", done, runs_,
                     100.0 * static_cast<double>(done) / static_cast<double>(runs_));
        if (done == runs_) {
            std::fputc('\n', stderr);
        }
        std::fflush(stderr);
    }

private:
    long runs_;
};

}  // namespace

// Reads the arguments from left to right and stops at the first mistake. Rules that involve more
// than one option wait until after the loop, so the options may come in any order. A repeated
// option replaces its earlier value.
ParsedCommand parse_ensemble_command(std::span<const std::string_view> arguments,
                                     std::uint16_t clock_seed) {
    ParsedCommand result;
    // A reference into result, so whatever the loop stores is already in place when result is
    // returned.
    CommandOptions& options = result.options;
    options.spec.seed = clock_seed;
    bool seen[std::size(kNames)] = {};
    bool help = false;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        // Only a word in option position gets here. A value given as a separate word is consumed
        // with its option further down, so "--vb -5" does not trip this test.
        if (!argument.starts_with("--")) {
            return failure("unexpected argument '" + std::string(argument) + "'");
        }
        std::string_view name = argument;
        std::optional<std::string_view> value;
        // Splits at the first equals sign only: "--csv=a=b.csv" gives the name "--csv" and the
        // value "a=b.csv". "--csv=" gives a value that is present but empty, which is different
        // from no value at all.
        if (std::size_t equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        // Names must match in full; an abbreviation such as "--coll" is unknown.
        const NameInfo* info = nullptr;
        for (const NameInfo& candidate : kNames) {
            if (candidate.name == name) {
                info = &candidate;
            }
        }
        if (info == nullptr) {
            return failure("unknown option '" + std::string(name) + "'");
        }
        // The pointer difference is the row's index in kNames, the same index the check for
        // missing options uses later.
        seen[info - kNames] = true;
        if (info->option == Name::Help) {
            if (value) {
                return failure("option '--help' takes no value");
            }
            // Help does not end the loop, so a mistake in a later argument is still refused. It
            // does spare the user the required options, because it is acted on before they are
            // checked.
            help = true;
            continue;
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                return failure("option '" + std::string(name) + "' needs a value");
            }
            // The next word is taken whatever it looks like, which is what lets "--push -0.5"
            // work. With "--mt --mb" the word "--mb" becomes the value and is refused as not being
            // a number. Advancing i keeps the loop from reading it again as an option.
            value = arguments[++i];
        }
        // Captures the name and value of this turn of the loop by reference, so it must be called
        // within the same turn and only once value is set.
        auto bad_value = [&](std::string_view expected) {
            return failure("bad value '" + std::string(*value) + "' for " + std::string(name) +
                           " (" + std::string(expected) + ")");
        };
        ModelParameters& p = options.spec.parameters;
        // The options with a real value only point this at their field. The parsing and its
        // message then stand once, after the switch, and a null pointer means the case has already
        // stored its value.
        double* real = nullptr;
        switch (info->option) {
            case Name::Mt:
                real = &p.mt;
                break;
            case Name::Mb:
                real = &p.mb;
                break;
            case Name::Ut:
                real = &p.ut;
                break;
            case Name::Vb:
                real = &p.vb;
                break;
            case Name::Angle:
                real = &p.angle_degrees;
                break;
            case Name::Push:
                real = &p.ax;
                break;
            case Name::Collisions: {
                auto number = parse_whole(*value, 1, kMostCollisions);
                if (!number) {
                    return bad_value("a whole number from 1 to 10000000");
                }
                options.spec.collisions = *number;
                break;
            }
            case Name::Runs: {
                // At least two runs are needed, since a standard error cannot be estimated from
                // one. The upper bound is the one for independent draws.
                auto number = parse_whole(*value, 2, kMostRuns);
                if (!number) {
                    return bad_value("a whole number from 2 to 1000000000");
                }
                options.spec.runs = *number;
                break;
            }
            case Name::Seed: {
                auto number = parse_whole(*value, 0, 65535);
                if (!number) {
                    return bad_value("a whole number from 0 to 65535");
                }
                // The range just checked is exactly that of 16 bits, so the cast loses nothing.
                options.spec.seed = static_cast<std::uint16_t>(*number);
                break;
            }
            case Name::Draws:
                if (*value == "program") {
                    options.spec.draws = DrawSource::ProgramSeeds;
                } else if (*value == "independent") {
                    options.spec.draws = DrawSource::Independent;
                } else {
                    return bad_value("'program' or 'independent'");
                }
                break;
            case Name::Threads: {
                auto number = parse_whole(*value, 1, kMostThreads);
                if (!number) {
                    return bad_value("a whole number from 1 to 1024");
                }
                // Without this option threads keeps its default, and run_ensemble_command reads a
                // 0 there as one thread for every core.
                options.threads = static_cast<unsigned>(*number);
                break;
            }
            case Name::Csv:
            case Name::Plot:
                if (value->empty()) {
                    return bad_value("a file name");
                }
                (info->option == Name::Csv ? options.csv : options.plot) = std::string(*value);
                break;
            // Cannot be reached, as help is dealt with before the switch; the case keeps every
            // enumerator listed.
            case Name::Help:
                break;
        }
        if (real != nullptr) {
            auto number = parse_real(*value);
            if (!number) {
                return bad_value("a finite real number");
            }
            *real = *number;
        }
    }
    // Comes before the checks for required options and masses, so "zepha ensemble --help" works on
    // its own.
    if (help) {
        result.action = CommandAction::ShowHelp;
        return result;
    }
    for (std::size_t index = 0; index < std::size(kNames); ++index) {
        if (kNames[index].required && !seen[index]) {
            return failure("missing " + std::string(kNames[index].name));
        }
    }
    // Checked here and not at --runs, because --draws may follow it. Seeds are taken modulo 65536,
    // so with program seeds run 65536 would be run 0 again.
    if (options.spec.draws == DrawSource::ProgramSeeds && options.spec.runs > kMostProgramRuns) {
        return failure(
            "more than 65536 runs would repeat the program's runs (it has 65536 "
            "seeds); --draws independent takes more");
    }
    const ModelParameters& p = options.spec.parameters;
    // The total mass divides mt in the share z = mt/(mb+mt), so it must be positive and finite.
    // Two masses can each be finite and still add up to infinity, as 1e308 and 1e308 do.
    if (p.mt < 0 || p.mb < 0 || !(p.mt + p.mb > 0) || !std::isfinite(p.mt + p.mb)) {
        return failure("the masses --mt and --mb must be 0 or more, not both 0");
    }
    // The action is left at its default, which run_ensemble_command treats as the order to run.
    return result;
}

// The ranges and defaults are plain text here and must be kept in step with the constants and the
// parser by hand.
std::string ensemble_usage_text() {
    return "usage: zepha ensemble --mt M --mb M --ut U --vb V --angle DEG --push AX\n"
           "                      --collisions N --runs K [--seed S] [--draws "
           "program|independent]\n"
           "                      [--threads T] [--csv FILE] [--plot FILE.png]\n"
           "\n"
           "Runs the program's collision model K times, run k exactly as the program runs with\n"
           "--seed (S + k) mod 65536, and sets the averages after each collision beside the\n"
           "model's exact expectations (docs/theory.md).\n"
           "\n"
           "  --mt, --mb      masses of a trace molecule and of the large molecule\n"
           "  --ut            speed of the trace molecules\n"
           "  --vb, --angle   initial speed and direction (degrees from the X axis)\n"
           "  --push AX       velocity added along X at every collision\n"
           "  --collisions N  collisions per run (1 to 10000000)\n"
           "  --runs K        runs (2 to 65536, one per seed of the program; with --draws\n"
           "                  independent up to 1000000000)\n"
           "  --seed S        seed of the first run (0-65535; default: the clock, as the program)\n"
           "  --draws D       'program' (default): the program's runs, seeds S, S + 1, ...;\n"
           "                  'independent': the same draws made independently, the theory's\n"
           "                  assumption (runs for consecutive seeds are not quite independent)\n"
           "  --threads T     threads (default: every core); the result does not depend on it\n"
           "  --csv FILE      the table for every collision count, as CSV\n"
           "  --plot FILE     the R^2 curve with its theory and error band, as a PNG\n"
           "\n"
           "Exit status: 0 when done, 2 for bad arguments, an ensemble beyond the memory or time\n"
           "limits, or an output that cannot be written.\n";
}

// Settles the threads by memory first and then estimates the time with the threads that are left,
// because giving up threads to fit the memory makes the run slower. Exactly one of plan and error
// is filled in. Nothing large is allocated here; the sizes are only computed.
PlanCheck plan_ensemble(const EnsembleSpec& spec, unsigned threads, unsigned cores) {
    PlanCheck check;
    const auto collisions = static_cast<std::size_t>(spec.collisions);
    // Whatever does not grow with the threads: the totals, the references, the estimates and
    // two sets of expectations.
    const std::size_t shared =
        bytes_per_buffer(spec.collisions) +
        collisions * (kQuantities * sizeof(double) + kQuantities * sizeof(Estimate) +
                      2 * (sizeof(Expectation) + sizeof(std::complex<double>)));
    // Total memory for a given number of threads. The number of buffers comes from buffers_for,
    // and each buffer grows with the collisions but not with the runs.
    auto bytes_with = [&](unsigned count) {
        return shared +
               static_cast<std::size_t>(buffers_for(count)) * bytes_per_buffer(spec.collisions);
    };
    // Rounded up, so a last block that is only partly filled still counts as one.
    const long blocks = (spec.runs + kRunsPerBlock - 1) / kRunsPerBlock;
    // A block is the unit of work, so more threads than blocks would have nothing to do: 16
    // threads with 3 blocks become 3. The max turns a request for 0 threads into 1.
    unsigned usable = static_cast<unsigned>(std::min<long>(std::max(1u, threads), blocks));
    // One thread is the least an ensemble can use. If even that does not fit, only fewer
    // collisions help, which is why the message does not mention runs.
    if (bytes_with(1) > kMemoryLimitBytes) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "zepha ensemble: %ld collisions per run need about %.0f MB, more than the "
                      "%zu MB allowed; use fewer --collisions",
                      spec.collisions, static_cast<double>(bytes_with(1)) / 1e6,
                      kMemoryLimitBytes >> 20);
        check.error = text;
        return check;
    }
    // Fewer threads rather than more memory: the result is the same.
    bool held_by_memory = false;
    // Ends at one thread at the latest, since the test above has shown that one thread fits.
    while (bytes_with(usable) > kMemoryLimitBytes) {
        --usable;
        held_by_memory = true;
    }
    Plan plan;
    plan.threads = usable;
    plan.bytes = bytes_with(usable);
    const double runs = static_cast<double>(spec.runs);
    // Seconds on a single core. 32 runs of 1000000 collisions come to 32000000 x 200 ns = 6.4 s,
    // with the cost per run adding only about 3 microseconds; four cores would bring the estimate
    // to 1.6 s. The product is formed in doubles, so large counts cannot overflow.
    const double work =
        runs * static_cast<double>(spec.collisions) * EnsembleCosts::kSecondsPerCollision +
        runs * EnsembleCosts::kSecondsPerRun;
    // The estimate counts only threads that have a core to themselves, while plan.threads may
    // still be larger if the user asked for more.
    const unsigned sharing = std::min(usable, std::max(1u, cores));
    plan.estimated_seconds = work / sharing;
    if (plan.estimated_seconds > kTimeLimitSeconds) {
        char text[240];
        std::snprintf(
            text, sizeof text,
            "zepha ensemble: %ld runs of %ld collisions would take about %s on %u "
            "core%s%s, beyond the limit of one hour; use fewer --runs or --collisions",
            spec.runs, spec.collisions, duration_text(plan.estimated_seconds).c_str(), sharing,
            sharing == 1 ? "" : "s",
            held_by_memory && usable < cores ? " (as many threads as fit in memory)" : "");
        check.error = text;
        return check;
    }
    check.plan = plan;
    return check;
}

// The rows of the report: 1, 2 and 5 in each decade, and always the last count. For 30 collisions
// they are 1, 2, 5, 10, 20, 30; for 10 they are 1, 2, 5, 10, with no second 10.
std::vector<long> report_counts(long collisions) {
    std::vector<long> counts;
    for (long decade = 1; decade <= collisions; decade *= 10) {
        for (long step : {1L, 2L, 5L}) {
            if (decade * step <= collisions) {
                counts.push_back(decade * step);
            }
        }
        // Leaves before the next decade would pass collisions, so the multiplication by ten cannot
        // overflow even for a count near the largest long.
        if (decade > collisions / 10) {
            break;
        }
    }
    if (counts.empty() || counts.back() != collisions) {
        counts.push_back(collisions);
    }
    return counts;
}

// Compares the two theories at the last collision count and measures their gap in <R^2> against
// the statistical error of this ensemble, to tell whether the gap could be seen in the averages at
// all.
GeneratorBias generator_bias(const EnsembleResult& result, const Theory& uniform,
                             const Theory& generator) {
    GeneratorBias bias;
    const long n = result.collisions;
    bias.r2_difference = generator.at(n).r2 - uniform.at(n).r2;
    const double error = result.at(n, Quantity::R2).standard_error;
    const double size = std::abs(bias.r2_difference);
    // A zero standard error would divide by zero, so the gap is then given as infinitely many
    // errors.
    bias.standard_errors = error > 0 ? size / error : std::numeric_limits<double>::infinity();
    // The standard error falls as one over the square root of the runs. With 1000 runs, an error
    // of 0.2 and a gap of 0.1, the error must halve, which takes 1000 x 2 x 2 = 4000 runs. With no
    // gap no number of runs is enough, hence infinity.
    bias.runs_to_one_standard_error =
        size > 0 ? static_cast<double>(result.runs) * (error / size) * (error / size)
                 : std::numeric_limits<double>::infinity();
    return bias;
}

// Prints the readable summary: what was run, the limits the model tends to, a table at the counts
// of report_counts, and the generator's bias. The table is set against the uniform theory; the
// generator's theory enters only through generator_bias.
void write_report(std::FILE* out, const CommandOptions& options, const Plan& plan,
                  double elapsed_seconds, const EnsembleResult& result, const Theory& uniform,
                  const Theory& generator) {
    const EnsembleSpec& spec = options.spec;
    const ModelParameters& p = spec.parameters;
    std::fprintf(out, "zepha ensemble %s: %ld runs of %ld collisions on %u threads, %s\n",
                 ZEPHA_VERSION, spec.runs, spec.collisions, plan.threads,
                 duration_text(elapsed_seconds).c_str());
    if (spec.draws == DrawSource::ProgramSeeds) {
        std::fprintf(out, "seed %u: run k is the program's run with --seed (%u + k) mod 65536\n",
                     static_cast<unsigned>(spec.seed), static_cast<unsigned>(spec.seed));
    } else {
        std::fprintf(out,
                     "seed %u: independent draws of the program's values k/32767.1, not "
                     "the program's runs\n",
                     static_cast<unsigned>(spec.seed));
    }
    std::fprintf(out, "mt %g  mb %g  ut %g  vb %g  angle %g deg  push %g\n", p.mt, p.mb, p.ut, p.vb,
                 p.angle_degrees, p.ax);
    const std::complex<double> drift = uniform.drift_velocity();
    std::fprintf(out,
                 "z = mt/(mb+mt) = %.6g: the mean velocity relaxes by 1 - z = %.6g per "
                 "collision\n  towards (ax/z, 0) = (%.6g, %.6g)\n",
                 uniform.mass_share(), uniform.relaxation().real(), drift.real(), drift.imag());
    // The limit holds only without a push, and the division needs a large molecule with mass. For
    // mt 0.1, mb 100 and ut 10 it is 0.001 x 100 = 0.1.
    if (p.ax == 0 && p.mb > 0) {
        std::fprintf(out, "with no push the mean squared speed tends to (mt/mb) ut^2 = %.6g\n",
                     p.mt / p.mb * p.ut * p.ut);
    }
    // The widths here repeat those of the row format below; change both together or the columns
    // drift apart.
    std::fprintf(out, "\n%8s %12s %10s %12s %7s   %10s %10s   %10s %10s   %11s %10s %11s\n", "n",
                 "<R^2>", "+-", "theory", "dev/se", "<vx>", "theory", "<vy>", "theory", "<v^2>",
                 "+-", "theory");
    for (long n : report_counts(result.collisions)) {
        const Estimate& r2 = result.at(n, Quantity::R2);
        const Estimate& vx = result.at(n, Quantity::Vx);
        const Estimate& vy = result.at(n, Quantity::Vy);
        const Estimate& v2 = result.at(n, Quantity::V2);
        const Expectation& e = uniform.at(n);
        // The distance from theory in standard errors, with its sign: a mean of 10.3 against 10
        // with an error of 0.2 gives 1.50. When the error is 0 the column shows 0.00 instead of a
        // division by zero.
        const double deviation = r2.standard_error > 0 ? (r2.mean - e.r2) / r2.standard_error : 0.0;
        std::fprintf(out,
                     "%8ld %12.6g %10.3g %12.6g %7.2f   %10.4g %10.4g   %10.4g %10.4g   %11.6g "
                     "%10.3g %11.6g\n",
                     n, r2.mean, r2.standard_error, e.r2, deviation, vx.mean, e.vx, vy.mean, e.vy,
                     v2.mean, v2.standard_error, e.v2);
    }
    const GeneratorBias bias = generator_bias(result, uniform, generator);
    std::fprintf(out,
                 "\ngenerator bias at n = %ld: <R^2> for the program's draws k/32767.1 (never 1) "
                 "minus <R^2>\n  for uniform angles = %.3g, %.2g standard errors of this "
                 "ensemble",
                 result.collisions, bias.r2_difference, bias.standard_errors);
    // With program seeds there are no runs beyond 65536, so a larger number would be advice nobody
    // can follow. An infinite value, from a gap of 0, also takes this branch.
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

// Unlike the report, this writes a row for every collision count and in full precision. It is also
// the only output that gives the generator's theory at each count.
void write_csv(std::FILE* out, const EnsembleSpec& spec, const EnsembleResult& result,
               const Theory& uniform, const Theory& generator) {
    std::fprintf(out, "# zepha ensemble\n# version: %s\n", ZEPHA_VERSION);
    write_parameters(out, spec);
    std::fprintf(out,
                 "# theory: uniform angles; r2_theory_generator: the draws k/32767.1 as the "
                 "program makes them\n%s\n",
                 kCsvColumns);
    for (long n = 1; n <= result.collisions; ++n) {
        const Estimate& r2 = result.at(n, Quantity::R2);
        const Estimate& vx = result.at(n, Quantity::Vx);
        const Estimate& vy = result.at(n, Quantity::Vy);
        const Estimate& v2 = result.at(n, Quantity::V2);
        const Expectation& e = uniform.at(n);
        std::fprintf(out,
                     "%ld,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,"
                     "%.17g,%.17g\n",
                     n, r2.mean, r2.standard_error, e.r2, generator.at(n).r2, vx.mean,
                     vx.standard_error, e.vx, vy.mean, vy.standard_error, e.vy, v2.mean,
                     v2.standard_error, e.v2);
    }
}

// Refusals go from cheap to costly: arguments, then plan, then output paths, and only then the
// work. Once the work has started a failure no longer returns early but is noted in status, so the
// other results still come out.
int run_ensemble_command(std::span<const std::string_view> arguments) {
    // The low 16 bits of the clock, the range of seeds the generator has. Used only when --seed is
    // not given.
    const auto clock_seed = static_cast<std::uint16_t>(std::time(nullptr) & 0xFFFF);
    ParsedCommand command = parse_ensemble_command(arguments, clock_seed);
    if (command.action == CommandAction::ShowHelp) {
        std::fputs(ensemble_usage_text().c_str(), stdout);
        return kStatusDone;
    }
    if (command.action == CommandAction::Fail) {
        std::fprintf(stderr, "%s\n", command.error.c_str());
        return kStatusRefused;
    }
    const CommandOptions& options = command.options;
    // hardware_concurrency may return 0 when the number of cores is unknown, and plan_ensemble
    // expects at least 1.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    PlanCheck check =
        plan_ensemble(options.spec, options.threads != 0 ? options.threads : cores, cores);
    if (!check.plan) {
        std::fprintf(stderr, "%s\n", check.error.c_str());
        return kStatusRefused;
    }
    const Plan plan = *check.plan;

    // Two outputs on one file would leave neither whole.
    if (options.csv && options.plot && hosts::same_file(*options.csv, *options.plot)) {
        std::fprintf(stderr, "zepha ensemble: --csv %s and --plot %s are the same file\n",
                     options.csv->c_str(), options.plot->c_str());
        return kStatusRefused;
    }
    // Each output goes to a temporary beside it, made before the work so that a wrong path
    // costs nothing, and replaces the file only once complete: a run that fails or is
    // interrupted leaves what an earlier run wrote. A signal takes the temporaries with it.
    hosts::remove_temporaries_on_signals();
    std::optional<hosts::ReplacingFile> csv;
    std::optional<hosts::ReplacingFile> plot;
    // The pairs hold pointers, so emplace fills the optionals declared above and not copies. *path
    // is the optional file name and **path the name itself; an output that was not asked for stays
    // empty and is skipped later.
    for (auto [path, file] : {std::pair{&options.csv, &csv}, std::pair{&options.plot, &plot}}) {
        if (*path) {
            file->emplace(**path);
            if (!(*file)->ready()) {
                std::fprintf(stderr, "zepha ensemble: cannot write %s\n", (*file)->error().c_str());
                return kStatusRefused;
            }
        }
    }

    int status = kStatusDone;
    // Reports and records the failure without returning, so a CSV that cannot be written does not
    // cost the user the plot.
    auto failed = [&](const std::string& error) {
        std::fprintf(stderr, "zepha ensemble: cannot write %s\n", error.c_str());
        status = kStatusRefused;
    };
    try {
        // Both theories have the same parameters and length and differ only in the angles. The
        // uniform one serves the run, the report and the plot; the generator's one is used for the
        // bias and one CSV column.
        const Theory uniform(options.spec.parameters, uniform_angles(), options.spec.collisions);
        const Theory generator(options.spec.parameters, generator_angles(),
                               options.spec.collisions);
        ProgressLine progress(options.spec.runs);
        // A steady clock, so setting the system time during a long run cannot distort the result.
        // The time covers the runs only, not the two theories before them.
        const auto started = std::chrono::steady_clock::now();
        const EnsembleResult result =
            run_ensemble(options.spec, uniform, plan.threads, std::ref(progress));
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // The report comes before the files, so the figures are on standard output even if writing
        // a file then fails.
        write_report(stdout, options, plan, elapsed, result, uniform, generator);
        if (csv) {
            write_csv(csv->stream(), options.spec, result, uniform, generator);
            if (!csv->put_in_place()) {
                failed(csv->error());
            }
        }
        if (plot) {
            // The plot writer takes a path and not a stream, so the stream held on the temporary
            // is closed before the writer goes to the same file.
            if (!plot->close_stream()) {
                failed(plot->error());
            } else {
                // An empty string means success. Only then is the temporary moved over the target,
                // so a failed plot leaves an earlier picture untouched.
                std::string error =
                    write_ensemble_plot(plot->write_path(), options.spec, result, uniform);
                // The writer names the file it wrote; the user knows the target.
                if (error.starts_with(plot->write_path())) {
                    error.replace(0, plot->write_path().size(), plot->target());
                }
                if (!error.empty()) {
                    failed(error);
                } else if (!plot->put_in_place()) {
                    failed(plot->error());
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // The plan limits the estimated memory, but the system may still refuse an allocation.
        // Catching it here turns that into a message and a status.
        std::fprintf(stderr, "zepha ensemble: out of memory\n");
        status = kStatusRefused;
    }
    return status;
}

}  // namespace zepha::ensemble
