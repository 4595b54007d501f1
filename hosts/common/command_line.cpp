// Parses the command line by hand: a dozen options do not need a library, and the messages stay
// ours, one line each.
#include "common/command_line.h"

#include <limits>
#include <vector>

#include "common/whole_number.h"
#include "zepha/languages.h"

namespace zepha::hosts {

namespace {

// Turns the program's arguments into a CommandLine that carries filled-in options, a request for
// help or the version, or a one-line error. The argc/argv overload wraps the arguments as views
// and passes them to the span overload, which looks up each name in a constant table and then
// converts the value in a switch. The first malformed argument ends the parse through the shared
// failure builder. Rules that involve several options are checked only after the loop, so the
// order of the arguments doesn't matter to them. Nothing is printed here: errors, usage and
// version text go back to the caller as strings.
enum class OptionName {
    Seed,
    Speed,
    Scale,
    Fullscreen,
    WholePixels,
    NoMouse,
    Script,
    Headless,
    Trace,
    Record,
    Language,
    Help,
    Version
};

// takes_value works both ways: when true a missing value is an error, when false a given one is.
struct OptionInfo {
    std::string_view name;
    OptionName option;
    bool takes_value;
};

// A new option needs a row here, an enumerator, a case in the parser's switch and a line in
// usage_text; a row without its case would be accepted and do nothing.
constexpr OptionInfo kOptions[] = {
    {"--seed", OptionName::Seed, true},
    {"--speed", OptionName::Speed, true},
    {"--scale", OptionName::Scale, true},
    {"--fullscreen", OptionName::Fullscreen, false},
    {"--whole-pixels", OptionName::WholePixels, false},
    {"--no-mouse", OptionName::NoMouse, false},
    {"--script", OptionName::Script, true},
    {"--headless", OptionName::Headless, false},
    {"--trace", OptionName::Trace, true},
    {"--record", OptionName::Record, true},
    {"--help", OptionName::Help, false},
    {"--version", OptionName::Version, false},
    {"--lang", OptionName::Language, true},
};

// Names match exactly, so an abbreviation such as "--see" finds nothing. The result points into
// the constant table and stays valid; null means the name is unknown.
const OptionInfo* find_option(std::string_view name) {
    for (const OptionInfo& info : kOptions) {
        if (info.name == name) {
            return &info;
        }
    }
    return nullptr;
}

// "ja, en": the codes --lang takes, the default first.
std::string language_list() {
    std::string list;
    for (std::string_view code : language_codes()) {
        // The separator goes in front of each code but the first, while the list is still empty.
        // The std::string around the code makes this a string concatenation, since the separator
        // is a plain character pointer.
        list += (list.empty() ? "" : ", ") + std::string(code);
    }
    return list;
}

// Starts from a fresh CommandLine, so options already parsed before the error are not handed back.
CommandLine failure(std::string reason) {
    CommandLine result;
    result.action = CommandLineAction::Fail;
    result.error = "zepha: " + std::move(reason) + " (try 'zepha --help')";
    return result;
}

}  // namespace

// Reads from left to right, and a repeated option overwrites its earlier value: "--seed 1 --seed
// 2" leaves 2. Text values are copied into the options, so the result doesn't depend on the
// argument views.
CommandLine parse_command_line(std::span<const std::string_view> arguments) {
    CommandLine result;
    Options& options = result.options;
    bool help = false;
    bool version = false;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        std::string_view name = argument;
        std::optional<std::string_view> value;
        if (argument.starts_with("--")) {
            // Only the first equals sign splits: "--script=a=b" gives the name "--script" and the
            // value "a=b".
            std::size_t equals = argument.find('=');
            if (equals != std::string_view::npos) {
                name = argument.substr(0, equals);
                value = argument.substr(equals + 1);
            }
        } else {
            return failure("unexpected argument '" + std::string(argument) + "'");
        }

        const OptionInfo* info = find_option(name);
        if (info == nullptr) {
            return failure("unknown option '" + std::string(name) + "'");
        }
        // Tests whether a value is present, not whether it has text, so "--headless=" is refused
        // too.
        if (!info->takes_value && value) {
            return failure("option '" + std::string(name) + "' takes no value");
        }
        if (info->takes_value && !value) {
            if (i + 1 >= arguments.size()) {
                return failure("option '" + std::string(name) + "' needs a value");
            }
            // Advancing i consumes the next argument, so the loop doesn't read it as an option. It
            // is taken whatever it looks like, which lets "--script -" name standard input.
            value = arguments[++i];
        }

        // Dereferences value, so it may be called only for options that take one; the checks above
        // guarantee it is set there.
        auto bad_value = [&](std::string_view expected) {
            return failure("bad value '" + std::string(*value) + "' for " + std::string(name) +
                           " (" + std::string(expected) + ")");
        };
        switch (info->option) {
            case OptionName::Seed: {
                auto number = parse_whole_number(*value, 0, 65535);
                if (!number) {
                    return bad_value("a whole number from 0 to 65535");
                }
                // The upper bound of 65535 is what keeps this narrowing from losing anything.
                options.seed = static_cast<std::uint16_t>(*number);
                break;
            }
            case OptionName::Speed: {
                auto number = parse_whole_number(*value, 0, std::numeric_limits<int>::max());
                if (!number) {
                    return bad_value("a whole number, 0 or more");
                }
                options.speed = static_cast<int>(*number);
                break;
            }
            case OptionName::Scale: {
                auto number = parse_whole_number(*value, 1, 64);
                if (!number) {
                    return bad_value("a whole number from 1 to 64");
                }
                options.scale = static_cast<int>(*number);
                break;
            }
            case OptionName::Script:
            case OptionName::Trace:
            case OptionName::Record:
                // "--trace=" passes the presence check above with an empty value, so it has to be
                // caught here. The conditional below then selects the member itself, and the
                // assignment writes straight into it.
                if (value->empty()) {
                    return bad_value("a file name");
                }
                (info->option == OptionName::Script  ? options.script
                 : info->option == OptionName::Trace ? options.trace
                                                     : options.record) = std::string(*value);
                break;
            case OptionName::Language:
                if (!has_language(*value)) {
                    return bad_value("one of " + language_list());
                }
                options.language = std::string(*value);
                break;
            case OptionName::Fullscreen:
                options.fullscreen = true;
                break;
            case OptionName::WholePixels:
                options.whole_pixels = true;
                break;
            case OptionName::NoMouse:
                options.no_mouse = true;
                break;
            case OptionName::Headless:
                options.headless = true;
                break;
            case OptionName::Help:
                help = true;
                break;
            case OptionName::Version:
                version = true;
                break;
        }
    }

