// The subcommand's arguments, checked whole: a refusal is one line, before any work is done.
#include "cli/ensemble_arguments.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "cli/ensemble_plan.h"
#include "cli/file_names.h"
#include "cli/options.h"
#include "cli/whole_number.h"
#include "zepha/languages.h"

namespace zepha::ensemble {

namespace {

// Turns the words after "ensemble" into a filled CommandOptions, a request for help, or a single
// refusal, carried both as a line of text and as facts a host can word for itself. The table
// kOptions drives hosts::read_options, which hands options to the `take` lambda; that checks a
// value and stores it in the result. A value whose range hangs on another option is kept as text
// and checked after the reading. Checks that join several options come last, when the required
// ones are known to be present. The usage text is built from the same limits as the checks.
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
    ChosenRun,
    Language,
    Help
};

// The options the command requires come first, so that a refusal names the first one missing.
constexpr hosts::OptionRule<Name> kOptions[] = {
    {"--mt", Name::Mt, true, true},
    {"--mb", Name::Mb, true, true},
    {"--ut", Name::Ut, true, true},
    {"--vb", Name::Vb, true, true},
    {"--angle", Name::Angle, true, true},
    {"--push", Name::Push, true, true},
    {"--collisions", Name::Collisions, true, true},
    {"--runs", Name::Runs, true, true},
    {"--seed", Name::Seed, true},
    {"--draws", Name::Draws, true},
    {"--threads", Name::Threads, true},
    {"--csv", Name::Csv, true},
    {"--plot", Name::Plot, true},
    {"--chosen-run", Name::ChosenRun, true},
    {"--lang", Name::Language, true},
    {"--help", Name::Help, false, false, "-h"},
};

// Starts from a fresh ParsedCommand, so a refusal carries default options and none of the values
// read so far. Callers that give no facts get Refusal::Other, which leaves the explanation to the
// error line.
ParsedCommand failure(std::string_view reason, RefusalFacts facts = refusal_about(Refusal::Other)) {
    ParsedCommand result;
    result.action = CommandAction::Fail;
    result.error = hosts::refusal_line("zepha ensemble", reason);
    result.refusal = std::move(facts);
    return result;
}

// Searches kOptions, so the facts of a refusal spell an option just as the table does.
std::string_view name_of(Name option) {
    for (const hosts::OptionRule<Name>& rule : kOptions) {
        if (rule.option == option) {
            return rule.name;
        }
    }
    // Each enumerator has a row in the table, so this is reached only if one is added without its
    // row.
    return {};
}

#if defined(__cpp_lib_to_chars)
// Reads the whole text as one double or gives nothing.
std::optional<double> parse_real(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops quietly at the first character it cannot use, so "1.5x" gives 1.5 and only
    // `stop != end` refuses it. It also reads "inf" and "nan" without an error, which is why
    // isfinite is asked as well.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}
#else
// The web page's C++ library has no from_chars for doubles: strtod, also correctly rounded,
// held to the same words. Only digits, one point, an exponent and signs where from_chars has
// them: no blanks, no leading '+', no hexadecimal, no "inf" or "nan".
std::optional<double> parse_real(std::string_view text) {
    // strtod alone would skip leading blanks and take "+1", "0x10" or "inf". The character set
    // shuts out all but the first plus sign, which is tested by itself because "1e+5" must still
    // pass.
    if (text.empty() || text.size() > 4096 || text.front() == '+' ||
        text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) {
        return std::nullopt;
    }
    // strtod reads up to a terminating zero, which a string_view does not promise, so it works on
    // a copy.
    const std::string copy(text);
    char* stop = nullptr;
    // strtod sets errno on a range error but does not clear it on success. A stale ERANGE would
    // make a plain "0" look like an underflow below.
    errno = 0;
    const double value = std::strtod(copy.c_str(), &stop);
    // A nonzero text too small for a double, such as "1e-400", comes back as 0 with ERANGE and is
    // refused, not silently taken as 0. Overflow needs no test here: it gives an infinity, which
    // isfinite catches.
    const bool underflow = errno == ERANGE && value == 0;
    // The character set lets through texts such as "1-2" or "1.2.3"; strtod stops partway in
    // these, so `stop` falls short of the end.
    if (stop != copy.c_str() + copy.size() || underflow || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}
#endif

// "ja, en": the codes --lang takes, the default first.
std::string language_list() {
    std::string list;
    for (std::string_view code : language_codes()) {
        list += (list.empty() ? "" : ", ") + std::string(code);
    }
    return list;
}

// Digits only, within [minimum, maximum].
std::optional<long> whole(std::string_view text, long minimum, long maximum) {
    // Both bounds are of type long, so a value found within them survives the cast unchanged.
    const auto value = hosts::parse_whole_number(text, minimum, maximum);
    return value ? std::optional<long>(static_cast<long>(*value)) : std::nullopt;
}

}  // namespace

// The order of the checks decides which refusal is given. Whatever the reading refuses comes
// first, then a bad --runs value, then help, then a missing option, then the limits that join
// options.
ParsedCommand parse_ensemble_command(std::span<const std::string_view> arguments,
                                     std::uint16_t clock_seed) {
    ParsedCommand result;
    CommandOptions& options = result.options;
    // Set before the reading, so that --seed, when given, simply overwrites it.
    options.spec.seed = clock_seed;
    bool help = false;
    // Shared with `take`, which replaces it just before refusing a number. Refusals that do not
    // touch it, such as one for --draws or --lang, go out as Other.
    RefusalFacts refused = refusal_about(Refusal::Other);
    // Empty means the option was not given, which is not the same as an option given with an empty
    // value.
    std::optional<std::string> runs_text;
    std::optional<std::string> chosen_text;

    // Returns nothing when the value is accepted, otherwise words for what the option takes. The
    // cases dereference `value` without a test, so they rely on the reader supplying one for each
    // table row marked as taking a value; --help is the one row that is not.
    auto take = [&](Name option,
                    std::optional<std::string_view> value) -> std::optional<std::string> {
        ModelParameters& p = options.spec.parameters;
        // A bounded whole number, or what it takes.
        auto whole_between = [&](long minimum, long maximum) -> std::optional<long> {
            auto number = whole(*value, minimum, maximum);
            // The facts are filled in here and the caller returns the matching words, so both must
            // use the same bounds.
            if (!number) {
                refused = refusal_about(Refusal::NotAWholeNumber, std::string(name_of(option)));
                refused.value = std::string(*value);
                refused.minimum = minimum;
                refused.maximum = maximum;
            }
            return number;
        };
        // The options for real numbers only choose a destination in the switch and share one parse
        // after it. It stays null for options the switch deals with itself.
        double* real = nullptr;
        switch (option) {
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
                real = &p.ai;
                break;
            case Name::Push:
                real = &p.ax;
                break;
            case Name::Collisions: {
                auto number = whole_between(1, kMostCollisions);
                if (!number) {
                    return hosts::whole_number_between(1, kMostCollisions);
                }
                options.spec.collisions = *number;
                break;
            }
            case Name::Runs:
                // Its range depends on --draws, which may come after it: checked once all
                // are read.
                runs_text = std::string(*value);
                break;
            case Name::Seed: {
                auto number = whole_between(0, hosts::kMostSeed);
                if (!number) {
                    return hosts::whole_number_between(0, hosts::kMostSeed);
                }
                // The cast to 16 bits comes after the range check, so a seed beyond kMostSeed is
                // refused and not wrapped.
                options.spec.seed = static_cast<std::uint16_t>(*number);
                break;
            }
            case Name::Draws:
                if (*value == "program") {
                    options.spec.draws = DrawSource::ProgramSeeds;
                } else if (*value == "independent") {
                    options.spec.draws = DrawSource::Independent;
                } else {
                    return "'program' or 'independent'";
                }
                break;
            case Name::Threads: {
                // 0 is refused although CommandOptions uses it for every core: that choice is made
                // by leaving --threads out.
                auto number = whole(*value, 1, kMostThreads);
                if (!number) {
                    return hosts::whole_number_between(1, kMostThreads);
                }
                options.threads = static_cast<unsigned>(*number);
                break;
            }
            case Name::Csv:
            case Name::Plot:
                // --csv and --plot share these checks, and the option then picks the field. An
                // unset field means no name was given, so a set one must hold a real name.
                if (value->empty()) {
                    return "a file name";
                }
                if (hosts::control_byte_in(*value)) {
                    return hosts::kOutputFileName;
                }
                (option == Name::Csv ? options.csv : options.plot) = std::string(*value);
                break;
            case Name::ChosenRun:
                // Its range depends on --runs: checked once all are read.
                chosen_text = std::string(*value);
                break;
            case Name::Language:
                if (!has_language(*value)) {
                    return "one of " + language_list();
                }
                options.language = std::string(*value);
                break;
            case Name::Help:
                // Only noted here; it is acted on after the reading and the --runs value have
                // passed, so a refusal in either comes before the help.
                help = true;
                break;
        }
        if (real != nullptr) {
            auto number = parse_real(*value);
            // For `--ut fast` the facts are NotAReal, "--ut" and "fast", and the parameter keeps
            // its earlier value.
            if (!number) {
                refused = refusal_about(Refusal::NotAReal, std::string(name_of(option)));
                refused.value = std::string(*value);
                return "a finite real number";
            }
            *real = *number;
        }
        return std::nullopt;
    };
    const hosts::OptionsRead read = hosts::read_options<Name>(arguments, kOptions, take);
    // `refused` still says Other unless `take` refused a number, so it fits refusals that came
    // from the reader itself too.
    if (read.refusal) {
        return failure(*read.refusal, refused);
    }
    if (runs_text) {
        // A value that is no whole number of runs at all is told the range of the draws chosen.
        const long most =
            options.spec.draws == DrawSource::ProgramSeeds ? kMostProgramRuns : kMostRuns;
        // Tested against the wider limit even for the program's draws. There, kMostProgramRuns + 1
        // passes here and gets its own refusal below, which points to --draws independent, while
        // "ten" or 1 is refused here with `most` as the upper end.
        const std::optional<long> runs = whole(*runs_text, kFewestRuns, kMostRuns);
        if (!runs) {
            RefusalFacts facts = refusal_about(Refusal::NotAWholeNumber, "--runs");
            facts.value = *runs_text;
            facts.minimum = kFewestRuns;
            facts.maximum = most;
            return failure(hosts::bad_value(*runs_text, "--runs",
                                            hosts::whole_number_between(kFewestRuns, most)),
                           facts);
        }
        options.spec.runs = *runs;
    }
    // Comes before the check for missing options, or `--help` alone would be refused for want of
    // --mt.
    if (help) {
        result.action = CommandAction::ShowHelp;
        return result;
    }
    // Past this point the eight required options have all been read, so the checks below work on
    // given values and not on defaults.
    if (const std::optional<std::string> missing =
            hosts::first_missing<Name>(kOptions, read.given)) {
        return failure(*missing);
    }
    // Exactly kMostProgramRuns is still allowed, as it uses each seed once.
    if (options.spec.draws == DrawSource::ProgramSeeds && options.spec.runs > kMostProgramRuns) {
        const std::string seeds = std::to_string(kMostProgramRuns);
        RefusalFacts facts = refusal_about(Refusal::TooManyProgramRuns, "--runs");
        facts.maximum = kMostProgramRuns;
        return failure("more than " + seeds + " runs would repeat the program's runs (it has " +
                           seeds + " seeds); --draws independent takes more",
                       facts);
    }
    const ModelParameters& p = options.spec.parameters;
    // One mass may be 0: 0 and 1 pass. With negatives already refused, the sum fails to be above 0
    // only when both are 0.
    if (p.mt < 0 || p.mb < 0 || !(p.mt + p.mb > 0)) {
        return failure("the masses --mt and --mb must be 0 or more, not both 0",
                       refusal_about(Refusal::NoMass));
    }
    // Each is finite, but the model divides by their sum.
    if (!std::isfinite(p.mt + p.mb)) {
        // For example, 1e308 and 1e308 each pass as finite, but 2e308 is beyond the largest
        // double, about 1.8e308, and becomes infinite.
        return failure("the sum of the masses --mt and --mb is too large",
                       refusal_about(Refusal::MassesTooLarge));
    }
    // The field starts as run 0, not empty, so "none" has to clear it. Without the option it stays
    // 0, which is a valid run because there are at least two.
    if (chosen_text && *chosen_text == "none") {
        options.chosen_run.reset();
    } else if (chosen_text) {
        // Runs count from 0, so with --runs 100 the last one is 99. This needs spec.runs to be
        // final, hence its place after the checks on --runs.
        const long last = options.spec.runs - 1;
        const std::optional<long> chosen = whole(*chosen_text, 0, last);
        if (!chosen) {
            RefusalFacts facts = refusal_about(Refusal::NotAWholeNumber, "--chosen-run");
            facts.value = *chosen_text;
            facts.minimum = 0;
            facts.maximum = last;
            return failure(hosts::bad_value(*chosen_text, "--chosen-run",
                                            hosts::whole_number_between(0, last) + " or 'none'"),
                           facts);
        }
        options.chosen_run = *chosen;
    }
    // The action is still Run and the refusal None, as ParsedCommand starts them.
    return result;
}

std::string ensemble_usage_text() {
    const std::string seeds = std::to_string(kMostProgramRuns);
    // The collisions one thread fits, to the nearest ten thousand below.
    const std::string in_memory = std::to_string(most_collisions_in_memory() / 10000 * 10000);
    // Neighbouring literals join before any `+`, and each `+` needs a std::string on one side, so
    // keep a number or a named string between two literals when changing the text. The shift by 30
    // turns bytes into whole units of 2^30 and drops any fraction.
    return "usage: zepha ensemble --mt M --mb M --ut U --vb V --angle DEG --push AX\n"
           "                      --collisions N --runs K [--seed S] [--draws "
           "program|independent]\n"
           "                      [--threads T] [--csv FILE] [--plot FILE.png]\n"
           "                      [--chosen-run K|none] [--lang CODE]\n"
           "       zepha ensemble -h|--help\n"
           "\n"
           "Runs the program's collision model K times, run k exactly as the program runs with\n"
           "--seed (S + k) mod " +
           seeds +
           ", and sets the averages after each collision beside the\n"
           "model's exact expectations (docs/theory.md).\n"
           "\n"
           "  --mt, --mb      masses of a small molecule and of the Brownian particle\n"
           "  --ut            speed of the small molecules\n"
           "  --vb, --angle   the Brownian particle's initial speed and direction (degrees from\n"
           "                  the X axis, clockwise on the screen)\n"
           "  --push AX       X velocity added per collision (ax)\n"
           "  --collisions N  collisions per run (1 to " +
           std::to_string(kMostCollisions) +
           "; the ensemble must also fit in\n"
           "                  " +
           std::to_string(kMemoryLimitBytes >> 30) + " GB, which one thread does up to about " +
           in_memory +
           ", more threads\n"
           "                  less: a refusal says how much an ensemble needs)\n"
           "  --runs K        runs (" +
           std::to_string(kFewestRuns) + " to " + seeds +
           ", one per seed of the program; with --draws\n"
           "                  independent up to " +
           std::to_string(kMostRuns) +
           ")\n"
           "  --seed S        seed of the first run (0-" +
           std::to_string(hosts::kMostSeed) +
           "; default: the clock, as the program)\n"
           "  --draws D       'program' (default): the program's runs, seeds S, S + 1, ...;\n"
           "                  'independent': the same draws made independently, the theory's\n"
           "                  assumption (runs for consecutive seeds are not quite independent)\n"
           "  --threads T     threads (default: every core); the result does not depend on it\n"
           "  --csv FILE      the table for every collision count, as CSV\n"
           "  --plot FILE     the R^2 curve with its theory and error band, and the band of\n"
           "                  the middle 90 % of the runs' R^2, as a PNG\n"
           "  --chosen-run C  the run the plot draws over the mean, 0 to K - 1 (default 0, the\n"
           "                  program's run with seed S); 'none' draws none\n"
           "  --lang CODE     the plot's language: " +
           language_list() +
           " (default: the locale's, as the\n"
           "                  program's)\n"
           "\n"
           "Exit status: 0 when done, 2 for bad arguments, an ensemble beyond the memory or time\n"
           "limits, or an output that cannot be written.\n";
}

}  // namespace zepha::ensemble
