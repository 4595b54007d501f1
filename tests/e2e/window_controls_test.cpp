// The machine controls in a real window: the zepha binary under a virtual X server, keys sent
// with xdotool, the run watched through its record.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "headless_run.h"
#include "needs_tools.h"

namespace {

namespace fs = std::filesystem;

using test_support::read_file;

// The driver waits for what it needs (a title, a number of rows) instead of sleeping fixed
// times, and writes what it saw as "name=value" lines.
constexpr const char* kDriver = R"driver(
set -u
"$ZEPHA" --lang en --seed 5 --scale 1 --record r.csv --script s.txt 2>err.txt &
pid=$!
wid=$(timeout 10 xdotool search --sync --name '^Zepha' | head -1)
title() { xdotool getwindowname "$wid"; }
wait_title() {
    for i in $(seq 200); do
        case "$(title)" in *"$1"*) return 0;; esac
        sleep 0.05
    done
    return 1
}
rows() { grep -c '^[0-9]' r.csv; }
wait_rows() {
    for i in $(seq 200); do
        [ "$(rows)" -ge "$1" ] && return 0
        sleep 0.05
    done
    return 1
}
wait_title 'collisions/s'
echo "running=$(title)"
sleep 1
xdotool windowfocus --sync "$wid" key F9
wait_title 'paused'
echo "paused=$(title)"
paused_rows=$(rows)
echo "paused_rows=$paused_rows"
# Standing still: were the machine running, the next step would find 30 more rows.
sleep 0.5
xdotool key F10
wait_rows $((paused_rows + 1))
sleep 0.3
echo "after_step=$(rows)"
xdotool key F10
wait_rows $((paused_rows + 2))
sleep 0.3
echo "after_two_steps=$(rows)"
echo "still=$(title)"
xdotool key F12
wait_title 'saved'
echo "saved=$(title)"
xdotool key F7
wait_title '30 collisions/s'
echo "slower=$(title)"
xdotool key F9
sleep 0.5
echo "resumed=$(title)"
kill -TERM "$pid"
wait "$pid"
echo "status=$?"
echo "end_rows=$(rows)"
echo "last_row=$(tail -1 r.csv | cut -d, -f1)"
)driver";

TEST(WindowControls, PauseStepPaceAndScreenshot) {
    ZEPHA_NEEDS_TOOLS("xvfb-run", "xauth", "xdotool");
    const fs::path dir =
        fs::temp_directory_path() / ("zepha-window-controls-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "s.txt") << "type 0.1\\n100\\n10\\n0\\n0\\n0\\n1\\n100000\\n\ntype y\n";
    std::ofstream(dir / "drive.sh") << kDriver;
    // The test's folder is the home, with no pictures folder: the shot lands in the current
    // folder, and the user's own settings and pictures stay untouched.
    const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() +
                                "' XDG_CONFIG_HOME='" + dir.string() + "/config' ZEPHA='" +
                                ZEPHA_BINARY +
                                "' SDL_AUDIODRIVER=dummy timeout 90 xvfb-run -a -s '-screen 0 "
                                "1024x768x24' bash drive.sh >seen.txt 2>driver.txt";
    const int driver = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(driver)) << "the driver did not finish";

    std::map<std::string, std::string> seen;
    std::istringstream lines(read_file(dir / "seen.txt"));
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            seen[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    const std::string context =
        read_file(dir / "seen.txt") + read_file(dir / "driver.txt") + read_file(dir / "err.txt");

    EXPECT_EQ(seen["running"], "Zepha - seed 5 - 60 collisions/s - F1: help") << context;
    EXPECT_EQ(seen["paused"], "Zepha - seed 5 - 60 collisions/s - paused - F1: help") << context;
    const long paused_rows = std::atol(seen["paused_rows"].c_str());
    EXPECT_GT(paused_rows, 0) << context;
    EXPECT_EQ(std::atol(seen["after_step"].c_str()), paused_rows + 1) << context;
    EXPECT_EQ(std::atol(seen["after_two_steps"].c_str()), paused_rows + 2) << context;
    EXPECT_EQ(seen["still"], "Zepha - seed 5 - 60 collisions/s - paused - F1: help") << context;
    EXPECT_EQ(seen["slower"].find("Zepha - seed 5 - 30 collisions/s - paused"), 0u) << context;
    EXPECT_EQ(seen["resumed"].find("paused"), std::string::npos) << context;
    EXPECT_EQ(seen["status"], "1") << context;
    // Ended mid-run by the window's end: every collision so far is in the record.
    EXPECT_GT(std::atol(seen["end_rows"].c_str()), paused_rows + 2) << context;
    EXPECT_EQ(seen["end_rows"], seen["last_row"]) << context;

    // The screenshot: named in the title, in the current folder, the 640 x 400 frame.
    const std::string saved = seen["saved"];
    const auto name_at = saved.find("saved zepha-");
    ASSERT_NE(name_at, std::string::npos) << context;
    const fs::path shot = dir / saved.substr(name_at + 6);
    ASSERT_TRUE(fs::exists(shot)) << shot;
    const std::string png = read_file(shot);
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto big_endian = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) |
               (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) |
               static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(big_endian(16), 640u);
    EXPECT_EQ(big_endian(20), 400u);
    if (!HasFailure()) {
        fs::remove_all(dir);
    }
}

}  // namespace