    // Asking for help or the version never fails over the other options: they are answered
    // once the whole line was found well formed.
    if (help) {
        // Help is tested before version, so "--help --version" shows the help. Returning here also
        // skips the script check below, so "--headless --help" is accepted.
        result.action = CommandLineAction::ShowHelp;
        return result;
    }
    if (version) {
        result.action = CommandLineAction::ShowVersion;
        return result;
    }
    // Waits until the loop is done because --script may come after --headless.
    if (options.headless && !options.script) {
        return failure("--headless needs --script FILE");
    }
    return result;
}

CommandLine parse_command_line(int argc, const char* const* argv) {
    // Holds views into argv without copying the text; starting at 1 leaves out the program name.
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return parse_command_line(arguments);
}

std::string usage_text() {
    // The ranges quoted here are written by hand and must be kept in step with the parser's
    // checks; the language codes are filled in at each call.
    return "usage: zepha [--seed N] [--speed N] [--scale N] [--fullscreen] [--whole-pixels]\n"
           "             [--no-mouse] [--script FILE] [--headless] [--trace FILE]\n"
           "             [--record FILE.csv] [--lang CODE] [--help] [--version]\n"
           "       zepha ensemble --help\n"
           "\n"
           "Brownian motion simulator on an emulated 640 x 400 machine.\n"
           "\n"
           "  --seed N       seed the random generator with N (0-65535) instead of the clock\n"
           "  --speed N      collisions per second during a run (default 60, 0 = no limit)\n"
           "  --scale N      window scale, a whole number (default: the largest that fits)\n"
           "  --fullscreen   start in full screen (F11 or Alt+Enter toggles)\n"
           "  --whole-pixels show the picture only at whole scales, never reduced smoothly\n"
           "                 to fill the window (F6 toggles)\n"
           "  --no-mouse     run as a machine without a mouse driver\n"
           "  --script FILE  replay the script FILE ('-' is standard input); in a window the\n"
           "                 user takes over when it is used up\n"
           "  --headless     no window: run the script and write its outputs (needs --script)\n"
           "  --trace FILE   write every byte sent to the text plane to FILE, raw\n"
           "  --record FILE  write one CSV row per collision of the run to FILE, as it goes\n"
           "  --lang CODE    the language of the program's texts: " +
           language_list() +
           " (the first is the default)\n"
           "  --help         show this text\n"
           "  --version      show the version\n"
           "\n"
           "Exit status: 1 when the program ends, 2 for a bad command line or script or when\n"
           "the window or an output file cannot be opened, 3 when a headless script is used\n"
           "up while the program waits for input.\n";
}

std::string version_text() {
    // ZEPHA_VERSION has to be a macro that expands to a string literal, because adjacent literals
    // are joined at compile time.
    return "zepha " ZEPHA_VERSION "\n";
}

}  // namespace zepha::hosts
