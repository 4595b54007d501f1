// The window on a 1366 x 768 screen, the size of most classroom laptops and projectors: full
// screen with and without a window manager shows the picture where the scaling rule puts it,
// a click lands on the button under the pointer, and a press made the moment the pointer
// enters the window is never lost. The screen is read back from the X server.
// Skipped, with the reason, where Xvfb, xdotool or (for its cases) openbox is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <ios>
#include <sstream>
#include <string>
#include <vector>

#include "needs_tools.h"
#include "x_display.h"

#ifdef ZEPHA_TEST_HAVE_X11
#include <X11/Xlib.h>
// Xlib's None would stand for WindowManager::None below.
#undef None
#endif

namespace {

namespace fs = std::filesystem;
using test_support::run_tool;
using test_support::Screen;
using test_support::ToolResult;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;

// Colours as the program's palette shows them, each level of 0-15 times 17.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kBlue = 0x0000AA;       // colour 1, which the program sets to (0, 0, 10)
constexpr std::uint32_t kLightGrey = 0xBBBBBB;  // colour 7
constexpr std::uint32_t kWhite = 0xFFFFFF;      // colour 15

// Machine pixels of the confirmation screen and their colours: the main window's white face
// left and right of the window "スタート", its blue title bar, and the face of the OK button
// left of its label.
struct MachineFact {
    int x;
    int y;
    std::uint32_t colour;
};
constexpr MachineFact kConfirmationFacts[] = {
    {20, 350, kWhite},
    {600, 350, kWhite},
    {40, 20, kBlue},
    {95, 270, kLightGrey},
};
// Inside the OK button (90, 250)-(190, 280).
constexpr int kOkX = 140;
constexpr int kOkY = 265;

// The form filled in for a run of real-time movement long enough to be running still when
// the test ends; the script is then used up and the program waits at the confirmation bar.
constexpr const char* kFormScript = "type 0.1\\n100\\n10\\n0\\n0\\n0\\n1\\n100000000\\n\n";

// Where the picture stands on the screen, in screen pixels.
struct Place {
    int x;
    int y;
    int width;
    int height;
};

// The screen pixel at the centre of machine pixel (x, y) of a picture at `place`.
std::pair<int, int> screen_point(const Place& place, int x, int y) {
    return {place.x + (2 * x + 1) * place.width / (2 * 640),
            place.y + (2 * y + 1) * place.height / (2 * 400)};
}

std::string hex(std::uint32_t colour) {
    std::ostringstream text;
    text << "0x" << std::hex << colour;
    return text.str();
}

// The first fact about the picture at `place` that the screen does not show, or "".
std::string picture_fault(const Screen& screen, const Place& place) {
    if (screen.width != kScreenWidth || screen.height != kScreenHeight) {
        return "the screen is " + std::to_string(screen.width) + "x" +
               std::to_string(screen.height);
    }
    for (const MachineFact& fact : kConfirmationFacts) {
        const auto [x, y] = screen_point(place, fact.x, fact.y);
        if (screen.at(x, y) != fact.colour) {
            return "machine pixel (" + std::to_string(fact.x) + ", " + std::to_string(fact.y) +
                   ") at screen (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                   hex(screen.at(x, y)) + ", not " + hex(fact.colour);
        }
    }
    // Black all round the picture ...
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const bool inside = x >= place.x && x < place.x + place.width && y >= place.y &&
                                y < place.y + place.height;
            if (!inside && screen.at(x, y) != kBlack) {
                return "screen (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") outside the picture is " + hex(screen.at(x, y));
            }
        }
    }
    // ... and the backdrop's grey on each of its four edges, which are the margin of the page.
    auto lit = [&](int x, int y) { return (screen.at(x, y) & 0x808080) != 0; };
    const int right = place.x + place.width - 1;
    const int bottom = place.y + place.height - 1;
    bool left_lit = false, right_lit = false, top_lit = false, bottom_lit = false;
    for (int y = place.y; y <= bottom; ++y) {
        left_lit = left_lit || lit(place.x, y);
        right_lit = right_lit || lit(right, y);
    }
    for (int x = place.x; x <= right; ++x) {
        top_lit = top_lit || lit(x, place.y);
        bottom_lit = bottom_lit || lit(x, bottom);
    }
    if (!left_lit || !right_lit || !top_lit || !bottom_lit) {
        return "an edge of the picture shows no backdrop (left, right, top, bottom: " +
               std::to_string(left_lit) + std::to_string(right_lit) + std::to_string(top_lit) +
               std::to_string(bottom_lit) + ")";
    }
    return "";
}

