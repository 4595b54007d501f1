// The program's command line: every option with its range, checked before anything starts, so
// that a mistake ends with one line of reason and status 2 and never half-runs the program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zepha::hosts {

// Exit statuses shared by every host. The program's own ends are always 1.
inline constexpr int kStatusProgramEnd = 1;
inline constexpr int kStatusUsage = 2;  // bad command line, bad script, host failure
inline constexpr int kStatusScriptUsedUp = 3;

// A window's size in window pixels.
struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

struct Options {
    std::optional<std::uint16_t> seed;  // what the program's clock read gives; the clock if empty
    int speed = 60;                     // collisions per second in a window; 0 = no pacing
    int scale = 0;                      // whole-number window scale; 0 = the largest that fits
    bool fullscreen = false;
    bool whole_pixels = false;  // the picture only ever at a whole scale (F6 toggles)
    bool no_mouse = false;
    bool theory = false;  // the expectation of R over the R page from the start (F3 toggles)
    std::optional<std::string> shots;  // the folder F12 saves into; the pictures folder if empty
    bool no_settings = false;  // neither read nor write the kept settings (native/settings.h)
    // From the kept settings only: the window as it was left, where --scale does not say.
    std::optional<WindowSize> window;
    bool maximised = false;
    std::optional<std::string> script;  // "-" is standard input
    bool headless = false;
    std::optional<std::string> trace;
    std::optional<std::string> record;  // one CSV row per collision of the run
    // A code of zepha::language_codes(); the default language when empty.
    std::optional<std::string> language;
    // The form's answers (`--inputs`, cli/form_answers.h), typed as keys, each then Enter, before
    // the script or the user; empty when not given. With `go`, Y follows them: OK at the
    // confirmation bar.
    std::vector<std::string> answers;
    bool go = false;
};

enum class CommandLineAction {
    Run,          // `options` holds what to run
    ShowHelp,     // print usage_text() on standard output, status 0
    ShowVersion,  // print version_text() on standard output, status 0
    Fail,         // print `error` on standard error, status 2
};

struct CommandLine {
    CommandLineAction action = CommandLineAction::Run;
    Options options;
    std::string error;  // one line, without its line end
};

// `arguments` excludes the program name. The options start as `start` says, the defaults or
// the kept settings, and the command line changes what it names.
CommandLine parse_command_line(std::span<const std::string_view> arguments,
                               const Options& start = {});
CommandLine parse_command_line(int argc, const char* const* argv, const Options& start = {});

std::string usage_text();
std::string version_text();

}  // namespace zepha::hosts
