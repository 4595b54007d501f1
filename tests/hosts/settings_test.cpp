// The kept settings: where they live, the file read whole or ignored, written whole, and the
// command line read over them.
#include "native/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace zepha::hosts {
namespace {

namespace fs = std::filesystem;

// Follows settings from the struct to text, to a file and on into the command line's options.
// settings_path chooses the place, settings_text and parse_settings are checked as inverses, and
// read_settings and write_settings add the file around them. Refusals come back as text: a reason
// with its line from the parser, a single complaint line from the file functions. The helper here
// reads raw bytes, so a written file is compared with settings_text and not through the reader
// under test; a file that cannot be opened reads as empty.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SettingsPath, XdgConfigHomeThenHome) {
    // An empty or relative XDG folder counts as unset and HOME is used instead; an empty HOME
    // counts as unset too. With neither, the path is empty, which read_settings takes as nothing
    // kept.
    const struct {
        const char* xdg;
        const char* home;
        const char* path;
    } cases[] = {
        {"/x/config", "/home/u", "/x/config/zepha/settings"},
        {nullptr, "/home/u", "/home/u/.config/zepha/settings"},
        {"", "/home/u", "/home/u/.config/zepha/settings"},
        {"relative/config", "/home/u", "/home/u/.config/zepha/settings"},
        {"/x/config", nullptr, "/x/config/zepha/settings"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const auto& c : cases) {
        // A std::string must not be built from a null pointer, so unset values get a word of their
        // own.
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(settings_path(c.xdg, c.home), fs::path(c.path));
    }
}

TEST(Settings, EverySettingReadBack) {
    Settings settings;
    // Zero is a speed like any other and has to survive the trip, not be taken for a setting left
    // out.
    settings.speed = 0;
    settings.language = "en";
    settings.whole_pixels = true;
    settings.fullscreen = false;
    settings.window = WindowSize{1000, 625};
    settings.maximised = true;
    settings.theory = true;
    std::string reason;
    // The parser returns an optional, and an empty one never equals a Settings, so a refusal fails
    // here too and prints its reason.
    EXPECT_EQ(parse_settings(settings_text(settings), reason), settings) << reason;
    // The defaults make the trip as well: what was never set must not come back as set.
    EXPECT_EQ(parse_settings(settings_text(Settings{}), reason), Settings{}) << reason;
}

TEST(Settings, ReadsWhatItKnowsAndPassesOverTheRest) {
    std::string reason;
    // An unknown name such as colour is passed over, unlike a known name with a bad value, which
    // refuses the whole text. The last line needs no line end, and 640x400 is the smallest window
    // accepted.
    const std::optional<Settings> read = parse_settings(
        "# a comment\n\nspeed=240\ncolour=green\nlang=ja\nwindow=640x400\nfullscreen=yes\n"
        "whole-pixels=no\nmaximised=no",
        reason);
    // Fatal, as the lines below read through the optional.
    ASSERT_TRUE(read) << reason;
    EXPECT_EQ(read->speed, 240);
    EXPECT_EQ(read->language, "ja");
    EXPECT_EQ(read->window, (WindowSize{640, 400}));
    EXPECT_EQ(read->fullscreen, true);
    EXPECT_EQ(read->whole_pixels, false);
    EXPECT_EQ(read->maximised, false);
}

TEST(Settings, ADamagedFileIsRefusedWhole) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"speed=60\nspeed", "line 2: not name=value"},
        {"=60", "line 1: not name=value"},
        {"speed=-1", "line 1: speed is not a whole number"},
        {"speed=99999999999", "line 1: speed is not a whole number"},
        {"speed= 60", "line 1: speed is not"},
        {"speed=60\r", "line 1: a control byte"},
        {"lang=de", "line 1: lang is no language"},
        {"lang=", "line 1: lang is no language"},
        {"fullscreen=1", "line 1: fullscreen is neither yes nor no"},
        {"whole-pixels=", "line 1: whole-pixels is neither"},
        {"maximised=true", "line 1: maximised is neither"},
        {"theory=on", "line 1: theory is neither yes nor no"},
        {"window=639x400", "line 1: window is not WIDTHxHEIGHT from 640x400 to 16384x16384"},
        {"window=640x399", "line 1: window is not"},
        {"window=16385x400", "line 1: window is not"},
        {"window=800", "line 1: window is not"},
        {"window=800x600x2", "line 1: window is not"},
        {"\n\n# c\nwindow=x", "line 4: window is not"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string reason;
        EXPECT_FALSE(parse_settings(c.text, reason));
        EXPECT_TRUE(reason.starts_with(c.reason)) << reason;
    }
}

