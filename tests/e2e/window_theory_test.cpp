// The expectation of R in a real window under Xvfb: --theory shows it over the R page from the
// start, with the band of the middle 90 % once the window's thread has it, F3 takes it away and
// brings it back, a screenshot holds it as the window shows it, and F3 never reaches the program
// (which, waiting on the R page after the closing menu, would go back to the menu at any key it
// took).
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "headless_run.h"
#include "needs_tools.h"
#include "screenshots.h"
#include "window_session.h"
#include "x_display.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_support::run_tool;
using test_support::ToolResult;

// The curve's colour and the band's (no level of the machine's palette makes them).
constexpr std::uint32_t kCurve = 0xF0A010;
constexpr std::uint32_t kBand = 0x40B0F0;

using test_support::read_file;

class WindowTheoryTest : public test_support::WindowSession {
protected:
    void SetUp() override { start_session("window_theory_test"); }

    // How many pixels of the picture on the X screen have `colour`; -1 unreadable.
    long on_screen(std::uint32_t colour) {
        const auto screen = x_.screen();
        if (!screen || left_ + 640 > screen->width || top_ + 400 > screen->height) {
            return -1;
        }
        long count = 0;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 640; ++x) {
                count += screen->at(left_ + x, top_ + y) == colour ? 1 : 0;
            }
        }
        return count;
    }

    // Waits until the picture shows the colour or shows none of it.
    bool wait_for(std::uint32_t colour, bool shown) {
        const auto deadline = Clock::now() + test_support::kToolTimeout;
        while (Clock::now() < deadline) {
            const long count = on_screen(colour);
            if (count >= 0 && (count > 0) == shown) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

TEST_F(WindowTheoryTest, ShownFromTheStartAndToggledByF3WhichNeverReachesTheProgram) {
    // A run of 400 collisions, then the closing menu's R page, where the program waits for a key.
    std::ofstream(directory_ / "run.txt") << "type 1\\n10\\n5\\n1\\n90\\n0\\n1\\n400\\n\n"
                                             "type y\n"
                                             "text end.txt\n"
                                             "key enter\n"
                                             "type r\n"
                                             "text r-page.txt\n";
    ASSERT_EQ(::chdir(directory_.c_str()), 0);
    zepha_ = test_support::spawn({ZEPHA_BINARY, "--no-settings", "--shots", directory_.string(),
                                  "--lang", "en", "--seed", "5", "--speed", "0", "--scale", "1",
                                  "--theory", "--script", (directory_ / "run.txt").string()},
                                 {{x_.display(), "SDL_AUDIODRIVER=dummy"}, -1, -1, {}});
    ASSERT_GT(zepha_, 0);
    ToolResult search = xdotool({"search", "--sync", "--name", "^Zepha( |$)"});
    id_ = search.output.substr(0, search.output.find('\n'));
    ASSERT_FALSE(id_.empty());
    std::istringstream geometry(xdotool({"getwindowgeometry", "--shell", id_}).output);
    for (std::string line; std::getline(geometry, line);) {
        if (line.rfind("X=", 0) == 0) {
            left_ = std::atoi(line.c_str() + 2);
        } else if (line.rfind("Y=", 0) == 0) {
            top_ = std::atoi(line.c_str() + 2);
        }
    }
    const auto deadline = Clock::now() + test_support::kToolTimeout;
    while (Clock::now() < deadline && !fs::exists(directory_ / "r-page.txt")) {
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(fs::exists(directory_ / "r-page.txt")) << "the script reached the R page";

    ASSERT_TRUE(wait_for(kCurve, true)) << "--theory shows the curve over the R page";
    // The program waits for a key: only the band's thread, done, can bring the window to show it.
    ASSERT_TRUE(wait_for(kBand, true)) << "the band comes when its thread has it";
    const fs::path on = screenshot({});
    key("F3");
    ASSERT_TRUE(wait_for(kCurve, false)) << "F3 takes it away";
    EXPECT_EQ(on_screen(kBand), 0);
    const fs::path off = screenshot(on);
    key("F3");
    ASSERT_TRUE(wait_for(kCurve, true)) << "F3 brings it back";
    ASSERT_TRUE(wait_for(kBand, true)) << "and the band with it";
    const fs::path again = screenshot(off);

    const std::string shown = read_file(on);
    EXPECT_FALSE(shown.empty());
    EXPECT_NE(shown, read_file(off)) << "the screenshot holds the curve as shown";
    // Had an F3 reached the program, the closing menu's window would be over the R page now.
    std::string error;
    const auto changed = test_support::differing_cells(on, again, error);
    ASSERT_TRUE(changed) << error;
    EXPECT_LE(changed->size(), 1u) << "the picture is as it was, but for the cursor's cell";
}

}  // namespace
