// The machine controls of the window: pause and resume, a step that ends on the next collision
// drawn and no sooner, the pace ladder, the title, and screenshot names that never overwrite.
#include "shared/machine_controls.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

namespace zepha::hosts {
namespace {

using pc98::WaitKind;
using Clock = MachineControls::Clock;

TEST(MachineControls, PauseResumesAndStepsOneCollision) {
    MachineControls controls(60);
    EXPECT_FALSE(controls.paused());
    controls.press(ControlKey::Step);  // not paused: nothing to step
    EXPECT_FALSE(controls.stepping());
    controls.press(ControlKey::PauseResume);
    EXPECT_TRUE(controls.paused());

    // One collision of a run, as the machine's waits show it: the mouse poll that ends the
    // previous pass, the keyboard poll after the drawing.
    controls.press(ControlKey::Step);
    ASSERT_TRUE(controls.stepping());
    const struct {
        WaitKind kind;
        bool idle;
    } waits_before_drawing[] = {
        {WaitKind::MousePoll, false},
        {WaitKind::MousePoll, true},
        {WaitKind::KeyPoll, true},
        {WaitKind::KeyRead, true},
    };
    for (const auto& wait : waits_before_drawing) {
        controls.on_wait(wait.kind, wait.idle);
        EXPECT_TRUE(controls.stepping()) << static_cast<int>(wait.kind) << " " << wait.idle;
    }
    controls.on_wait(WaitKind::KeyPoll, false);
    EXPECT_TRUE(controls.paused());

    controls.press(ControlKey::PauseResume);
    EXPECT_FALSE(controls.paused());
    controls.on_wait(WaitKind::KeyPoll, false);  // running: a collision does not pause it
    EXPECT_FALSE(controls.paused());

    // A step still under way (the program waiting for input) looks like running: F9 pauses.
    controls.press(ControlKey::PauseResume);
    controls.press(ControlKey::Step);
    controls.press(ControlKey::PauseResume);
    EXPECT_TRUE(controls.paused());
    controls.press(ControlKey::PauseResume);
    EXPECT_FALSE(controls.paused());
    EXPECT_FALSE(controls.stepping());
}

TEST(MachineControls, PaceHalvesAndDoublesWithinItsLadder) {
    struct Case {
        int pace;
        ControlKey key;
        int after;
    };
    const Case cases[] = {
        {60, ControlKey::Slower, 30},
        {60, ControlKey::Faster, 120},
        {1, ControlKey::Slower, 1},
        {3, ControlKey::Slower, 1},
        {kFastestPace, ControlKey::Faster, 0},
        {0, ControlKey::Faster, 0},
        {0, ControlKey::Slower, kFastestPace},
        {100000, ControlKey::Faster, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pace);
        MachineControls controls(c.pace);
        controls.press(c.key);
        EXPECT_EQ(controls.pace(), c.after);
    }
}

TEST(MachineControls, TitleShowsSeedPacePauseAndANoticeForAWhile) {
    MachineControls controls(60);
    const auto now = Clock::now();
    EXPECT_EQ(controls.title(std::nullopt, now), "Zepha - 60 collisions/s");
    EXPECT_EQ(controls.title(0u, now), "Zepha - seed 0 - 60 collisions/s");
    EXPECT_EQ(controls.title_changes_at(now), Clock::time_point::max());
    controls.press(ControlKey::PauseResume);
    controls.press(ControlKey::Faster);
    EXPECT_EQ(controls.title(4242u, now), "Zepha - seed 4242 - 120 collisions/s - paused");

    controls.show_notice("saved zepha-20261220-031500.png", now);
    EXPECT_EQ(controls.title(4242u, now + std::chrono::seconds(3)),
              "Zepha - seed 4242 - 120 collisions/s - paused - saved zepha-20261220-031500.png");
    EXPECT_EQ(controls.title_changes_at(now), now + MachineControls::kNoticeDuration);
    const auto later = now + MachineControls::kNoticeDuration;
    EXPECT_EQ(controls.title(4242u, later), "Zepha - seed 4242 - 120 collisions/s - paused");
    EXPECT_EQ(controls.title_changes_at(later), Clock::time_point::max());

    MachineControls fastest(0);
    EXPECT_EQ(fastest.title(7u, now), "Zepha - seed 7 - as fast as possible");

    // A hint stays at the end, after the pause and before a notice, whose words go last.
    controls.set_hint("F1: help");
    EXPECT_EQ(controls.title(4242u, later),
              "Zepha - seed 4242 - 120 collisions/s - paused - F1: help");
    controls.show_notice("saved zepha-20261220-031501.png", later);
    EXPECT_EQ(controls.title(4242u, later),
              "Zepha - seed 4242 - 120 collisions/s - paused - F1: help - saved "
              "zepha-20261220-031501.png");
    controls.press(ControlKey::PauseResume);
    EXPECT_EQ(controls.title(4242u, later + MachineControls::kNoticeDuration),
              "Zepha - seed 4242 - 120 collisions/s - F1: help");
}

TEST(MachineControls, ScreenshotNamesCarryTheTimeAndNeverOverwrite) {
    std::tm moment{};
    moment.tm_year = 2026 - 1900;
    moment.tm_mon = 11;
    moment.tm_mday = 20;
    moment.tm_hour = 3;
    moment.tm_min = 15;
    moment.tm_sec = 0;
    EXPECT_EQ(screenshot_name(moment), "zepha-20261220-031500.png");

    const test_support::TempFolder temp("shots");
    const std::filesystem::path& folder = temp.path();
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> taken;
    for (int shot = 0; shot < 3; ++shot) {
        std::error_code error;
        const std::string path = unused_screenshot_path(folder.string(), now, error).value_or("");
        ASSERT_FALSE(error) << error.message();
        for (const std::string& earlier : taken) {
            EXPECT_NE(path, earlier);
        }
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
        std::ofstream(path) << "taken";
        taken.push_back(path);
    }
    std::tm local{};
    localtime_r(&now, &local);
    const std::string first = screenshot_name(local);
    EXPECT_EQ(std::filesystem::path(taken[0]).filename(), first);
    EXPECT_EQ(std::filesystem::path(taken[1]).filename(),
              first.substr(0, first.size() - 4) + "-2.png");
    EXPECT_EQ(std::filesystem::path(taken[2]).filename(),
              first.substr(0, first.size() - 4) + "-3.png");
}

// A folder whose names cannot be looked at gives no name and the reason, never an exception:
// F12 then says the screenshot was not saved and the run goes on.
TEST(MachineControls, ScreenshotNameInAFolderThatCannotBeSearchedIsAnError) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("zepha-shot-faults-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "locked");
    fs::create_directory_symlink("loop", root / "loop");
    fs::permissions(root / "locked", fs::perms::none);
    const struct {
        const char* what;
        fs::path folder;
        std::errc reason;
    } cases[] = {
        {"a link to itself", root / "loop", std::errc::too_many_symbolic_link_levels},
        {"a name longer than a folder may have", root / std::string(300, 'n'),
         std::errc::filename_too_long},
        {"a folder without search permission", root / "locked", std::errc::permission_denied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool denied = ::access((c.folder / "x").c_str(), F_OK) == -1 && errno == EACCES;
        if (c.reason == std::errc::permission_denied && !denied) {
            // Whoever bypasses permissions (root) finds nothing denied; the other cases still
            // fail the same look-up.
            continue;
        }
        std::error_code error;
        std::optional<std::string> path;
        EXPECT_NO_THROW(path =
                            unused_screenshot_path(c.folder.string(), std::time(nullptr), error));
        EXPECT_FALSE(path) << *path;
        EXPECT_EQ(error, std::make_error_condition(c.reason)) << error.message();
    }
    fs::permissions(root / "locked", fs::perms::owner_all);
    fs::remove_all(root);
}

}  // namespace
}  // namespace zepha::hosts
