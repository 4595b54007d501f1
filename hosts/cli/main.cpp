// The zepha executable: the command line chooses the host, the program runs on it, and its end
// becomes the exit status; `zepha ensemble ...` runs the ensemble lab instead.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/ensemble_command.h"
#include "cli/locale_language.h"
#include "headless/headless_host.h"
#include "zepha/program.h"
#ifdef ZEPHA_HAVE_SDL
#include "native/settings.h"
#include "window/sdl_host.h"
#endif

namespace {

// What a command printed must have arrived: a full disk or a closed pipe on standard output is
// a failure of the command, not a success with nothing to show. `who` begins the message.
int with_standard_output_written(int status, const char* who) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && std::ferror(stdout) == 0) {
        return status;
    }
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", who,
                 errno != 0 ? std::strerror(errno) : "write error");
    return zepha::hosts::kStatusUsage;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zepha::hosts;
    // The ensemble lab is a command of its own: it runs the model without the program.
    if (argc > 1 && std::string_view(argv[1]) == "ensemble") {
        std::vector<std::string_view> arguments(argv + 2, argv + argc);
        return with_standard_output_written(zepha::ensemble::run_ensemble_command(arguments),
                                            "zepha ensemble");
    }
    CommandLine command_line = parse_command_line(argc, argv);
    switch (command_line.action) {
        case CommandLineAction::ShowHelp:
            std::fputs(usage_text().c_str(), stdout);
            return with_standard_output_written(0, "zepha");
        case CommandLineAction::ShowVersion:
            std::fputs(version_text().c_str(), stdout);
            return with_standard_output_written(0, "zepha");
        case CommandLineAction::Fail:
            std::fprintf(stderr, "%s\n", command_line.error.c_str());
            return kStatusUsage;
        case CommandLineAction::Run:
            break;
    }
    Options& options = command_line.options;
#ifdef ZEPHA_HAVE_SDL
    // The window starts as it was left, where the command line does not say otherwise: the
    // line is read again over the kept settings.
    KeptSettings kept;
    if (!options.headless && !options.no_settings) {
        kept.settings_file = settings_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
        if (!kept.settings_file.empty()) {
            const SettingsRead read = read_settings(kept.settings_file);
            if (!read.complaint.empty()) {
                std::fprintf(stderr, "%s\n", read.complaint.c_str());
            }
            command_line = parse_command_line(argc, argv, options_from(read.settings));
        }
    }
    kept.language_chosen = options.language.has_value();
#endif
    // Without --lang the start speaks the locale's language.
    if (!options.language) {
        options.language = locale_language(locale_variables_of_environment());
    }
    if (options.headless) {
        return run_headless(options, zepha::program_main);
    }
#ifdef ZEPHA_HAVE_SDL
    return run_in_window(options, zepha::program_main, kept);
#else
    std::fprintf(stderr, "zepha: this build has no window; use --headless --script FILE\n");
    return kStatusUsage;
#endif
}
