// The program's options as a table read by common/options.h, which words every refusal.
#include "cli/command_line.h"

#include <limits>
#include <vector>

#include "cli/file_names.h"
#include "cli/form_answers.h"
#include "cli/options.h"
#include "cli/whole_number.h"
#include "zepha/languages.h"

namespace zepha::hosts {

namespace {

// Turns the command line into an Options value and an action, or into a refusal with its text.
// Each argument is matched against the table kOptions, and the option found goes to the lambda in
// parse_command_line, which checks the value and stores it. Rules that involve two options wait
// until the whole line has been read, so the order of the arguments does not matter to them. A new
// option needs a name here, a row in the table, a case in the lambda and its lines in usage_text.
enum class OptionName {
    Seed,
    Speed,
    Scale,
    Fullscreen,
    WholePixels,
    NoMouse,
    Shots,
    NoSettings,
    Script,
    Headless,
    Trace,
    Record,
    Language,
    Inputs,
    Go,
    Theory,
    Help,
    Version
};

// The third field tells whether the option takes a value. It must be true for each option whose
// case in parse_command_line reads *value, because those cases do not test whether a value is
// there.
constexpr OptionRule<OptionName> kOptions[] = {
    {"--seed", OptionName::Seed, true},
    {"--speed", OptionName::Speed, true},
    {"--scale", OptionName::Scale, true},
    {"--fullscreen", OptionName::Fullscreen, false},
    {"--whole-pixels", OptionName::WholePixels, false},
    {"--no-mouse", OptionName::NoMouse, false},
    {"--shots", OptionName::Shots, true},
    {"--no-settings", OptionName::NoSettings, false},
    {"--script", OptionName::Script, true},
    {"--headless", OptionName::Headless, false},
    {"--trace", OptionName::Trace, true},
    {"--record", OptionName::Record, true},
    {"--help", OptionName::Help, false, false, "-h"},
    {"--version", OptionName::Version, false, false, "-V"},
    {"--lang", OptionName::Language, true},
    {"--inputs", OptionName::Inputs, true},
    {"--go", OptionName::Go, false},
    {"--theory", OptionName::Theory, false},
};

constexpr long long kMostScale = 64;

// "ja, en": the codes --lang takes, the default first.
std::string language_list() {
    std::string list;
    for (std::string_view code : language_codes()) {
        // The separator goes before each code but the first, so the list has no trailing comma.
        list += (list.empty() ? "" : ", ") + std::string(code);
    }
    return list;
}

// Builds a fresh result, so the options read before the refusal are not handed back with it.
CommandLine failure(std::string_view reason) {
    CommandLine result;
    result.action = CommandLineAction::Fail;
    result.error = refusal_line("zepha", reason);
    return result;
}

}  // namespace

// The options begin as a copy of `start`, and the arguments overwrite only what they name;
// whatever they leave out keeps its value from `start`.
CommandLine parse_command_line(std::span<const std::string_view> arguments, const Options& start) {
    CommandLine result;
    result.options = start;
    // A reference into the result: what the lambda stores through it is what the caller receives.
    Options& options = result.options;
    bool help = false;
    bool version = false;

    // Returns nothing when the option was accepted, or else a phrase for what its value has to be,
    // such as "a folder name", from which the refusal is worded. The phrase is therefore no full
    // sentence.
    auto take = [&](OptionName option,
                    std::optional<std::string_view> value) -> std::optional<std::string> {
        switch (option) {
            case OptionName::Seed: {
                // The range is checked before the value is narrowed to 16 bits, so kMostSeed has
                // to stay within std::uint16_t or large seeds would be cut off silently.
                auto number = parse_whole_number(*value, 0, kMostSeed);
                if (!number) {
                    return whole_number_between(0, kMostSeed);
                }
                options.seed = static_cast<std::uint16_t>(*number);
                break;
            }
            case OptionName::Speed: {
                // The upper bound is the largest int, so the cast below loses nothing. Zero is
                // allowed, as it stands for no limit.
                auto number = parse_whole_number(*value, 0, std::numeric_limits<int>::max());
                if (!number) {
                    return "a whole number, 0 or more";
                }
                options.speed = static_cast<int>(*number);
                break;
            }
            case OptionName::Scale: {
                auto number = parse_whole_number(*value, 1, kMostScale);
                if (!number) {
                    return whole_number_between(1, kMostScale);
                }
                options.scale = static_cast<int>(*number);
                break;
            }
            case OptionName::Shots:
                // An argument can be there and still be an empty string, as with --shots "", so
                // having a value does not yet mean having a name.
                if (value->empty()) {
                    return "a folder name";
                }
                if (control_byte_in(*value)) {
                    return "a folder name without control bytes";
                }
                options.shots = std::string(*value);
                break;
            case OptionName::Script:
            case OptionName::Trace:
            case OptionName::Record:
                if (value->empty()) {
                    return "a file name";
                }
                // The script is read, while the trace and the record are written, so only these
                // two are held to the rule for output file names.
                if (option != OptionName::Script && control_byte_in(*value)) {
                    return kOutputFileName;
                }
                (option == OptionName::Script  ? options.script
                 : option == OptionName::Trace ? options.trace
                                               : options.record) = std::string(*value);
                break;
            case OptionName::Language:
                // The code is checked against the program's own languages, and the refusal lists
                // them from the same source, so a language added there needs no change here.
                if (!has_language(*value)) {
                    return "one of " + language_list();
                }
                options.language = std::string(*value);
                break;
            case OptionName::Inputs: {
                // The list is taken apart here, so a malformed one is refused along with the other
                // options before anything starts. Its refusal is passed on as worded by
                // read_form_answers.
                FormAnswers read = read_form_answers(*value);
                if (read.refusal) {
                    return *read.refusal;
                }
                options.answers = std::move(read.answers);
                break;
            }
            case OptionName::Go:
                options.go = true;
                break;
            case OptionName::Fullscreen:
                options.fullscreen = true;
                break;
            case OptionName::WholePixels:
                options.whole_pixels = true;
                break;
            case OptionName::Theory:
                options.theory = true;
                break;
            case OptionName::NoMouse:
                options.no_mouse = true;
                break;
            case OptionName::NoSettings:
                options.no_settings = true;
                break;
            case OptionName::Headless:
                options.headless = true;
                break;
            // Only noted for now, so that the arguments after it are still read and a mistake
            // among them is still refused.
            case OptionName::Help:
                help = true;
                break;
            case OptionName::Version:
                version = true;
                break;
        }
        // Each case that ends in break has accepted its option and arrives here.
        return std::nullopt;
    };
    // The first refusal ends the parsing. Options already stored are dropped, since failure starts
    // a new result.
    if (const OptionsRead read = read_options<OptionName>(arguments, kOptions, take);
        read.refusal) {
        return failure(*read.refusal);
    }

    // Asking for help or the version never fails over the other options: they are answered
    // once the whole line was found well formed.
    if (help) {
        // Help is tested first, so a line with both --help and --version shows the help. Both come
        // before the checks below: --headless --help shows the help although no script is named.
        result.action = CommandLineAction::ShowHelp;
        return result;
    }
    if (version) {
        result.action = CommandLineAction::ShowVersion;
        return result;
    }
    // The merged options are tested, not the arguments, so a script already present in `start`
    // meets the condition too.
    if (options.headless && !options.script) {
        return failure("--headless needs --script FILE");
    }
    // Pressing OK makes sense only once the form has been filled in, so --go alone is refused;
    // --go may stand before or after --inputs.
    if (options.go && options.answers.empty()) {
        return failure("--go needs --inputs LIST");
    }
    return result;
}

// Skips the program's own name in argv[0] and passes the rest on as views. They point into argv,
// which must stay valid during the call; file names, the folder and the language are copied into
// strings of their own.
CommandLine parse_command_line(int argc, const char* const* argv, const Options& start) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return parse_command_line(arguments, start);
}

