// The kept settings: a few "name=value" lines, read whole or not at all.
#include "native/settings.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "cli/file_names.h"
#include "cli/whole_number.h"
#include "native/output_files.h"
#include "zepha/languages.h"

namespace zepha::hosts {

namespace {

// Far more than the settings ever take: a larger file is not one of ours.
constexpr std::size_t kMostBytes = 64 * 1024;

// Exact words only: "Yes", "1" or a trailing space gives nothing, and parse_settings() then
// refuses the whole text.
std::optional<bool> yes_or_no(std::string_view value) {
    if (value == "yes") {
        return true;
    }
    if (value == "no") {
        return false;
    }
    return std::nullopt;
}

// "WIDTHxHEIGHT", each side from the smallest window to kMostWindowSide.
std::optional<WindowSize> window_size(std::string_view value) {
    const std::size_t by = value.find('x');
    if (by == std::string_view::npos) {
        return std::nullopt;
    }
    // For 800x600 the x is at 3, giving the sides 800 and 600. The width may not go below 640 nor
    // the height below 400, and the upper bound keeps both casts to int in range.
    const auto width = parse_whole_number(value.substr(0, by), 640, kMostWindowSide);
    const auto height = parse_whole_number(value.substr(by + 1), 400, kMostWindowSide);
    if (!width || !height) {
        return std::nullopt;
    }
    return WindowSize{static_cast<int>(*width), static_cast<int>(*height)};
}

std::string yes_no(bool value) {
    return value ? "yes" : "no";
}

}  // namespace

std::filesystem::path settings_path(const char* xdg_config_home, const char* home) {
    // A relative XDG_CONFIG_HOME is invalid and is passed over, as the XDG base directories
    // have it.
    if (xdg_config_home != nullptr && xdg_config_home[0] == '/') {
        return std::filesystem::path(xdg_config_home) / "zepha" / "settings";
    }
    // An empty HOME counts as none; joined to .config it would name a folder relative to wherever
    // the program was started.
    if (home != nullptr && home[0] != '\0') {
        return std::filesystem::path(home) / ".config" / "zepha" / "settings";
    }
    // An empty path, which read_settings() takes to mean that there is nothing to read.
    return {};
}

std::optional<Settings> parse_settings(std::string_view text, std::string& reason) {
    Settings settings;
    int number = 0;
    while (!text.empty()) {
        // Raised before blank and comment lines are passed over, so the number in a refusal is the
        // line an editor shows.
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Each turn takes one line off the front. A last line without a newline is still read, and
        // a newline at the end of the text does not make an extra empty line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        auto refuse = [&](const std::string& why) {
            reason = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            return refuse("not name=value");
        }
        const std::string_view name = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        // Checked before the name is looked at, so an unknown name with a control byte on its line
        // is refused too, not passed over. Comment lines have already gone by unchecked.
        if (control_byte_in(line)) {
            return refuse("a control byte");
        }
        if (name == "speed") {
            const auto speed = parse_whole_number(value, 0, std::numeric_limits<int>::max());
            if (!speed) {
                return refuse("speed is not a whole number, 0 or more");
            }
            settings.speed = static_cast<int>(*speed);
        } else if (name == "lang") {
            if (!has_language(value)) {
                return refuse("lang is no language of the program");
            }
            settings.language = std::string(value);
        } else if (name == "whole-pixels" || name == "fullscreen" || name == "maximised" ||
                   name == "theory") {
            // The choice below ends in maximised for a name it does not test, so a new yes/no name
            // needs its own arm there as well as a place in the condition above; otherwise it
            // would set maximised.
            const std::optional<bool> flag = yes_or_no(value);
            if (!flag) {
                return refuse(std::string(name) + " is neither yes nor no");
            }
            (name == "whole-pixels" ? settings.whole_pixels
             : name == "fullscreen" ? settings.fullscreen
             : name == "theory"     ? settings.theory
                                    : settings.maximised) = *flag;
        } else if (name == "window") {
            settings.window = window_size(value);
            if (!settings.window) {
                return refuse("window is not WIDTHxHEIGHT from 640x400 to " +
                              std::to_string(kMostWindowSide) + "x" +
                              std::to_string(kMostWindowSide));
            }
        }
        // Any other name is a later version's: passed over.
    }
    return settings;
}

