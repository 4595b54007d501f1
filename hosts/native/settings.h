// What the window keeps between starts: the pace, the language, whole pixels, full screen, the
// window's size and maximised state, and whether the expectation of R is shown (F3), in
// $XDG_CONFIG_HOME/zepha/settings (~/.config without it). Read at the window's start, where the
// command line does not say otherwise; written whole at its end. The headless host never reads or
// writes them: a script's run depends on its command line alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"

namespace zepha::hosts {

// The smallest and largest window the settings take, in window pixels.
inline constexpr int kMostWindowSide = 16384;

struct Settings {
    std::optional<int> speed;  // collisions per second, 0 for as fast as possible
    std::optional<std::string> language;
    std::optional<bool> whole_pixels;
    std::optional<bool> fullscreen;
    std::optional<WindowSize> window;  // the window's size when neither maximised nor full
    std::optional<bool> maximised;
    std::optional<bool> theory;  // the expectation of R over the plots (F3, --theory)
    bool operator==(const Settings&) const = default;
};

// The settings file: $XDG_CONFIG_HOME/zepha/settings when that is an absolute path, otherwise
// $HOME/.config/zepha/settings; empty without either.
std::filesystem::path settings_path(const char* xdg_config_home, const char* home);

// Reads `text`: one "name=value" a line; '#' starts a comment line; blank lines and names this
// version does not know are passed over. Nothing, with `reason` saying what is wrong ("line 3:
// ..."), when a line is not of that form or a value is out of its range.
std::optional<Settings> parse_settings(std::string_view text, std::string& reason);

// The file's text for `settings`, each setting given on its line.
std::string settings_text(const Settings& settings);

struct SettingsRead {
    Settings settings;      // empty when the file is missing or damaged
    std::string complaint;  // "zepha: ..." in one line when it is damaged or unreadable
};
SettingsRead read_settings(const std::filesystem::path& path);

// Writes the file whole, making its folder: a temporary beside it renamed onto it, so that a
// failure leaves the old one. The reason it could not, in one line, or the empty string.
std::string write_settings(const std::filesystem::path& path, const Settings& settings);

// `options` as the settings make them: what the kept settings say, for the command line to
// read over.
Options options_from(const Settings& settings);

}  // namespace zepha::hosts