// The text is one run of adjacent literals, broken by + only where a value is worked out at the
// call: the largest seed and the language codes. Those two follow the code by themselves, while
// everything else, the default pace and the keys included, has to be kept in step by hand.
std::string usage_text() {
    return "usage: zepha [--seed N] [--speed N] [--scale N] [--fullscreen] [--whole-pixels]\n"
           "             [--no-mouse] [--shots DIR] [--no-settings] [--script FILE]\n"
           "             [--headless] [--trace FILE] [--record FILE.csv] [--lang CODE]\n"
           "             [--inputs LIST [--go]] [--theory] [-h|--help] [-V|--version]\n"
           "       zepha ensemble --help\n"
           "\n"
           "Brownian motion simulator on an emulated 640 x 400 machine.\n"
           "\n"
           "  --seed N       seed the random generator with N (0-" +
           std::to_string(kMostSeed) +
           ") instead of the clock\n"
           "  --speed N      collisions per second during a run (default 60, 0 = no limit)\n"
           "  --scale N      window scale, a whole number (default: the largest that fits)\n"
           "  --fullscreen   start in full screen (F11 or Alt+Enter toggles)\n"
           "  --whole-pixels show the picture only at whole scales, never reduced smoothly\n"
           "                 to fill the window (F6 toggles)\n"
           "  --no-mouse     run as a machine without a mouse driver\n"
           "  --shots DIR    save F12's screenshots in DIR (default: the pictures folder,\n"
           "                 `xdg-user-dir PICTURES`, else ~/Pictures, else the current one)\n"
           "  --no-settings  start with the defaults and keep nothing: the window otherwise\n"
           "                 starts with the pace, language, whole pixels, full screen and\n"
           "                 window size it ended with ($XDG_CONFIG_HOME/zepha/settings)\n"
           "  --script FILE  replay the script FILE ('-' is standard input); in a window the\n"
           "                 user takes over when it is used up\n"
           "  --headless     no window: run the script and write its outputs (needs --script)\n"
           "  --trace FILE   write every byte sent to the text plane to FILE, raw\n"
           "  --record FILE  write one CSV row per collision of the run to FILE, as it goes\n"
           "  --lang CODE    the language of the program's texts: " +
           language_list() +
           "; without it the\n"
           "                 locale's (LC_ALL, LC_MESSAGES, LANG): ja for Japanese, C or POSIX,\n"
           "                 en for any other language\n"
           "  --inputs LIST  type the form's answers, comma-separated in the form's order (8 in\n"
           "                 mode 1, 7 in mode 2), each then Enter: 1,10,5,1,90,0,1,50\n"
           "  --go           after --inputs, press OK at the confirmation bar\n"
           "  --theory       draw the expectation sqrt(E[R^2]) for the run's parameters over\n"
           "                 the R page with the band of R's middle 90% over 4096 runs, and\n"
           "                 as a circle about the start on the plot page (F3 toggles); a\n"
           "                 script's shot shows it, page does not\n"
           "  -h, --help     show this text\n"
           "  -V, --version  show the version\n"
           "\n"
           "Keys of the program:\n"
           "  confirmation bar  Enter, Y or y: OK; N or n: retype; X or x: end (then Y and\n"
           "                    Enter ends, N and Enter retypes); or click a button\n"
           "  during a run      Space: the other page; D or d: the parameters until a key;\n"
           "                    hold the left mouse button: pause\n"
           "  end of the run    any key opens the closing menu\n"
           "  closing menu      Enter, G or g: the graph page; R or r: the R plot; X or x: exit;\n"
           "                    or click\n"
           "\n"
           "Keys of the window (the program never sees them):\n"
           "  F1                the help over the picture; F1 or Esc closes it\n"
           "  F11, Alt+Enter    full screen on/off\n"
           "  F6                whole pixels only on/off\n"
           "  F3                the expectation of R, its band and circle on/off (--theory)\n"
           "  F9                pause / resume the whole machine\n"
           "  F10               while paused: on to the next collision drawn\n"
           "  F7, F8            half / twice the pace (--speed)\n"
           "  F12               save the frame as shown, 640 x 400, as a PNG\n"
           "  Ctrl+Q            end, as closing the window does\n"
           "\n"
           "Exit status: 1 when the program ends, 2 for a bad command line or script or when\n"
           "the window or an output file cannot be opened, 3 when a headless script is used\n"
           "up while the program waits for input.\n";
}

std::string version_text() {
    // The literals are joined at compile time, so ZEPHA_VERSION must be defined as a quoted string
    // and not as a bare number.
    return "zepha " ZEPHA_VERSION "\n";
}

}  // namespace zepha::hosts
