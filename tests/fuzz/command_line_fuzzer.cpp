// The program's command line: any arguments are either refused in one line of plain text that
// names the command and its help, or read into options within their ranges, whose files to
// write hold no control byte; the options read, given again as a command line of their own, read
// back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/options.h"
#include "fuzz_support.h"
#include "zepha/languages.h"

namespace {

using namespace zepha::hosts;
using zepha::fuzz::arguments_of;
using zepha::fuzz::has_control_byte;

// The options as arguments, each given once, values after '='.
std::vector<std::string> written_out(const Options& options) {
    std::vector<std::string> out;
    // An absent seed is a state of its own, so it is told by a missing argument and not by some
    // number. A seed of 0 is still written, as --seed=0.
    if (options.seed) {
        out.push_back("--seed=" + std::to_string(*options.seed));
    }
    // Written even at 0, the lowest speed the checks below let through, so the parser has to
    // accept each speed it hands out.
    out.push_back("--speed=" + std::to_string(options.speed));
    // Scale 0 is written as no argument at all; the reread has to arrive at 0 by itself for same()
    // to hold.
    if (options.scale != 0) {
        out.push_back("--scale=" + std::to_string(options.scale));
    }
    // A flag has no value, so one that is off can only be left out. Headless with the script "a"
    // at speed 0 becomes --speed=0 --headless --script=a.
    for (const auto& [given, name] :
         {std::pair{options.fullscreen, "--fullscreen"},
          std::pair{options.whole_pixels, "--whole-pixels"},
          std::pair{options.no_mouse, "--no-mouse"}, std::pair{options.headless, "--headless"},
          std::pair{options.no_settings, "--no-settings"}}) {
        if (given) {
            out.push_back(name);
        }
    }
    // The pairs hold pointers to the optionals, so *value asks whether the option was given and
    // **value is its text.
    for (const auto& [value, name] :
         {std::pair{&options.script, "--script"}, std::pair{&options.trace, "--trace"},
          std::pair{&options.record, "--record"}, std::pair{&options.language, "--lang"},
          std::pair{&options.shots, "--shots"}}) {
        if (*value) {
            out.push_back(std::string(name) + "=" + **value);
        }
    }
    return out;
}

// Compares field by field: a field added to Options goes unchecked until it is added here and in
// written_out. Two optionals are equal when both are empty or both hold equal values.
bool same(const Options& a, const Options& b) {
    return a.seed == b.seed && a.speed == b.speed && a.scale == b.scale &&
           a.fullscreen == b.fullscreen && a.whole_pixels == b.whole_pixels &&
           a.no_mouse == b.no_mouse && a.script == b.script && a.headless == b.headless &&
           a.trace == b.trace && a.record == b.record && a.language == b.language &&
           a.shots == b.shots && a.no_settings == b.no_settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> arguments =
        arguments_of(std::string_view(reinterpret_cast<const char*>(data), size));
    const CommandLine line = parse_command_line(arguments);

    switch (line.action) {
        case CommandLineAction::Fail: {
            const std::string_view error = line.error;
            // The prefix takes 7 bytes and the ending 21, so more than 28 in all means a reason of
            // at least one byte stands between them.
            ZEPHA_FUZZ_CHECK(error.starts_with("zepha: ") &&
                                 error.ends_with(" (try 'zepha --help')") && error.size() > 28,
                             "refusal '%s' is not 'zepha: REASON (try ...)'", line.error.c_str());
            ZEPHA_FUZZ_CHECK(!has_control_byte(error), "refusal of %zu bytes holds a control byte",
                             error.size());
            return 0;
        }
        case CommandLineAction::ShowHelp:
        case CommandLineAction::ShowVersion:
            ZEPHA_FUZZ_CHECK(line.error.empty(), "help or version with an error");
            return 0;
        case CommandLineAction::Run:
            break;
    }
    const Options& options = line.options;
    ZEPHA_FUZZ_CHECK(line.error.empty(), "a run with an error");
    ZEPHA_FUZZ_CHECK(!options.seed || *options.seed <= kMostSeed, "seed %d", *options.seed);
    ZEPHA_FUZZ_CHECK(options.speed >= 0, "speed %d", options.speed);
    // 0 passes because it is the value written_out leaves out.
    ZEPHA_FUZZ_CHECK(options.scale >= 0 && options.scale <= 64, "scale %d", options.scale);
    ZEPHA_FUZZ_CHECK(!options.headless || options.script, "headless without a script");
    ZEPHA_FUZZ_CHECK(!options.script || !options.script->empty(), "an empty script name");
    // An output that was not given passes; one that was given needs a name.
    for (const auto* output : {&options.trace, &options.record, &options.shots}) {
        ZEPHA_FUZZ_CHECK(!*output || (!(*output)->empty() && !has_control_byte(**output)),
                         "an output file of %zu bytes, empty or with a control byte",
                         *output ? (*output)->size() : 0);
    }
    ZEPHA_FUZZ_CHECK(!options.language || zepha::has_language(*options.language), "language '%s'",
                     options.language->c_str());

    const std::vector<std::string> again = written_out(options);
    // These views point into the strings of again, which has to stay alive and unchanged while
    // they are parsed.
    const std::vector<std::string_view> again_views(again.begin(), again.end());
    const CommandLine reread = parse_command_line(again_views);
    // Checked before the options are compared, so that a refusal is reported with its own error
    // and not as a changed option.
    ZEPHA_FUZZ_CHECK(reread.action == CommandLineAction::Run, "written out, refused: %s",
                     reread.error.c_str());
    ZEPHA_FUZZ_CHECK(same(reread.options, options), "written out, the options changed");
    return 0;
}
