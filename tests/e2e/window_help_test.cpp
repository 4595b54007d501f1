// The window's help in a real window under Xvfb: the title names F1; F1 draws the help over the
// picture (read back from the X screen) and F1 or Esc takes it away, the picture as before; a
// screenshot taken meanwhile is the program's frame without the help; and neither the help's
// keys nor a key typed while it is open reach the program, which rings at the one key that does.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "headless_run.h"
#include "needs_tools.h"
#include "screenshots.h"
#include "tone_bursts.h"
#include "window_session.h"
#include "x_display.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_support::run_tool;
using test_support::Screen;
using test_support::ToolResult;

// Machine pixels of the confirmation screen (mode 2 filled in, in English) and their colours: the
// main window's white face, its blue title bar, the OK button's grey face left of its label.
struct Fact {
    int x;
    int y;
    std::uint32_t colour;
};
constexpr Fact kConfirmation[] = {
    {20, 350, 0xFFFFFF},
    {600, 350, 0xFFFFFF},
    {40, 20, 0x0000AA},
    {95, 270, 0xBBBBBB},
};
// With the help over it: the panel's dark face where the window's white was, and outside the
// panel the picture at a quarter of its brightness (the backdrop's corner pixel, grey or black).
constexpr std::uint32_t kPanel = 0x101030;
constexpr std::uint32_t kHeading = 0xFFFF55;

using test_support::read_file;

class WindowHelpTest : public test_support::WindowSession {
protected:
    void SetUp() override { start_session("window_help_test"); }

    // Waits until the title holds `part`; the title then, or what it said last.
    std::string wait_for_title(const std::string& part) {
        std::string seen;
        const auto deadline = Clock::now() + test_support::kToolTimeout;
        while (Clock::now() < deadline) {
            seen = title();
            if (seen.find(part) != std::string::npos) {
                break;
            }
            std::this_thread::sleep_for(50ms);
        }
        return seen;
    }

    std::uint32_t machine_pixel(const Screen& screen, int x, int y) const {
        return screen.at(left_ + x, top_ + y);
    }

    // The first fault of the screen against what it should show, or "".
    std::string fault(const Screen& screen, bool help) const {
        if (left_ + 640 > screen.width || top_ + 400 > screen.height) {
            return "the window is not on the screen";
        }
        for (const Fact& fact : kConfirmation) {
            const std::uint32_t seen = machine_pixel(screen, fact.x, fact.y);
            const bool in_panel = fact.x >= 8 && fact.x < 632 && fact.y >= 8 && fact.y < 392;
            const std::uint32_t wanted = !help      ? fact.colour
                                         : in_panel ? kPanel
                                                    : (fact.colour >> 2) & 0x3F3F3F;
            if (seen != wanted) {
                std::ostringstream text;
                text << "machine pixel (" << fact.x << ", " << fact.y << ") is " << std::hex << seen
                     << ", not " << wanted;
                return text.str();
            }
        }
        if (help) {
            // The heading's letters in the first row of the panel's text.
            bool heading = false;
            for (int y = 24; y < 40 && !heading; ++y) {
                for (int x = 16; x < 200 && !heading; ++x) {
                    heading = machine_pixel(screen, x, y) == kHeading;
                }
            }
            if (!heading) {
                return "no heading drawn";
            }
        }
        return "";
    }

    // Waits until the screen shows the confirmation bar, with the help over it or not.
    std::string wait_for_screen(bool help) {
        std::string last = "the screen could not be read";
        const auto deadline = Clock::now() + test_support::kToolTimeout;
        while (Clock::now() < deadline) {
            if (auto screen = x_.screen()) {
                last = fault(*screen, help);
                if (last.empty()) {
                    break;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        return last;
    }
};

TEST_F(WindowHelpTest, F1ShowsTheHelpOverThePictureAndNothingOfItReachesTheProgram) {
    // The form filled in (X/Y split); the program then waits at the confirmation bar.
    std::ofstream(directory_ / "form.txt") << "type 1\\n10\\n5\\n1\\n0\\n0\\n2\\n\n";
    const fs::path sound = directory_ / "bell.raw";
    const fs::path errors_path = directory_ / "zepha.err";
    const int errors = ::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(errors, 0);
    // Screenshots go to the test's own folder, the current one.
    ASSERT_EQ(::chdir(directory_.c_str()), 0);
    zepha_ = test_support::spawn(
        {ZEPHA_BINARY, "--no-settings", "--shots", directory_.string(), "--lang", "en", "--seed",
         "5", "--speed", "0", "--scale", "1", "--script", (directory_ / "form.txt").string()},
        {{x_.display(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound.string()},
         -1,
         errors,
         {}});
    ::close(errors);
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

    EXPECT_EQ(wait_for_title("F1: help"), "Zepha - seed 5 - as fast as possible - F1: help");
    ASSERT_EQ(wait_for_screen(false), "") << read_file(errors_path);
    const fs::path plain = screenshot({});

    key("F1");
    ASSERT_EQ(wait_for_screen(true), "") << "F1 shows the help";
    const fs::path with_help = screenshot(plain);
    std::string error;
    const auto changed = test_support::differing_cells(plain, with_help, error);
    ASSERT_TRUE(changed) << error;
    EXPECT_LE(changed->size(), 1u) << "a screenshot is the program's frame alone (the cursor "
                                      "blinks in its cell meanwhile)";
    // A key for the program while the help is open (N: the form again) reaches nothing.
    key("n");
    key("Escape");
    EXPECT_EQ(wait_for_screen(false), "") << "Esc takes the help away, the bar as it was";
    key("F1");
    EXPECT_EQ(wait_for_screen(true), "");
    key("F1");
    EXPECT_EQ(wait_for_screen(false), "") << "F1 takes it away too";

    // Esc with the help closed is the program's: an unlisted key at the bar, two bells. Had the
    // Esc, the N or an F1 before reached the program, it would have left the bar or rung first.
    key("Escape");
    constexpr std::size_t kSamplesPerMs = 48;
    constexpr std::uintmax_t kEnoughBytes = 600 * kSamplesPerMs * sizeof(std::int16_t);
    auto written = [&sound] {
        std::error_code missing;
        const std::uintmax_t size = fs::file_size(sound, missing);
        return missing ? 0 : size;
    };
    const auto deadline = Clock::now() + test_support::kToolTimeout;
    while (Clock::now() < deadline && written() < kEnoughBytes) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_GE(written(), kEnoughBytes) << read_file(errors_path);
    EXPECT_EQ(wait_for_screen(false), "") << "still at the bar";
    ASSERT_EQ(::kill(zepha_, SIGTERM), 0);
    EXPECT_EQ(test_support::wait_for_exit(zepha_, test_support::kToolTimeout), 1);
    zepha_ = -1;
    const std::string bytes = read_file(sound);
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    EXPECT_EQ(zepha::test::tone_bursts(samples, 10 * kSamplesPerMs).size(), 2u)
        << "the one key that reached the program rang twice, and nothing else rang";
}

}  // namespace