int record_rows(const fs::path& record) {
    std::ifstream in(record);
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        rows += !line.empty() && line[0] >= '0' && line[0] <= '9' ? 1 : 0;
    }
    return rows;
}

enum class WindowManager { None, Openbox };
enum class WayIn { Option, F11 };

class WindowScalingTest : public ::testing::Test {
protected:
    void start_display(WindowManager manager) {
        ZEPHA_NEEDS_TOOLS("Xvfb", "xdotool");
        if (manager == WindowManager::Openbox) {
            ZEPHA_NEEDS_TOOLS("openbox");
        }
        xdotool_ = test_support::find_in_path("xdotool").value_or("");
        ASSERT_TRUE(fs::exists(ZEPHA_BINARY)) << "build the zepha target first: " << ZEPHA_BINARY;
        directory_ =
            fs::temp_directory_path() / ("window_scaling_test_" + std::to_string(::getpid()));
        fs::remove_all(directory_);
        fs::create_directories(directory_);
        const std::string server = x_.start(
            directory_, std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight));
        ASSERT_EQ(server, "");
        if (manager == WindowManager::Openbox) {
            ASSERT_EQ(x_.start_window_manager(), "");
        }
        // The pointer starts in the corner, where no window of 640 x 400 opened by the rule
        // reaches, so that a test's own move brings it into the window.
        xdotool({"mousemove", std::to_string(kScreenWidth - 1), std::to_string(kScreenHeight - 1)});
    }

    void TearDown() override {
        test_support::stop(zepha_);
        if (!directory_.empty() && !HasFailure()) {
            fs::remove_all(directory_);
        }
    }

    ToolResult xdotool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), xdotool_);
        ToolResult result = run_tool(arguments, {x_.display()});
        EXPECT_EQ(result.status, 0) << "xdotool " << arguments[1] << " failed: " << result.output;
        return result;
    }

    // A home and configuration folder of the test's own: the user's settings and pictures
    // folder stay untouched.
    fs::path home() const { return directory_ / "home"; }
    fs::path config() const { return directory_ / "config"; }

    // The program at the confirmation bar, the window named by its id.
    std::string start_at_confirmation_bar(const std::vector<std::string>& options) {
        fs::create_directories(home());
        fs::create_directories(config());
        std::ofstream(directory_ / "form.txt") << kFormScript;
        std::vector<std::string> arguments = {
            ZEPHA_BINARY,      "--seed",   "5",
            "--speed",         "0",        "--record",
            record().string(), "--script", (directory_ / "form.txt").string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        errors_ = directory_ / "zepha.err";
        const int errors = ::open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        zepha_ = test_support::spawn(
            arguments, {{x_.display(), "SDL_AUDIODRIVER=dummy", "HOME=" + home().string(),
                         "XDG_CONFIG_HOME=" + config().string()},
                        -1,
                        errors,
                        {}});
        ::close(errors);
        EXPECT_GT(zepha_, 0) << "zepha did not start";
        ToolResult search = xdotool({"search", "--sync", "--name", "^Zepha( |$)"});
        return search.output.substr(0, search.output.find('\n'));
    }

    // Waits until the picture stands at `place`; "" then, otherwise the last fault seen.
    std::string wait_for_picture(const Place& place) {
        std::string fault = "the screen could not be read";
        const auto deadline = Clock::now() + test_support::kToolTimeout;
        while (Clock::now() < deadline) {
            if (auto screen = x_.screen()) {
                fault = picture_fault(*screen, place);
                if (fault.empty()) {
                    return fault;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        return fault;
    }

    // True once the run has started: its first collisions are in the record.
    bool run_started() {
        const auto deadline = Clock::now() + test_support::kToolTimeout;
        while (Clock::now() < deadline) {
            if (record_rows(record()) > 0) {
                return true;
            }
            if (test_support::wait_for_exit(zepha_, 0ms)) {
                zepha_ = -1;
                return false;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    fs::path record() const { return directory_ / "record.csv"; }

    std::string errors() const {
        std::ifstream in(errors_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    test_support::XDisplay x_;
    std::string xdotool_;
    fs::path directory_;
    fs::path errors_;
    pid_t zepha_ = -1;
};

struct FullScreenCase {
    const char* name;
    WindowManager manager;
    WayIn way_in;
    bool whole_pixels_option;
    bool press_f6;  // whole pixels on, after full screen
    Place expected;
};

void PrintTo(const FullScreenCase& c, std::ostream* out) {
    *out << c.name;
}

// 1229 x 768 is the picture enlarged twice and reduced to the screen's height, centred; with
// whole pixels only, the single scale, centred.
constexpr Place kSharpFit{68, 0, 1229, 768};
constexpr Place kWholeScale{363, 184, 640, 400};

class FullScreen : public WindowScalingTest,
                   public ::testing::WithParamInterface<FullScreenCase> {};

TEST_P(FullScreen, ShowsThePictureByTheRuleAndAClickChoosesTheButtonUnderIt) {
    const FullScreenCase& c = GetParam();
    start_display(c.manager);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    std::vector<std::string> options;
    if (c.way_in == WayIn::Option) {
        options.push_back("--fullscreen");
    }
    if (c.whole_pixels_option) {
        options.push_back("--whole-pixels");
    }
    const std::string id = start_at_confirmation_bar(options);
    ASSERT_FALSE(id.empty()) << errors();
    if (c.way_in == WayIn::F11) {
        xdotool({"windowfocus", "--sync", id, "key", "F11"});
    }
    if (c.press_f6) {
        xdotool({"windowfocus", "--sync", id, "key", "F6"});
    }
    const std::string fault = wait_for_picture(c.expected);
    ASSERT_EQ(fault, "") << "zepha said: " << errors();

    ASSERT_EQ(record_rows(record()), 0) << "the run started before any choice";
    const auto [x, y] = screen_point(c.expected, kOkX, kOkY);
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    EXPECT_TRUE(run_started()) << "a click on OK at screen (" << x << ", " << y
                               << ") did not start the run; zepha said: " << errors();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FullScreen,
    ::testing::Values(
        FullScreenCase{"BareByOption", WindowManager::None, WayIn::Option, false, false, kSharpFit},
        FullScreenCase{"BareByF11", WindowManager::None, WayIn::F11, false, false, kSharpFit},
        FullScreenCase{"BareWholePixelsByF6", WindowManager::None, WayIn::Option, false, true,
                       kWholeScale},
        FullScreenCase{"ManagedByOption", WindowManager::Openbox, WayIn::Option, false, false,
                       kSharpFit},
        FullScreenCase{"ManagedByF11WholePixels", WindowManager::Openbox, WayIn::F11, true, false,
                       kWholeScale}),
    [](const auto& info) { return std::string(info.param.name); });

class FirstClick : public WindowScalingTest, public ::testing::WithParamInterface<WindowManager> {};

// The pointer comes into the window and presses at once, in one go: the press and its
// release reach the window together, between two of the program's mouse queries.
TEST_P(FirstClick, APressTheMomentThePointerEntersChooses) {
    start_display(GetParam());
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const std::string id = start_at_confirmation_bar({"--scale", "1"});
    ASSERT_FALSE(id.empty()) << errors();
    // The window is 640 x 400: the picture at its own size, the bar drawn once the OK
    // button's face shows. Where the window is, the screen tells.
    std::optional<Place> place;
    std::string fault = "no picture found";
    const auto deadline = Clock::now() + test_support::kToolTimeout;
    while (!place && Clock::now() < deadline) {
        if (auto screen = x_.screen()) {
            // The backdrop's first pixels (0, 0)-(3, 1): grey, grey, black, black over black,
            // black, grey, grey.
            for (int y = 0; !place && y + 400 <= screen->height; ++y) {
                for (int x = 0; !place && x + 640 <= screen->width; ++x) {
                    const std::uint32_t g = kLightGrey, b = kBlack;
                    if (screen->at(x, y) == g && screen->at(x + 1, y) == g &&
                        screen->at(x + 2, y) == b && screen->at(x + 3, y) == b &&
                        screen->at(x, y + 1) == b && screen->at(x + 1, y + 1) == b &&
                        screen->at(x + 2, y + 1) == g && screen->at(x + 3, y + 1) == g) {
                        const Place found{x, y, 640, 400};
                        bool all = true;
                        for (const MachineFact& fact : kConfirmationFacts) {
                            const auto [sx, sy] = screen_point(found, fact.x, fact.y);
                            all = all && screen->at(sx, sy) == fact.colour;
                        }
                        if (all) {
                            place = found;
                        }
                    }
                }
            }
        }
        if (!place) {
            std::this_thread::sleep_for(50ms);
        }
    }
    ASSERT_TRUE(place) << fault << "; zepha said: " << errors();
    ASSERT_EQ(record_rows(record()), 0) << "the run started before any choice";
    xdotool(
        {"mousemove", "--window", id, std::to_string(kOkX), std::to_string(kOkY), "click", "1"});
    EXPECT_TRUE(run_started()) << "the first press on OK was lost; zepha said: " << errors();
}

// Where a window is and how large, as xdotool reads it.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    return out << g.width << "x" << g.height << " at (" << g.x << ", " << g.y << ")";
}

class WindowPlaces : public WindowScalingTest {
protected:
    std::optional<Geometry> geometry(const std::string& id) {
        const ToolResult shell = xdotool({"getwindowgeometry", "--shell", id});
        Geometry g;
        int found = 0;
        std::istringstream lines(shell.output);
        for (std::string line; std::getline(lines, line);) {
            for (auto [name, field] :
                 {std::pair{"X=", &g.x}, std::pair{"Y=", &g.y}, std::pair{"WIDTH=", &g.width},
                  std::pair{"HEIGHT=", &g.height}}) {
                if (line.starts_with(name)) {
                    *field = std::stoi(line.substr(std::string_view(name).size()));
                    ++found;
                }
            }
        }
        return found == 4 ? std::optional<Geometry>(g) : std::nullopt;
    }

    // Waits until `id`'s geometry satisfies `wanted`; the last one read.
    template <class Wanted>
    std::optional<Geometry> wait_for_geometry(const std::string& id, Wanted&& wanted) {
        std::optional<Geometry> last;
        const auto deadline = Clock::now() + test_support::kToolTimeout;
        while (Clock::now() < deadline) {
            last = geometry(id);
            if (last && wanted(*last)) {
                return last;
            }
            std::this_thread::sleep_for(50ms);
        }
        return last;
    }

    std::string title(const std::string& id) {
        const std::string name = xdotool({"getwindowname", id}).output;
        return name.substr(0, name.find('\n'));
    }

    // Waits until the title holds `part`, or no longer does; the last title read.
    std::string wait_for_title(const std::string& id, const std::string& part, bool held = true) {
        std::string last;
        const auto deadline = Clock::now() + test_support::kToolTimeout;
        while (Clock::now() < deadline) {
            last = title(id);
            if ((last.find(part) != std::string::npos) == held) {
                break;
            }
            std::this_thread::sleep_for(50ms);
        }
        return last;
    }

    // Asks the window manager to maximise `id`, as its title bar's button does (EWMH).
    void maximise(const std::string& id) {
#ifdef ZEPHA_TEST_HAVE_X11
        const std::string name = x_.display().substr(std::string_view("DISPLAY=").size());
        Display* display = XOpenDisplay(name.c_str());
        ASSERT_NE(display, nullptr) << "cannot open " << name;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = std::stoul(id);
        event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;  // add
        event.xclient.data.l[1] =
            static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        event.xclient.data.l[2] =
            static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        event.xclient.data.l[3] = 1;  // from an application
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XCloseDisplay(display);
#else
        FAIL() << "needs Xlib (libx11-dev) to ask for a maximised window; "
                  "tools/install-deps.sh installs it";
#endif
    }
};

struct ScaleCase {
    const char* name;
    WindowManager manager;
    const char* scale;
    const char* line;  // what zepha says of it on standard error, or nothing
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << c.name;
}

class ScaleOnTheScreen : public WindowPlaces, public ::testing::WithParamInterface<ScaleCase> {};

// A --scale larger than the screen's usable area opens the window at the largest scale that
// fits, wholly on the screen, and says so in one line; one that fits is taken as it is.
TEST_P(ScaleOnTheScreen, OpensWhollyOnTheScreen) {
    const ScaleCase& c = GetParam();
    start_display(c.manager);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const std::string id = start_at_confirmation_bar({"--scale", c.scale});
    ASSERT_FALSE(id.empty()) << errors();
    const std::optional<Geometry> g =
        wait_for_geometry(id, [](const Geometry& g) { return g.width == 640 && g.height == 400; });
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width, 640) << *g;
    EXPECT_EQ(g->height, 400) << *g;
    EXPECT_GE(g->x, 0) << *g;
    EXPECT_GE(g->y, 0) << *g;
    EXPECT_LE(g->x + g->width, kScreenWidth) << *g;
    EXPECT_LE(g->y + g->height, kScreenHeight) << *g;
    EXPECT_EQ(errors(), c.line == nullptr ? std::string() : std::string("zepha: ") + c.line + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ScaleOnTheScreen,
    ::testing::Values(
        ScaleCase{"BareTwo", WindowManager::None, "2",
                  "--scale 2 does not fit the screen's usable area of 1366 x 768; the window "
                  "opens at scale 1"},
        ScaleCase{"ManagedThree", WindowManager::Openbox, "3",
                  "--scale 3 does not fit the screen's usable area of 1366 x 768; the window "
                  "opens at scale 1"},
        ScaleCase{"BareSixtyFour", WindowManager::None, "64",
                  "--scale 64 does not fit the screen's usable area of 1366 x 768; the window "
                  "opens at scale 1"},
        ScaleCase{"ManagedOne", WindowManager::Openbox, "1", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Before { Maximised, Resized };

class BackFromFullScreen : public WindowPlaces, public ::testing::WithParamInterface<Before> {};

// F11 twice under a window manager: the window comes back as it was, maximised or at the size
// it was given.
TEST_P(BackFromFullScreen, TheWindowIsAsItWas) {
    start_display(WindowManager::Openbox);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const std::string id = start_at_confirmation_bar({"--scale", "1"});
    ASSERT_FALSE(id.empty()) << errors();
    ASSERT_TRUE(wait_for_geometry(id, [](const Geometry& g) { return g.width == 640; }));
    std::optional<Geometry> before;
    if (GetParam() == Before::Maximised) {
        maximise(id);
        if (HasFatalFailure()) {
            return;
        }
        before = wait_for_geometry(id, [](const Geometry& g) { return g.width == kScreenWidth; });
        ASSERT_TRUE(before && before->width == kScreenWidth) << "not maximised";
    } else {
        xdotool({"windowsize", "--sync", id, "800", "500"});
        before = wait_for_geometry(id, [](const Geometry& g) { return g.width == 800; });
        ASSERT_TRUE(before && before->width == 800 && before->height == 500) << "not resized";
    }
    xdotool({"windowfocus", "--sync", id, "key", "F11"});
    const Geometry full{0, 0, kScreenWidth, kScreenHeight};
    const std::optional<Geometry> covering =
        wait_for_geometry(id, [&](const Geometry& g) { return g == full; });
    ASSERT_TRUE(covering && *covering == full) << "not full screen";
    xdotool({"windowfocus", "--sync", id, "key", "F11"});
    const std::optional<Geometry> after =
        wait_for_geometry(id, [&](const Geometry& g) { return g == *before; });
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, *before);
}

INSTANTIATE_TEST_SUITE_P(States, BackFromFullScreen,
                         ::testing::Values(Before::Maximised, Before::Resized),
                         [](const auto& info) {
                             return std::string(info.param == Before::Maximised ? "Maximised"
                                                                                : "Resized");
                         });

struct ShotCase {
    const char* name;
    bool pictures;       // $HOME/Pictures there
    bool user_dirs;      // user-dirs.dirs names $HOME/Bilder
    bool shots;          // --shots names a folder of its own
    const char* folder;  // where the shot lands, under the test's folder
};

void PrintTo(const ShotCase& c, std::ostream* out) {
    *out << c.name;
}

class ShotsFolder : public WindowPlaces, public ::testing::WithParamInterface<ShotCase> {};

// F12 saves into --shots, else the pictures folder the desktop names, else ~/Pictures; the
// title names the file.
TEST_P(ShotsFolder, F12SavesWhereTheUserKeepsPictures) {
    const ShotCase& c = GetParam();
    ZEPHA_NEEDS_TOOLS("xdg-user-dir");
    start_display(WindowManager::None);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    fs::create_directories(home() / "Bilder");
    if (c.pictures) {
        fs::create_directories(home() / "Pictures");
    }
    fs::create_directories(config());
    if (c.user_dirs) {
        std::ofstream(config() / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    }
    std::vector<std::string> options = {"--scale", "1"};
    if (c.shots) {
        fs::create_directories(directory_ / "shots");
        options.insert(options.end(), {"--shots", (directory_ / "shots").string()});
    }
    const std::string id = start_at_confirmation_bar(options);
    ASSERT_FALSE(id.empty()) << errors();
    xdotool({"windowfocus", "--sync", id, "key", "F12"});
    const std::string saved = wait_for_title(id, "saved ");
    const std::size_t at = saved.find("saved ");
    ASSERT_NE(at, std::string::npos) << saved << "; zepha said: " << errors();
    const fs::path shot = saved.substr(at + 6);
    EXPECT_EQ(shot.parent_path(), directory_ / c.folder) << saved;
    EXPECT_TRUE(shot.filename().string().starts_with("zepha-")) << saved;
    EXPECT_TRUE(fs::is_regular_file(shot)) << shot;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ShotsFolder,
    ::testing::Values(ShotCase{"UserDirs", true, true, false, "home/Bilder"},
                      ShotCase{"Pictures", true, false, false, "home/Pictures"},
                      ShotCase{"ShotsOverPictures", true, true, true, "shots"}),
    [](const auto& info) { return std::string(info.param.name); });

// A shot that cannot be saved says why in the title, for a few seconds, and on standard error.
TEST_F(ShotsFolder, AFailureSaysWhyInTheTitle) {
    start_display(WindowManager::None);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const fs::path shots = directory_ / "shots";
    fs::create_directories(shots);
    const std::string id = start_at_confirmation_bar({"--scale", "1", "--shots", shots.string()});
    ASSERT_FALSE(id.empty()) << errors();
    fs::remove_all(shots);
    xdotool({"windowfocus", "--sync", id, "key", "F12"});
    const std::string failed = wait_for_title(id, "not saved");
    EXPECT_NE(failed.find("screenshot not saved: "), std::string::npos) << failed;
    EXPECT_NE(failed.find("No such file or directory"), std::string::npos) << failed;
    EXPECT_NE(errors().find("zepha: screenshot not saved: "), std::string::npos) << errors();
    // The notice goes: the title is the plain one again.
    const std::string later = wait_for_title(id, "not saved", false);
    EXPECT_EQ(later.find("not saved"), std::string::npos) << later;
}

class KeptSettings : public WindowPlaces {
protected:
    // zepha with `options` alone, waiting at the form, its window's id.
    std::string start(const std::vector<std::string>& options) {
        fs::create_directories(home());
        fs::create_directories(config());
        std::vector<std::string> arguments = {ZEPHA_BINARY};
        arguments.insert(arguments.end(), options.begin(), options.end());
        errors_ = directory_ / "zepha.err";
        const int errors = ::open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        zepha_ = test_support::spawn(
            arguments, {{x_.display(), "SDL_AUDIODRIVER=dummy", "HOME=" + home().string(),
                         "XDG_CONFIG_HOME=" + config().string()},
                        -1,
                        errors,
                        {}});
        ::close(errors);
        EXPECT_GT(zepha_, 0) << "zepha did not start";
        ToolResult search = xdotool({"search", "--sync", "--name", "^Zepha( |$)"});
        return search.output.substr(0, search.output.find('\n'));
    }

    // Ends zepha with Ctrl+Q, as closing the window would.
    void end(const std::string& id) {
        xdotool({"windowfocus", "--sync", id, "key", "ctrl+q"});
        EXPECT_EQ(test_support::wait_for_exit(zepha_, test_support::kToolTimeout), 1) << errors();
        zepha_ = -1;
    }

    fs::path settings() const { return config() / "zepha" / "settings"; }

    std::string kept() const {
        std::ifstream in(settings());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool kept_has(const std::string& line) const {
        return ("\n" + kept()).find("\n" + line + "\n") != std::string::npos;
    }
};

// A pace set with F7 and a language given once are there at the next start; the command line
// wins over them, and what it gave is kept in turn.
TEST_F(KeptSettings, PaceAndLanguageAreThereAtTheNextStart) {
    start_display(WindowManager::None);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    std::string id = start({"--seed", "5", "--lang", "en"});
    ASSERT_FALSE(id.empty()) << errors();
    ASSERT_NE(wait_for_title(id, " - 60 collisions/s").find("60 collisions/s"), std::string::npos);
    xdotool({"windowfocus", "--sync", id, "key", "F7"});
    ASSERT_NE(wait_for_title(id, " - 30 collisions/s").find("30 collisions/s"), std::string::npos);
    end(id);
    EXPECT_TRUE(kept_has("speed=30")) << kept();
    EXPECT_TRUE(kept_has("lang=en")) << kept();

    id = start({"--seed", "5"});
    const std::string title = wait_for_title(id, " - 30 collisions/s");
    EXPECT_NE(title.find(" - 30 collisions/s"), std::string::npos) << title;
    EXPECT_NE(title.find("F1: help"), std::string::npos) << title;
    end(id);

    id = start({"--seed", "5", "--speed", "120"});
    const std::string given = wait_for_title(id, " - 120 collisions/s");
    EXPECT_NE(given.find(" - 120 collisions/s"), std::string::npos) << given;
    end(id);
    EXPECT_TRUE(kept_has("speed=120")) << kept();
    EXPECT_EQ(errors(), "");
}

// The window's size, whole pixels, its maximised state and full screen come back as left.
TEST_F(KeptSettings, TheWindowComesBackAsItWasLeft) {
    start_display(WindowManager::Openbox);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    std::string id = start({"--seed", "5"});
    ASSERT_FALSE(id.empty()) << errors();
    ASSERT_TRUE(wait_for_geometry(id, [](const Geometry& g) { return g.width == 640; }));
    xdotool({"windowsize", "--sync", id, "800", "500"});
    ASSERT_TRUE(wait_for_geometry(id, [](const Geometry& g) { return g.width == 800; }));
    xdotool({"windowfocus", "--sync", id, "key", "F6"});
    wait_for_title(id, "whole pixels only");
    end(id);
    EXPECT_TRUE(kept_has("window=800x500")) << kept();
    EXPECT_TRUE(kept_has("whole-pixels=yes")) << kept();
    EXPECT_TRUE(kept_has("maximised=no")) << kept();
    EXPECT_TRUE(kept_has("fullscreen=no")) << kept();

    id = start({"--seed", "5"});
    std::optional<Geometry> g =
        wait_for_geometry(id, [](const Geometry& g) { return g.width == 800 && g.height == 500; });
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width, 800) << *g;
    EXPECT_EQ(g->height, 500) << *g;
    maximise(id);
    ASSERT_TRUE(wait_for_geometry(id, [](const Geometry& g) { return g.width == kScreenWidth; }));
    end(id);
    EXPECT_TRUE(kept_has("maximised=yes")) << kept();
    EXPECT_TRUE(kept_has("window=800x500")) << kept();

    id = start({"--seed", "5"});
    g = wait_for_geometry(id, [](const Geometry& g) { return g.width == kScreenWidth; });
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width, kScreenWidth) << "not maximised again: " << *g;
    xdotool({"windowfocus", "--sync", id, "key", "F11"});
    const Geometry full{0, 0, kScreenWidth, kScreenHeight};
    ASSERT_TRUE(wait_for_geometry(id, [&](const Geometry& g) { return g == full; }));
    end(id);
    EXPECT_TRUE(kept_has("fullscreen=yes")) << kept();
    EXPECT_TRUE(kept_has("maximised=yes")) << kept();

    id = start({"--seed", "5"});
    g = wait_for_geometry(id, [&](const Geometry& g) { return g == full; });
    ASSERT_TRUE(g);
    EXPECT_EQ(*g, full);
    end(id);
    EXPECT_EQ(errors(), "");
}

// A kept window larger than this screen (kept on a larger one) opens within its usable area,
// and --scale wins over the kept size.
TEST_F(KeptSettings, AKeptSizeFitsTheScreen) {
    start_display(WindowManager::None);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    fs::create_directories(settings().parent_path());
    std::ofstream(settings()) << "window=4000x3000\n";
    std::string id = start({"--seed", "5"});
    ASSERT_FALSE(id.empty()) << errors();
    std::optional<Geometry> g = wait_for_geometry(
        id, [](const Geometry& g) { return g.width == kScreenWidth && g.height == kScreenHeight; });
    ASSERT_TRUE(g);
    EXPECT_EQ(*g, (Geometry{0, 0, kScreenWidth, kScreenHeight}));
    end(id);

    std::ofstream(settings(), std::ios::trunc) << "window=1000x700\n";
    id = start({"--seed", "5", "--scale", "1"});
    g = wait_for_geometry(id, [](const Geometry& g) { return g.width == 640; });
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width, 640) << *g;
    EXPECT_EQ(g->height, 400) << *g;
    end(id);
    EXPECT_EQ(errors(), "");
}

// A damaged file is ignored with one line and written anew at the end; --no-settings neither
// reads nor writes it.
TEST_F(KeptSettings, ADamagedFileIsIgnoredAndNoSettingsKeepsNothing) {
    start_display(WindowManager::None);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    fs::create_directories(settings().parent_path());
    std::ofstream(settings()) << "speed=fast\n";
    std::string id = start({"--seed", "5"});
    ASSERT_FALSE(id.empty()) << errors();
    EXPECT_NE(wait_for_title(id, " - 60 collisions/s").find(" - 60 collisions/s"),
              std::string::npos);
    end(id);
    EXPECT_EQ(errors(), "zepha: settings " + settings().string() +
                            " ignored: line 1: speed is not a whole number, 0 or more\n");
    EXPECT_TRUE(kept_has("speed=60")) << kept();

    std::ofstream(settings(), std::ios::trunc) << "speed=240\n";
    id = start({"--seed", "5", "--no-settings"});
    EXPECT_NE(wait_for_title(id, " - 60 collisions/s").find(" - 60 collisions/s"),
              std::string::npos);
    xdotool({"windowfocus", "--sync", id, "key", "F8"});
    wait_for_title(id, " - 120 collisions/s");
    end(id);
    EXPECT_EQ(kept(), "speed=240\n");
    EXPECT_EQ(errors(), "");
}

class CtrlQ : public WindowScalingTest, public ::testing::WithParamInterface<WindowManager> {};

// Ctrl+Q ends the program as closing its window does: status 1, the record complete.
TEST_P(CtrlQ, EndsAsClosingTheWindowDoes) {
    start_display(GetParam());
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const std::string id = start_at_confirmation_bar({"--scale", "1"});
    ASSERT_FALSE(id.empty()) << errors();
    // A plain q is the program's key and ends nothing.
    xdotool({"windowfocus", "--sync", id, "key", "q"});
    EXPECT_EQ(test_support::wait_for_exit(zepha_, 300ms), std::nullopt);
    xdotool({"windowfocus", "--sync", id, "key", "ctrl+q"});
    EXPECT_EQ(test_support::wait_for_exit(zepha_, test_support::kToolTimeout), 1) << errors();
    zepha_ = -1;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, CtrlQ,
                         ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         [](const auto& info) {
                             return std::string(info.param == WindowManager::None ? "Bare"
                                                                                  : "Managed");
                         });

INSTANTIATE_TEST_SUITE_P(WindowManagers, FirstClick,
                         ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         [](const auto& info) {
                             return std::string(info.param == WindowManager::None ? "Bare"
                                                                                  : "Managed");
                         });

}  // namespace
