// The subcommand's arguments, checked whole: a refusal is one line, before any work is done.
#include "ensemble/ensemble_arguments.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "common/whole_number.h"

namespace zepha::ensemble {

namespace {

// The switch in parse_ensemble_command lists these without a default, so a new option needs a row
// in kNames and a case there.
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

// A required row is checked only once the whole line has been read, so the options may come in any
// order.
struct NameInfo {
    std::string_view name;
    Name option;
    bool required;
};

// The position of a row counts: it is also the option's index in `seen`, and missing options are
// looked for from the top, so a line with no arguments is refused with "missing --mt".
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

// Wraps a bare reason into the one-line refusal. It starts from a fresh ParsedCommand, so no
// option read before the refusal reaches the caller.
ParsedCommand failure(std::string reason) {
    ParsedCommand result;
    result.action = CommandAction::Fail;
    result.error = "zepha ensemble: " + std::move(reason) + " (try 'zepha ensemble --help')";
    return result;
}

#if defined(__cpp_lib_to_chars)
std::optional<double> parse_real(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars reports success even when it stops early, so `stop` must have reached the end:
    // "1.5x" stops at the x and is refused. It also reads "inf" and "nan", which the isfinite test
    // turns away.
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
    // strtod itself would accept these forms, so the filter has to run before it. The length limit
    // bounds the copy made below.
    if (text.empty() || text.size() > 4096 || text.front() == '+' ||
        text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) {
        return std::nullopt;
    }
    // strtod reads up to a terminating null, which a string_view does not promise.
    const std::string copy(text);
    char* stop = nullptr;
    // strtod leaves errno alone when it succeeds, so an old ERANGE would make a plain "0" look
    // like an underflow.
    errno = 0;
    const double value = std::strtod(copy.c_str(), &stop);
    // A number too small for a double, such as 1e-400, comes back as 0 with ERANGE and is refused,
    // while a typed 0 passes. A tiny result other than 0 is kept even with ERANGE set. Overflow
    // gives an infinity, which the isfinite test below refuses.
    const bool underflow = errno == ERANGE && value == 0;
    if (stop != copy.c_str() + copy.size() || underflow || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}
#endif

// Digits only, within [minimum, maximum].
std::optional<long> whole(std::string_view text, long minimum, long maximum) {
    const auto value = hosts::parse_whole_number(text, minimum, maximum);
    // Both bounds are longs, so an accepted value fits a long even where long is narrower than
    // long long.
    return value ? std::optional<long>(static_cast<long>(*value)) : std::nullopt;
}

}  // namespace

// Reads the line in one pass and stores each value as it comes, so an option given twice keeps the
// later value, though both must be valid. The first refusal ends the reading. Rules that need more
// than one option wait until after the loop.
ParsedCommand parse_ensemble_command(std::span<const std::string_view> arguments,
                                     std::uint16_t clock_seed) {
    ParsedCommand result;
    CommandOptions& options = result.options;
    // Set before the loop, so that --seed overwrites it when given.
    options.spec.seed = clock_seed;
    bool seen[std::size(kNames)] = {};
    bool help = false;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (!argument.starts_with("--")) {
            return failure("unexpected argument '" + std::string(argument) + "'");
        }
        std::string_view name = argument;
        std::optional<std::string_view> value;
        // Only the first '=' splits, so "--csv=a=b.csv" names the file "a=b.csv". "--mt=" has a
        // value, the empty one, and does not take the next argument instead.
        if (std::size_t equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const NameInfo* info = nullptr;
        // Names must match whole: "--run" is unknown, not short for "--runs".
        for (const NameInfo& candidate : kNames) {
            if (candidate.name == name) {
                info = &candidate;
            }
        }
        if (info == nullptr) {
            return failure("unknown option '" + std::string(name) + "'");
        }
        // The distance from the start of the table is the row's index, the same one the check for
        // missing options uses.
        seen[info - kNames] = true;
        if (info->option == Name::Help) {
            if (value) {
                return failure("option '--help' takes no value");
            }
            // Only noted here: the rest of the line is still read, so a bad argument after --help
            // is refused rather than answered with the help.
            help = true;
            continue;
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                return failure("option '" + std::string(name) + "' needs a value");
            }
            // The next argument is taken whatever it looks like, and the loop then skips it. This
            // lets "--push -1.5" work, as the dash is never tested as an option.
            value = arguments[++i];
        }
        // Reads `value` through the optional, so it may be called only from here on, where a value
        // is certain to be present.
        auto bad_value = [&](std::string_view expected) {
            return failure("bad value '" + std::string(*value) + "' for " + std::string(name) +
                           " (" + std::string(expected) + ")");
        };
        ModelParameters& p = options.spec.parameters;
        // The six real-valued options only choose their target in the switch; it stays null for
        // the others, and the shared reading below is then skipped.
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
                real = &p.ai;
                break;
            case Name::Push:
                real = &p.ax;
                break;
            case Name::Collisions: {
                auto number = whole(*value, 1, kMostCollisions);
                if (!number) {
                    return bad_value("a whole number from 1 to 10000000");
                }
                options.spec.collisions = *number;
                break;
            }
            case Name::Runs: {
                // This is the widest range. The lower limit for the program's own seeds depends on
                // --draws, which may come later on the line, so it is checked after the loop.
                auto number = whole(*value, 2, kMostRuns);
                if (!number) {
                    return bad_value("a whole number from 2 to 1000000000");
                }
                options.spec.runs = *number;
                break;
            }
            case Name::Seed: {
                auto number = whole(*value, 0, 65535);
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
                auto number = whole(*value, 1, kMostThreads);
                if (!number) {
                    return bad_value("a whole number from 1 to 1024");
                }
                options.threads = static_cast<unsigned>(*number);
                break;
            }
            case Name::Csv:
            case Name::Plot:
                // Reached by "--csv=" or by an empty argument after the name. Whether the file can
                // be written is not tried here.
                if (value->empty()) {
                    return bad_value("a file name");
                }
                (info->option == Name::Csv ? options.csv : options.plot) = std::string(*value);
                break;
            // Never reached, since --help has already gone on to the next argument; it keeps the
            // switch complete over the enum.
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
    // Comes before the check for missing options, so that "--help" alone is enough.
    if (help) {
        result.action = CommandAction::ShowHelp;
        return result;
    }
    for (std::size_t index = 0; index < std::size(kNames); ++index) {
        if (kNames[index].required && !seen[index]) {
            return failure("missing " + std::string(kNames[index].name));
        }
    }
    // Run k uses seed (S + k) mod 65536, so run 65536 would have the seed of run 0 again and add
    // no new information to the averages.
    if (options.spec.draws == DrawSource::ProgramSeeds && options.spec.runs > kMostProgramRuns) {
        return failure(
            "more than 65536 runs would repeat the program's runs (it has 65536 "
            "seeds); --draws independent takes more");
    }
    const ModelParameters& p = options.spec.parameters;
    // Each mass is finite by now, but the sum may not be: 1e308 twice adds up to infinity and is
    // refused. One mass may be 0 as long as the other is not.
    if (p.mt < 0 || p.mb < 0 || !(p.mt + p.mb > 0) || !std::isfinite(p.mt + p.mb)) {
        return failure("the masses --mt and --mb must be 0 or more, not both 0");
    }
    return result;
}

// The limits here and in the bad_value messages are written out as text, so changing a constant
// such as kMostCollisions means changing both by hand.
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
           "  --collisions N  collisions per run (1 to 10000000; the ensemble must also fit in\n"
           "                  1 GB, which one thread does up to about 1890000, more threads\n"
           "                  less: a refusal says how much an ensemble needs)\n"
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

}  // namespace zepha::ensemble
