// The window host for real: the zepha binary in an SDL window on a virtual X server, the frame
// read back from the server's framebuffer, and a key sent with xdotool ending the program; the
// bell recorded by SDL's disk audio driver.
// Skipped, with the reason, where Xvfb or xdotool is not installed; CI installs both.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "needs_tools.h"
#include "tone_bursts.h"
#include "whole_outputs.h"
#include "x_display.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Every subprocess is bounded by this; a hung X server or tool fails the test, never hangs it.
using test_support::find_in_path;
using test_support::kToolTimeout;
using test_support::read_settled_framebuffer;
using test_support::run_tool;
using test_support::Screen;
using test_support::spawn;
using test_support::SpawnOptions;
using test_support::stop;
using test_support::ToolResult;
using test_support::wait_for_exit;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

std::optional<Geometry> parse_geometry(const std::string& shell) {
    Geometry geometry;
    int found = 0;
    std::stringstream lines(shell);
    std::string line;
    while (std::getline(lines, line)) {
        auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        std::string name = line.substr(0, equals);
        int value = std::atoi(line.c_str() + equals + 1);
        if (name == "X") {
            geometry.x = value, ++found;
        } else if (name == "Y") {
            geometry.y = value, ++found;
        } else if (name == "WIDTH") {
            geometry.width = value, ++found;
        } else if (name == "HEIGHT") {
            geometry.height = value, ++found;
        }
    }
    return found == 4 ? std::optional<Geometry>(geometry) : std::nullopt;
}

class WindowHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZEPHA_NEEDS_TOOLS("Xvfb", "xdotool");
        auto xvfb = find_in_path("Xvfb");
        xdotool_ = find_in_path("xdotool").value_or("");
        ASSERT_TRUE(std::filesystem::exists(ZEPHA_BINARY))
            << "build the zepha target first: " << ZEPHA_BINARY;

        directory_ = std::filesystem::temp_directory_path() /
                     ("window_host_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory_);
        int display_pipe[2];
        ASSERT_EQ(::pipe(display_pipe), 0);
        // The screen is 1400 x 1000, so the largest whole scale that fits is 2.
        xvfb_ = spawn({*xvfb, "-displayfd", std::to_string(display_pipe[1]), "-screen", "0",
                       "1400x1000x24", "-fbdir", directory_.string(), "-nolisten", "tcp"},
                      {{}, -1, -1, {display_pipe[0]}});
        ::close(display_pipe[1]);
        ASSERT_GT(xvfb_, 0) << "Xvfb did not start";
        std::string number;
        pollfd descriptor{display_pipe[0], POLLIN, 0};
        auto deadline = Clock::now() + kToolTimeout;
        char c = 0;
        while (Clock::now() < deadline && ::poll(&descriptor, 1, 100) >= 0) {
            if ((descriptor.revents & (POLLIN | POLLHUP)) != 0) {
                if (::read(display_pipe[0], &c, 1) != 1 || c == '\n') {
                    break;
                }
                number += c;
            }
        }
        ::close(display_pipe[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display number within the time allowed";
        display_ = "DISPLAY=:" + number;
    }

    void TearDown() override {
        stop(zepha_);
        stop(xvfb_);
        if (!directory_.empty()) {
            std::filesystem::remove_all(directory_);
        }
    }

    // `audio`: how SDL sounds the bell; by default not at all.
    void start_zepha(const std::vector<std::string>& options,
                     const std::vector<std::string>& audio = {"SDL_AUDIODRIVER=dummy"}) {
        // The defaults, whatever the user's kept settings: nothing of them is read or written.
        std::vector<std::string> arguments = {ZEPHA_BINARY, "--no-settings"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        errors_path_ = directory_ / "zepha.err";
        int errors = ::open(errors_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(errors, 0);
        std::vector<std::string> environment = {display_};
        environment.insert(environment.end(), audio.begin(), audio.end());
        zepha_ = spawn(arguments, {environment, -1, errors, {}});
        ::close(errors);
        ASSERT_GT(zepha_, 0) << "zepha did not start";
    }

    std::string window_id() {
        ToolResult search =
            run_tool({xdotool_, "search", "--sync", "--name", "^Zepha( |$)"}, {display_});
        EXPECT_EQ(search.status, 0) << "no window named Zepha appeared";
        std::string id = search.output.substr(0, search.output.find('\n'));
        return id;
    }

    std::string errors() const {
        std::ifstream in(errors_path_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string xdotool_;
    std::string display_;
    std::filesystem::path directory_;
    std::filesystem::path errors_path_;
    pid_t xvfb_ = -1;
    pid_t zepha_ = -1;
};

// Without a mouse driver the program writes one line of text in white over a black screen and
// waits for a key; that is the frame looked for.
TEST_F(WindowHostTest, ShowsTheFrameScaledAndEndsOnAKey) {
    start_zepha({"--no-mouse"});
    std::string id = window_id();
    ASSERT_FALSE(id.empty());

    ToolResult geometry_text = run_tool({xdotool_, "getwindowgeometry", "--shell", id}, {display_});
    auto geometry = parse_geometry(geometry_text.output);
    ASSERT_TRUE(geometry) << geometry_text.output;
    EXPECT_EQ(geometry->width, 1280) << "the default scale is the largest that fits (2)";
    EXPECT_EQ(geometry->height, 800);

    // Wait until the text is on the screen: white pixels in the first two text rows.
    std::optional<Screen> screen;
    int white = 0;
    auto deadline = Clock::now() + kToolTimeout;
    while (Clock::now() < deadline) {
        screen = read_settled_framebuffer(directory_ / "Xvfb_screen0");
        white = 0;
        if (screen && geometry->x + 1280 <= screen->width && geometry->y + 800 <= screen->height) {
            for (int y = 0; y < 64; ++y) {
                for (int x = 0; x < 1280; ++x) {
                    white += screen->at(geometry->x + x, geometry->y + y) == 0xFFFFFF ? 1 : 0;
                }
            }
        }
        if (white > 0) {
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(screen) << "the X server's framebuffer could not be read";
    ASSERT_GT(white, 0) << "no text appeared in the window; zepha said: " << errors();

    // Square pixels, scaled whole: every machine pixel is a 2 x 2 block of one colour, and the
    // screen holds only the black page and white text.
    for (int y = 0; y < 800; y += 2) {
        for (int x = 0; x < 1280; x += 2) {
            std::uint32_t colour = screen->at(geometry->x + x, geometry->y + y);
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
                std::uint32_t other = screen->at(geometry->x + x + dx, geometry->y + y + dy);
                ASSERT_EQ(other, colour) << "window pixel (" << x + dx << ", " << y + dy
                                         << ") differs from (" << x << ", " << y << ")";
            }
            ASSERT_TRUE(colour == 0x000000 || colour == 0xFFFFFF)
                << "window pixel (" << x << ", " << y << ") is 0x" << std::hex << colour;
            if (y >= 64) {
                ASSERT_EQ(colour, 0x000000u) << "window pixel (" << x << ", " << y << ")";
            }
        }
    }

    ToolResult key = run_tool({xdotool_, "windowfocus", "--sync", id, "key", "space"}, {display_});
    EXPECT_EQ(key.status, 0) << "xdotool could not send the key";
    EXPECT_EQ(wait_for_exit(zepha_, kToolTimeout), 1) << errors();
    zepha_ = -1;
}

TEST_F(WindowHostTest, ScriptInputReachesTheProgram) {
    // The script answers the missing-driver message itself, so the program ends without any
    // key from outside.
    std::filesystem::path script = directory_ / "script.txt";
    std::ofstream(script) << "key 32\n";
    start_zepha({"--no-mouse", "--scale", "1", "--script", script.string()});
    EXPECT_EQ(wait_for_exit(zepha_, kToolTimeout), 1) << errors();
    zepha_ = -1;
}

TEST_F(WindowHostTest, UsedUpScriptLeavesTheWindowToTheUser) {
    // Headless, this script would end the waiting program at once with status 3.
    std::filesystem::path script = directory_ / "script.txt";
    std::ofstream(script) << "# nothing to replay\n";
    start_zepha({"--no-mouse", "--scale", "1", "--script", script.string()});
    std::string id = window_id();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(wait_for_exit(zepha_, 500ms), std::nullopt) << errors();
    ToolResult key = run_tool({xdotool_, "windowfocus", "--sync", id, "key", "Return"}, {display_});
    EXPECT_EQ(key.status, 0) << "xdotool could not send the key";
    EXPECT_EQ(wait_for_exit(zepha_, kToolTimeout), 1) << errors();
    zepha_ = -1;
}

TEST_F(WindowHostTest, AnUnlistedKeyAtTheConfirmationBarSoundsTwoBells) {
    // The form filled in (X/Y split), then a key the confirmation bar does not list: the program
    // writes two BEL bytes and goes on waiting at the bar, the script used up.
    std::filesystem::path script = directory_ / "script.txt";
    std::ofstream(script) << "type 1\\n10\\n5\\n1\\n0\\n0\\n2\\n\n"
                             "type q\n";
    // SDL's disk driver writes what the device plays, silence included, as raw samples in the
    // format the host asks for (mono, 16 bits, 48 kHz), at about the pace of a real device.
    std::filesystem::path sound = directory_ / "bell.raw";
    start_zepha({"--scale", "1", "--script", script.string()},
                {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound.string()});
    constexpr std::size_t kSamplesPerMs = 48;
    // Both bells and their silences take 200 ms; the rest is silence after them.
    constexpr std::uintmax_t kEnoughBytes = 600 * kSamplesPerMs * sizeof(std::int16_t);
    auto deadline = Clock::now() + kToolTimeout;
    // Nothing until the first bell opens the device.
    auto written = [&sound] {
        std::error_code missing;
        std::uintmax_t size = std::filesystem::file_size(sound, missing);
        return missing ? 0 : size;
    };
    std::optional<int> ended;
    while (Clock::now() < deadline && written() < kEnoughBytes &&
           !(ended = wait_for_exit(zepha_, 0ms))) {
        std::this_thread::sleep_for(20ms);
    }
    if (ended) {
        zepha_ = -1;
        FAIL() << "zepha ended early, status " << *ended << "; it said: " << errors();
    }
    ASSERT_GE(written(), kEnoughBytes)
        << "the sound device wrote too little; zepha said: " << errors();
    ASSERT_EQ(::kill(zepha_, SIGTERM), 0);
    EXPECT_EQ(wait_for_exit(zepha_, kToolTimeout), 1) << errors();
    zepha_ = -1;

    std::ifstream in(sound, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    // Runs of sound parted by at least 10 ms of silence: the two bells, each 80 ms long, with
    // 40 ms of silence between them (more only if the program were held up between its two
    // BEL bytes; the bell's own test times the silence exactly).
    std::vector<zepha::test::ToneBurst> bursts =
        zepha::test::tone_bursts(samples, 10 * kSamplesPerMs);
    ASSERT_EQ(bursts.size(), 2u) << "two BEL bytes are two rings";
    for (const zepha::test::ToneBurst& burst : bursts) {
        EXPECT_NEAR(static_cast<double>(burst.length()), 80.0 * kSamplesPerMs, kSamplesPerMs);
    }
    EXPECT_GE(bursts[1].first - bursts[0].last, 39 * kSamplesPerMs);
}

// Where ALSA finds no sound card its library writes lines of its own on standard error; the
// bell is then silent, and nothing is said. An empty configuration is ALSA with no card on any
// machine.
TEST_F(WindowHostTest, NoSoundCardSaysNothing) {
    const std::filesystem::path script = directory_ / "script.txt";
    const std::filesystem::path shot = directory_ / "after-the-bells.png";
    // The two bells of an unlisted key at the confirmation bar, then a shot once the program
    // is idle again: the bells were rung by then.
    std::ofstream(script) << "type 1\\n10\\n5\\n1\\n0\\n0\\n2\\n\n"
                             "type q\n"
                             "shot "
                          << shot.string() << "\n";
    const std::filesystem::path empty = directory_ / "alsa.conf";
    std::ofstream{empty};
    start_zepha({"--scale", "1", "--script", script.string()},
                {"SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=" + empty.string()});
    const auto deadline = Clock::now() + kToolTimeout;
    while (!std::filesystem::exists(shot) && Clock::now() < deadline &&
           !wait_for_exit(zepha_, 0ms)) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(std::filesystem::exists(shot)) << errors();
    ASSERT_EQ(::kill(zepha_, SIGTERM), 0);
    EXPECT_EQ(wait_for_exit(zepha_, kToolTimeout), 1) << errors();
    zepha_ = -1;
    EXPECT_EQ(errors(), "");
}

TEST_F(WindowHostTest, QuitRequestEndsTheProgramWithStatus1) {
    start_zepha({"--no-mouse", "--scale", "1"});
    std::string id = window_id();
    ASSERT_FALSE(id.empty());
    // A termination request ends the program as closing the window does (there is no window
    // manager here to close it), also while the program sleeps waiting for a key.
    ASSERT_EQ(::kill(zepha_, SIGTERM), 0);
    EXPECT_EQ(wait_for_exit(zepha_, kToolTimeout), 1) << errors();
    zepha_ = -1;
}

// The rows of a record on the disk: the line of column names comes before them.
long record_rows(const std::filesystem::path& record) {
    std::ifstream in(record, std::ios::binary);
    std::string line;
    long rows = -1;
    while (std::getline(in, line)) {
        rows += line.starts_with("# ") ? 0 : 1;
    }
    return rows;
}

// A run that ended in the window leaves its whole record on the disk while the program waits
// for the user, so that the file can be opened then; the rows do not wait for the program's end.
TEST_F(WindowHostTest, RecordOnTheDiskIsWholeWhileTheProgramWaits) {
    const std::filesystem::path script = directory_ / "script.txt";
    const std::filesystem::path record = directory_ / "record.csv";
    std::ofstream(script) << "type 0.1\\n100\\n10\\n0\\n0\\n0\\n1\\n100\\n\ntype y\n";
    start_zepha({"--seed", "3", "--scale", "1", "--speed", "0", "--script", script.string(),
                 "--record", record.string()});
    auto rows_on_disk = [&] { return record_rows(record); };
    // The run takes a moment; the file then holds all of it while the program waits, alive.
    const auto deadline = Clock::now() + 60s;
    while (rows_on_disk() < 100 && Clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(rows_on_disk(), 100) << errors();
    EXPECT_EQ(::waitpid(zepha_, nullptr, WNOHANG), 0) << "the program ended: " << errors();
}

// The answers of --inputs come first, in a window as headless: with --go, or with a script that
// presses OK after them, the run goes to its end and the window is left to the user.
TEST_F(WindowHostTest, InputsAreTypedBeforeTheScriptAndTheUser) {
    const std::filesystem::path script = directory_ / "script.txt";
    std::ofstream(script) << "type y\n";
    const std::vector<std::string> options = {"--seed",  "3", "--scale",  "1",
                                              "--speed", "0", "--inputs", "0.1,100,10,0,0,0,1,100"};
    for (const std::vector<std::string>& more :
         {std::vector<std::string>{"--go"},
          std::vector<std::string>{"--script", script.string()}}) {
        SCOPED_TRACE(more[0]);
        const std::filesystem::path record = directory_ / ("record" + more[0] + ".csv");
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.insert(arguments.end(), {"--record", record.string()});
        start_zepha(arguments);
        auto rows_on_disk = [&] { return record_rows(record); };
        const auto deadline = Clock::now() + 60s;
        while (rows_on_disk() < 100 && Clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_EQ(rows_on_disk(), 100) << errors();
        EXPECT_EQ(::waitpid(zepha_, nullptr, WNOHANG), 0) << "the program ended: " << errors();
        ASSERT_EQ(::kill(zepha_, SIGTERM), 0);
        EXPECT_EQ(wait_for_exit(zepha_, kToolTimeout), 1) << errors();
        zepha_ = -1;
    }
}

struct StopCase {
    int signal;
    const char* name;
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowStopSignal : public WindowHostTest, public ::testing::WithParamInterface<StopCase> {};

// Mid-run, each stop signal, and SIGPIPE from an output whose reader went away, is the window
// closed: status 1, and the record and the trace end where the run stopped, on a whole row and
// a whole sequence.
TEST_P(WindowStopSignal, ClosesTheWindowAndLeavesWholeOutputs) {
    const std::filesystem::path script = directory_ / "script.txt";
    const std::filesystem::path record = directory_ / "record.csv";
    const std::filesystem::path trace = directory_ / "trace.bin";
    std::ofstream(script) << "type 0.1\\n100\\n10\\n0\\n0\\n0\\n1\\n100000000\\n\ntype y\n";
    start_zepha({"--seed", "3", "--scale", "1", "--speed", "0", "--script", script.string(),
                 "--record", record.string(), "--trace", trace.string()});
    // Rows reach the file in blocks; the first block on disk means the run is under way.
    const auto deadline = Clock::now() + 60s;
    std::error_code error;
    while (std::filesystem::file_size(record, error) == 0 || error) {
        ASSERT_LT(Clock::now(), deadline) << "the record never grew; zepha said: " << errors();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(::kill(zepha_, GetParam().signal), 0);
    EXPECT_EQ(wait_for_exit(zepha_, kToolTimeout), 1) << errors();
    zepha_ = -1;
    auto contents = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    EXPECT_EQ(test_support::record_fault(contents(record)), "");
    EXPECT_EQ(test_support::trace_fault(contents(trace)), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowStopSignal,
                         ::testing::Values(StopCase{SIGINT, "SIGINT"}, StopCase{SIGTERM, "SIGTERM"},
                                           StopCase{SIGHUP, "SIGHUP"},
                                           StopCase{SIGPIPE, "SIGPIPE"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
