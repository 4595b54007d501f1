// The window host: the frame in an SDL2 window at a whole-number scale, the host's keyboard and
// mouse fed to the machine, the bell as a short tone, and a program that waits sleeping.
#pragma once

#include <filesystem>

#include "cli/command_line.h"
#include "shared/runner.h"

namespace zepha::hosts {

// The largest whole-number scale at which the 640 x 400 frame fits in a usable area of
// `width_px` x `height_px`; never less than 1.
int largest_fitting_scale(int width_px, int height_px);

// Opens the window (status 2 and one line on standard error when it cannot), replays
// `--script` when given (a malformed script: status 2 before the window opens), runs `entry`
// and returns its exit status. Closing the window, SIGINT, SIGTERM and SIGHUP, and an output
// whose pipe lost its reader (SIGPIPE), end the program with status 1.
//
// `settings_file`, when not empty, is where the window's state is kept as it ends
// (native/settings.h): the pace, whole pixels, full screen, the window's size and maximised
// state, and the language when `language_chosen` (by --lang or the settings; never the
// locale's, which is left to decide again).
struct KeptSettings {
    std::filesystem::path settings_file;
    bool language_chosen = false;
};
int run_in_window(const Options& options, ProgramEntry entry, const KeptSettings& kept = {});

}  // namespace zepha::hosts