// Names and values must be written the way parse_settings() reads them. An unset member gets no
// line and so stays unset when read back. Unknown names passed over in parsing are not held in
// Settings, so they do not appear here.
std::string settings_text(const Settings& settings) {
    std::string text = "# Zepha's window settings, written when the window closes\n";
    // Tests whether a speed was set, not its value: a speed of 0 is written as speed=0.
    if (settings.speed) {
        text += "speed=" + std::to_string(*settings.speed) + "\n";
    }
    if (settings.language) {
        text += "lang=" + *settings.language + "\n";
    }
    if (settings.whole_pixels) {
        text += "whole-pixels=" + yes_no(*settings.whole_pixels) + "\n";
    }
    if (settings.fullscreen) {
        text += "fullscreen=" + yes_no(*settings.fullscreen) + "\n";
    }
    if (settings.window) {
        text += "window=" + std::to_string(settings.window->width) + "x" +
                std::to_string(settings.window->height) + "\n";
    }
    if (settings.maximised) {
        text += "maximised=" + yes_no(*settings.maximised) + "\n";
    }
    if (settings.theory) {
        text += "theory=" + yes_no(*settings.theory) + "\n";
    }
    return text;
}

SettingsRead read_settings(const std::filesystem::path& path) {
    SettingsRead read;
    if (path.empty()) {
        return read;
    }
    const std::string shown = shown_plainly(path.string());
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // Tested before error, because looking up a missing file can set error as well, and a missing
    // file is no cause for complaint.
    if (status.type() == std::filesystem::file_type::not_found) {
        return read;  // never written yet
    }
    std::ifstream in(path, std::ios::binary);
    if (error || !std::filesystem::is_regular_file(status) || !in) {
        read.complaint = "zepha: settings " + shown + " ignored: " +
                         (error ? error.message() : std::string("not a readable file"));
        return read;
    }
    // One byte of room beyond the limit tells a full file from a larger one: 65536 bytes are
    // accepted, while 65537 read means too large, however big the file is.
    std::string text(kMostBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    // bad() and not fail(): reaching the end before the buffer is full, the usual case, sets
    // failbit as well as eofbit.
    if (in.bad()) {
        read.complaint = "zepha: settings " + shown + " ignored: cannot be read";
        return read;
    }
    if (text.size() > kMostBytes) {
        read.complaint = "zepha: settings " + shown + " ignored: larger than " +
                         std::to_string(kMostBytes) + " bytes";
        return read;
    }
    std::string reason;
    if (std::optional<Settings> settings = parse_settings(text, reason)) {
        read.settings = std::move(*settings);
    } else {
        read.complaint = "zepha: settings " + shown + " ignored: " + reason;
    }
    return read;
}

std::string write_settings(const std::filesystem::path& path, const Settings& settings) {
    const std::string shown = shown_plainly(path.string());
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        return "zepha: settings not kept: " + shown_plainly(path.parent_path().string()) + ": " +
               error.message();
    }
    ReplacingFile file(path.string());
    if (!file.ready()) {
        return "zepha: settings not kept: " + shown_plainly(file.error());
    }
    const std::string text = settings_text(settings);
    // The order matters: after a short write put_in_place() is not called, so the cut text does
    // not replace the old settings.
    if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size() ||
        !file.put_in_place()) {
        return "zepha: settings not kept: " + shown_plainly(file.error());
    }
    return "";
}

Options options_from(const Settings& settings) {
    Options options;
    // The default speed of Options stands when none was kept. Language and window are passed on
    // still optional, so unset can be told from set; the yes/no settings turn unset into false.
    options.speed = settings.speed.value_or(options.speed);
    options.language = settings.language;
    options.whole_pixels = settings.whole_pixels.value_or(false);
    options.fullscreen = settings.fullscreen.value_or(false);
    options.window = settings.window;
    options.maximised = settings.maximised.value_or(false);
    options.theory = settings.theory.value_or(false);
    return options;
}

}  // namespace zepha::hosts