TEST(Settings, FileReadOrIgnoredWithOneLine) {
    test_support::TempFolder temp("settings-read");
    // Neither the file nor its folder exists yet, so the first read meets a path with nothing
    // there.
    const fs::path path = temp / "zepha" / "settings";
    // Never written: nothing, and nothing said.
    SettingsRead missing = read_settings(path);
    EXPECT_EQ(missing.settings, Settings{});
    EXPECT_EQ(missing.complaint, "");
    // The empty path that settings_path gives without a home is just as silent.
    EXPECT_EQ(read_settings(fs::path()).complaint, "");

    fs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the text is in the
    // file before it is read.
    std::ofstream(path) << "speed=120\nlang=en\n";
    SettingsRead good = read_settings(path);
    EXPECT_EQ(good.settings.speed, 120);
    EXPECT_EQ(good.complaint, "");

    // The NUL case gives its length, 8, or the literal would end before the NUL and be valid. The
    // 70000 marks form one comment line, which only the size limit can refuse.
    const struct {
        std::string text;
        std::string complaint;
    } damaged[] = {
        {"speed=120\nfullscreen=maybe\n", ": line 2: fullscreen is neither yes nor no"},
        {std::string("speed=1\0", 8), ": line 1: a control byte"},
        {std::string(70000, '#'), ": larger than 65536 bytes"},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.complaint);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << d.text;
        SettingsRead read = read_settings(path);
        EXPECT_EQ(read.settings, Settings{});
        EXPECT_EQ(read.complaint, "zepha: settings " + path.string() + " ignored" + d.complaint);
    }
    // The file has to go first, since a folder cannot be made where a file has the name.
    fs::remove(path);
    fs::create_directories(path);
    SettingsRead folder = read_settings(path);
    EXPECT_EQ(folder.settings, Settings{});
    // The reason comes from the system and is left open; only the prefix and the single line are
    // required.
    EXPECT_TRUE(folder.complaint.starts_with("zepha: settings " + path.string() + " ignored: "))
        << folder.complaint;
    EXPECT_EQ(folder.complaint.find('\n'), std::string::npos);
}

TEST(Settings, WrittenWholeInPlace) {
    test_support::TempFolder temp("settings-write");
    const fs::path path = temp / "config" / "zepha" / "settings";
    Settings settings;
    settings.speed = 30;
    settings.window = WindowSize{800, 500};
    // The folders are made.
    ASSERT_EQ(write_settings(path, settings), "");
    EXPECT_EQ(read_text(path), settings_text(settings));
    // A damaged file is replaced whole, and nothing is left beside it.
    std::ofstream(path, std::ios::trunc) << "speed=what\nlang=en\n";
    settings.speed = 7680;
    ASSERT_EQ(write_settings(path, settings), "");
    EXPECT_EQ(read_text(path), settings_text(settings));
    // The whole folder is listed, so a helper file left over from the writing would show up as a
    // second name.
    std::vector<fs::path> beside;
    for (const auto& entry : fs::directory_iterator(path.parent_path())) {
        beside.push_back(entry.path().filename());
    }
    EXPECT_EQ(beside, std::vector<fs::path>{"settings"});
}

TEST(Settings, AFailedWriteSaysWhyAndKeepsTheOldFile) {
    test_support::TempFolder temp("settings-fail");
    // The folder's place is taken by a file.
    std::ofstream(temp / "zepha") << "not a folder";
    // A file stands where the folder `zepha` is needed, so the write fails before there is any
    // place for the settings.
    const std::string blocked = write_settings(temp / "zepha" / "settings", Settings{});
    EXPECT_TRUE(blocked.starts_with("zepha: settings not kept: ")) << blocked;
    EXPECT_EQ(blocked.find('\n'), std::string::npos);
    // The file in the way must not be removed to make room.
    EXPECT_EQ(read_text(temp / "zepha"), "not a folder");
    // The settings' own place is taken by a folder.
    fs::create_directories(temp / "other" / "settings" / "inside");
    // The folder at the target holds another folder, so it is not empty and a file cannot simply
    // be renamed over it.
    const std::string folder = write_settings(temp / "other" / "settings", Settings{});
    EXPECT_TRUE(folder.starts_with("zepha: settings not kept: ")) << folder;
    EXPECT_TRUE(fs::is_directory(temp / "other" / "settings" / "inside"));
}

// The command line read over the kept settings: what it names wins, the rest is kept.
TEST(Settings, TheCommandLineWins) {
    Settings kept;
    kept.speed = 240;
    kept.language = "en";
    kept.whole_pixels = true;
    kept.fullscreen = true;
    kept.window = WindowSize{900, 600};
    kept.maximised = true;
    kept.theory = true;
    // The kept settings become the options the command line starts from, so an argument only has
    // to overwrite what it names.
    const Options start = options_from(kept);

    // With no arguments, every kept value has to come through unchanged.
    const CommandLine none = parse_command_line(std::vector<std::string_view>{}, start);
    ASSERT_EQ(none.action, CommandLineAction::Run);
    EXPECT_EQ(none.options.speed, 240);
    EXPECT_EQ(none.options.language, "en");
    EXPECT_TRUE(none.options.whole_pixels);
    EXPECT_TRUE(none.options.fullscreen);
    EXPECT_EQ(none.options.window, (WindowSize{900, 600}));
    EXPECT_TRUE(none.options.maximised);
    EXPECT_TRUE(none.options.theory);

    // Covers both spellings, a value as the next argument and one after '='. What is not named
    // stays: whole_pixels is still true even though a scale was given.
    const CommandLine given = parse_command_line(
        std::vector<std::string_view>{"--speed", "15", "--lang=ja", "--scale", "1"}, start);
    ASSERT_EQ(given.action, CommandLineAction::Run);
    EXPECT_EQ(given.options.speed, 15);
    EXPECT_EQ(given.options.language, "ja");
    EXPECT_EQ(given.options.scale, 1);
    EXPECT_TRUE(given.options.whole_pixels);

    const Options defaults = options_from(Settings{});
    // Compared with the default in Options rather than a number, so the two defaults cannot drift
    // apart unnoticed.
    EXPECT_EQ(defaults.speed, Options{}.speed);
    EXPECT_FALSE(defaults.language);
    EXPECT_FALSE(defaults.fullscreen);
    EXPECT_FALSE(defaults.window);
    EXPECT_FALSE(defaults.theory);
}

}  // namespace
}  // namespace zepha::hosts
