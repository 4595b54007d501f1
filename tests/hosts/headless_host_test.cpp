// The headless host's sync rule, shown with small programs of our own: inputs wait for the one
// before to be taken, outputs wait for the program to be idle, and a used-up script ends a
// waiting program with status 3.
#include "headless/headless_host.h"
#include "shared/text_plane_text.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "native/png_writer.h"
#include "platform/bgi.h"
#include "platform/dos.h"
#include "platform/frame.h"
#include "platform/libc.h"
#include "temp_folder.h"

namespace zepha::hosts {
namespace {

// What the small programs saw, for the tests to compare against what the script gave.
struct Observed {
    std::vector<int> keys;
    // Zero means the read found an empty buffer and had to block; one means the key was already
    // there, as after a successful kbhit.
    std::vector<std::size_t> buffered_at_read;  // keys waiting when the program came to read
    // Stays -1 unless a counting program got its key, so a run that ended early cannot pass for
    // one with zero polls.
    long polls_before_key = -1;
    struct MouseState {
        int ax, cx, dx;
        bool operator==(const MouseState&) const = default;
    };
    // Holds changes only, not every query: record_mouse drops a state equal to the one before it.
    std::vector<MouseState> mouse_changes;
    int progress = 0;  // how far a program has gone, for outputs to be checked against
};
// The small programs take no arguments and return nothing, so they report through this one object.
// SetUp clears it before a test; a test that compares it after several runs must clear it between
// them as well.
Observed observed;

// Interrupt 0x33 with ax = 3 asks for buttons and position. The answer has the left button in ax,
// 0xFFFF while it is down, and the pointer in cx and dx.
Observed::MouseState query_mouse() {
    pc98::REGS in{}, out{};
    in.x.ax = 3;
    pc98::int86(0x33, &in, &out);
    return {out.x.ax, out.x.cx, out.x.dx};
}

// Polling loops query an unknown number of times, so only a state that differs from the last one
// is kept: up, up, down, down, up gives three entries, however many polls there were.
void record_mouse(const Observed::MouseState& state) {
    if (observed.mouse_changes.empty() || observed.mouse_changes.back() != state) {
        observed.mouse_changes.push_back(state);
    }
}

int read_key() {
    // The size must be taken before getch, which removes the key and may block until one comes.
    observed.buffered_at_read.push_back(pc98::Machine::current().keyboard().size());
    int key = pc98::getch();
    observed.keys.push_back(key);
    return key;
}

// Sets the colours the programs draw with: number 4 is red and number 2 green, both at level 12.
// The pixel tests expect that level as 0xCC, which is 12 times 17.
void open_graphics() {
    int driver = pc98::DETECT;
    int mode = 0;
    pc98::initgraph(&driver, &mode, "");
    pc98::setrgbpalette(0, 0, 0, 0);
    pc98::setrgbpalette(2, 0, 12, 0);
    pc98::setrgbpalette(4, 12, 0, 0);
}

// Draws a red square, waits for a key, draws a green one, waits again.
void draw_wait_draw_wait() {
    open_graphics();
    pc98::setfillstyle(pc98::SOLID_FILL, 4);
    pc98::bar(10, 100, 19, 109);
    pc98::printf("ready");
    read_key();
    pc98::setfillstyle(pc98::SOLID_FILL, 2);
    pc98::bar(30, 100, 39, 109);
    read_key();
    // Status 1 marks a program that reached its own end. The tests tell it from 3, when the script
    // was used up, and 2, when an output could not be written.
    pc98::exit(1);
}

void read_four_keys() {
    for (int i = 0; i < 4; ++i) {
        // Reads 0 and 2 block at once, reads 1 and 3 first wait for kbhit, so both ways of taking
        // a key alternate within one script.
        if (i % 2 == 0) {
            read_key();
        } else {
            // Keys taken through a polling loop follow the same rule as a blocking read.
            while (pc98::kbhit() == 0) {
            }
            read_key();
        }
    }
    pc98::exit(1);
}

// Polls keyboard and mouse like a button bar until the left button was pressed and let go.
void wait_for_click() {
    // The button is up at the start too, so a release counts only after a press was seen; without
    // this flag the first query could end the program.
    bool pressed = false;
    for (;;) {
        // Reading only after kbhit reports a key keeps read_key from blocking, which would stop
        // the mouse queries below it.
        if (pc98::kbhit() != 0) {
            read_key();
        }
        Observed::MouseState state = query_mouse();
        record_mouse(state);
        if (state.ax != 0) {
            pressed = true;
        } else if (pressed) {
            pc98::exit(1);
        }
    }
}

// The same wait without any keyboard poll, so the host has only the mouse queries to hand its
// input over.
void wait_for_click_mouse_only() {
    bool pressed = false;
    for (;;) {
        Observed::MouseState state = query_mouse();
        record_mouse(state);
        if (state.ax != 0) {
            pressed = true;
        } else if (pressed) {
            pc98::exit(1);
        }
    }
}

// Counts the polls that found no key; the one that finds it ends the loop uncounted. After "polls
// 5" five polls return 0 and the sixth sees the key, so the count is 5.
void count_polls_idle() {
    long polls = 0;
    while (pc98::kbhit() == 0) {
        ++polls;
    }
    observed.polls_before_key = polls;
    read_key();
    pc98::exit(1);
}

void count_polls_drawing() {
    open_graphics();
    long polls = 0;
    while (pc98::kbhit() == 0) {
        // Drawing between polls keeps the program from looking idle. The remainder keeps x within
        // 0 to 639, however long the loop runs.
        pc98::putpixel(static_cast<int>(polls % 640), 0, 4);
        ++polls;
    }
    observed.polls_before_key = polls;
    read_key();
    pc98::exit(1);
}

// Like a run's pause: once the left button is seen held, only the mouse is polled until it is
// let go.
void pause_while_held() {
    for (;;) {
        pc98::kbhit();
        if (query_mouse().ax != 0) {
            // No keyboard poll happens in here, so a script still counting polls has to stop
            // counting; otherwise the release would not come and this loop would not end.
            while (query_mouse().ax != 0) {
            }
            pc98::exit(1);
        }
    }
}

// A run of fifty drawn collisions, then a blocking read.
void run_then_wait() {
    open_graphics();
    for (int i = 0; i < 50; ++i) {
        pc98::putpixel(i, 200, 4);
        // Set after the drawing and before the polls, so an output made too early, at one of those
        // polls, would record a number below 50 or miss the text "done".
        observed.progress = i + 1;
        pc98::kbhit();
        query_mouse();
    }
    pc98::printf("done");
    read_key();
    pc98::exit(1);
}

// Draws for a while between polls, then spins on the keyboard without drawing.
void draw_then_spin() {
    open_graphics();
    for (int i = 0; i < 100; ++i) {
        pc98::putpixel(i, 0, 4);
        pc98::kbhit();
    }
    // Reached only after all hundred polls of the drawing loop, so a 1 here proves that the
    // used-up script did not end the program while it was still drawing.
    observed.progress = 1;
    // This loop has no way out of its own; the host has to end the program from within kbhit.
    for (;;) {
        pc98::kbhit();
    }
}

void read_key_then_look_at_mouse() {
    read_key();
    // One single query after the key, so it shows just the state the mouse was left in, not the
    // steps that led there.
    record_mouse(query_mouse());
    pc98::exit(1);
}

void poll_both_until_key() {
    while (pc98::kbhit() == 0) {
        query_mouse();
    }
    read_key();
    pc98::exit(1);
}

// Makes no keyboard call at all, so a key given to it stays untaken and the host has to end the
// run.
void mouse_only_forever() {
    for (;;) {
        query_mouse();
    }
}

void say_bye_after_key() {
    read_key();
    pc98::printf("bye");
    pc98::exit(1);
}

// Records what the machine shows at the moment each output is due.
class RecordingOutputs final : public ScriptOutputs {
public:
    struct Output {
        std::string path;
        std::vector<std::uint32_t> frame;
        std::string text;
        int progress;
    };
    std::vector<Output> outputs;

    // Copies the frame and the text at the moment of the call, since the machine goes on changing
    // afterwards. The other two outputs come here too, so a test can look at pixels and text
    // whichever kind its script asked for.
    void shot(const pc98::Machine& machine, const std::string& path) override {
        Output output{path, std::vector<std::uint32_t>(pc98::kFrameWidth * pc98::kFrameHeight),
                      text_plane_utf8(machine.console()), observed.progress};
        // The cursor phase is fixed, so the frame does not depend on when the shot is taken.
        pc98::compose_frame(machine, pc98::CursorPhase::Shown, output.frame);
        outputs.push_back(std::move(output));
    }
    void page(const pc98::Machine& machine, int, const std::string& path) override {
        shot(machine, path);
    }
    void text(const pc98::Machine& machine, const std::string& path) override {
        shot(machine, path);
    }
};

struct RunResult {
    int status;
    std::string errors;
};

class HeadlessHostTest : public ::testing::Test {
protected:
    void SetUp() override { observed = Observed{}; }

    // Parses the script, runs the program under a host that follows it, and returns the exit
    // status with all that went to stderr. With null outputs the host writes real files. The name
    // "s.txt" is what error messages show before the line number.
    RunResult run(std::string_view script_text, ProgramEntry program,
                  ScriptOutputs* outputs = nullptr, Options options = {}) {
        ScriptParse parse = parse_script(script_text, "s.txt");
        EXPECT_TRUE(parse.script) << parse.error;
        // The expectation above records a failure but does not stop, so this return keeps an empty
        // script from being dereferenced below.
        if (!parse.script) {
            return {-1, parse.error};
        }
        HeadlessHost host(std::move(*parse.script), outputs);
        ::testing::internal::CaptureStderr();
        int status = run_program(host, options, program);
        return {status, ::testing::internal::GetCapturedStderr()};
    }

    std::filesystem::path temporary_dir() { return folder_.path(); }

    test_support::TempFolder folder_{"headless-host"};
};

void expect_pixel(const std::vector<std::uint32_t>& frame, int x, int y, std::uint32_t rgb) {
    // Pixels lie row by row: at a width of 640, the point (10, 100) is at 100 * 640 + 10 = 64010.
    std::uint32_t actual = frame[static_cast<std::size_t>(y * pc98::kFrameWidth + x)];
    EXPECT_EQ(actual, rgb) << "pixel (" << x << ", " << y << "): expected 0x" << std::hex << rgb
                           << ", got 0x" << actual;
}

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xCC0000;    // levels (12, 0, 0)
constexpr std::uint32_t kGreen = 0x00CC00;  // levels (0, 12, 0)

// The first shot must fall in the first read, with red drawn and green not yet. Key 65 then lets
// the program go on to its second read, where the second shot finds both squares.
TEST_F(HeadlessHostTest, ShotWhileBlockedInGetchShowsWhatWasDrawnBeforeIt) {
    RecordingOutputs outputs;
    RunResult result =
        run("shot before.png\nkey 65\nshot after.png\n", draw_wait_draw_wait, &outputs);
    ASSERT_EQ(outputs.outputs.size(), 2u);
    const auto& before = outputs.outputs[0].frame;
    expect_pixel(before, 10, 100, kRed);
    // The far corner given to bar belongs to the square, so (19, 109) is filled as well as (10,
    // 100).
    expect_pixel(before, 19, 109, kRed);
    expect_pixel(before, 30, 100, kBlack);
    const auto& after = outputs.outputs[1].frame;
    expect_pixel(after, 10, 100, kRed);
    expect_pixel(after, 30, 100, kGreen);
    expect_pixel(after, 39, 109, kGreen);
    EXPECT_TRUE(outputs.outputs[0].text.starts_with("ready\n")) << outputs.outputs[0].text;

    // The script is used up while the program waits in its second read.
    EXPECT_EQ(observed.keys, std::vector<int>{65});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.errors, "zepha: script ended while the program waits for input\n");
}

TEST_F(HeadlessHostTest, KeysArriveInOrderOneAtATime) {
    // The doubled backslash gives the script a backslash and an n, which it types as Enter, read
    // as 0x1C; the plain \n after it ends the script line.
    RunResult result = run("type a\\n\nkey esc\nkey up\n", read_four_keys);
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_EQ(observed.keys, (std::vector<int>{'a', 0x1C, 0x1B, 0x0B}));
    // The next key is given only after the program has taken the one before, so none waits
    // in the buffer when a blocking read starts.
    EXPECT_EQ(observed.buffered_at_read, (std::vector<std::size_t>{0, 1, 0, 1}));
}

TEST_F(HeadlessHostTest, ClickIsSeenPressedThenReleased) {
    struct Case {
        const char* name;
        ProgramEntry program;
    };
    const Case cases[] = {{"keyboard and mouse", wait_for_click},
                          {"mouse only", wait_for_click_mouse_only}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        observed = Observed{};
        RunResult result = run("click 100 200\n", c.program);
        EXPECT_EQ(result.status, 1) << result.errors;
        // The press comes with the first query, so no state before it is seen.
        const std::vector<Observed::MouseState> expected = {{0xFFFF, 100, 200}, {0, 100, 200}};
        EXPECT_EQ(observed.mouse_changes, expected);
    }
}

TEST_F(HeadlessHostTest, ButtonsHeldAndMovedAreEachSeen) {
    observed = Observed{};
    RunResult result = run("move 5 6\ndown\nmove 7 8\nup\n", wait_for_click);
    EXPECT_EQ(result.status, 1) << result.errors;
    // Four script lines give four entries. If the host gave "move 5 6" and "down" before one and
    // the same query, {0, 5, 6} would be missing.
    const std::vector<Observed::MouseState> expected = {
        {0, 5, 6}, {0xFFFF, 5, 6}, {0xFFFF, 7, 8}, {0, 7, 8}};
    EXPECT_EQ(observed.mouse_changes, expected);
}

TEST_F(HeadlessHostTest, PollsLetTheProgramPollBeforeTheNextInput) {
    struct Case {
        const char* name;
        ProgramEntry program;
        long polls;
    };
    const Case cases[] = {{"idle", count_polls_idle, 1},
                          {"idle", count_polls_idle, 5},
                          {"drawing", count_polls_drawing, 1},
                          {"drawing", count_polls_drawing, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " polls " + std::to_string(c.polls));
        observed = Observed{};
        RunResult result = run("polls " + std::to_string(c.polls) + "\nkey 32\n", c.program);
        EXPECT_EQ(result.status, 1) << result.errors;
        EXPECT_EQ(observed.polls_before_key, c.polls);
        EXPECT_EQ(observed.keys, std::vector<int>{32});
    }
}

TEST_F(HeadlessHostTest, PollsEndWhenTheProgramStopsPollingTheKeyboard) {
    struct Case {
        const char* name;
        const char* script;
        ProgramEntry program;
    };
    // Neither program makes 1000 keyboard polls: the first blocks in getch without any, the second
    // turns to the mouse once the button is down. If the host insisted on the full count, both
    // would hang.
    const Case cases[] = {{"blocking read", "polls 1000\nkey 32\n", say_bye_after_key},
                          {"mouse-only loop", "down\npolls 1000\nup\n", pause_while_held}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult result = run(c.script, c.program);
        EXPECT_EQ(result.status, 1) << result.errors;
    }
}

TEST_F(HeadlessHostTest, OutputsWaitUntilTheProgramIsIdle) {
    RecordingOutputs outputs;
    RunResult result = run("shot run.png\n", run_then_wait, &outputs);
    ASSERT_EQ(outputs.outputs.size(), 1u);
    // All fifty passes were done when the shot was taken, although the program polled keyboard and
    // mouse in each of them.
    EXPECT_EQ(outputs.outputs[0].progress, 50);
    expect_pixel(outputs.outputs[0].frame, 49, 200, kRed);
    EXPECT_TRUE(outputs.outputs[0].text.starts_with("done\n")) << outputs.outputs[0].text;
    EXPECT_EQ(result.status, 3);
}

TEST_F(HeadlessHostTest, UsedUpScriptEndsOnlyOnceTheProgramWaits) {
    // The empty script is used up from the start, so only the rule that the program must be
    // waiting lets it finish its drawing.
    RunResult result = run("", draw_then_spin);
    EXPECT_EQ(observed.progress, 1);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.errors, "zepha: script ended while the program waits for input\n");
}

TEST_F(HeadlessHostTest, MouseInputDuringABlockingReadIsTakenAtOnce) {
    // A program blocked in getch makes no mouse query, so a move that waited to be seen would hold
    // back key 32 for good. Both moves are applied at once and only the last position, 7, 8,
    // shows.
    RunResult result = run("move 5 6\nmove 7 8\nkey 32\n", read_key_then_look_at_mouse);
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_EQ(observed.mouse_changes, (std::vector<Observed::MouseState>{{0, 7, 8}}));
}

TEST_F(HeadlessHostTest, WithoutAMouseDriverMouseInputIsTakenAtOnce) {
    Options options;
    options.no_mouse = true;
    // No query can see the click, so the key after it must come regardless.
    RunResult result = run("click 1 1\nkey 32\n", poll_both_until_key, nullptr, options);
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_EQ(observed.keys, std::vector<int>{32});
}

TEST_F(HeadlessHostTest, ProgramThatNeverTakesTheInputEndsWithItsLine) {
    RunResult result = run("# a key the program never reads\nkey 32\n", mouse_only_forever);
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.errors.find("s.txt:2"), std::string::npos) << result.errors;
}

TEST_F(HeadlessHostTest, OutputsAfterTheProgramEndedShowItsLastScreen) {
    auto dir = temporary_dir();
    std::string text_path = (dir / "bye.txt").string();
    RunResult result = run("key 32\ntext " + text_path + "\nkey 33\n", say_bye_after_key);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "zepha: the program ended before it took the input of s.txt:3\n");
    std::ifstream file(text_path, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    // The text has one line break for each of the 25 rows, empty ones included.
    EXPECT_EQ(contents.str(), "bye" + std::string(25, '\n'));
}

TEST_F(HeadlessHostTest, OutputFilesAreWritten) {
    auto dir = temporary_dir();
    std::string shot = (dir / "shot.png").string();
    std::string page = (dir / "page.png").string();
    std::string text = (dir / "text.txt").string();
    RunResult result =
        run("shot " + shot + "\npage 0 " + page + "\ntext " + text + "\n", draw_wait_draw_wait);
    // The script gives no key, so it is used up in the first read: only the red square and "ready"
    // are on the screen.
    EXPECT_EQ(result.status, 3) << result.errors;

    // The shot: a PNG of 640 x 400, colour type 2 (RGB).
    std::ifstream shot_file(shot, std::ios::binary);
    // In a PNG the 8 signature bytes and the 8 bytes of chunk length and type are followed by
    // width at 16, height at 20, bit depth at 24 and colour type at 25, so 26 bytes are enough.
    std::string header(26, '\0');
    shot_file.read(header.data(), 26);
    EXPECT_EQ(header.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Reads four bytes, highest first. The casts matter where char is signed: 640 is stored as 0,
    // 0, 2, 128, and 128 would otherwise turn negative and spoil the sum 2 * 256 + 128.
    auto be32 = [&](int at) {
        return (static_cast<std::uint8_t>(header[at]) << 24) |
               (static_cast<std::uint8_t>(header[at + 1]) << 16) |
               (static_cast<std::uint8_t>(header[at + 2]) << 8) |
               static_cast<std::uint8_t>(header[at + 3]);
    };
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 400u);
    EXPECT_EQ(header[25], 2);

    // The page: colour numbers.
    IndexedImage image;
    ASSERT_EQ(read_indexed_png(page, image), "");
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    // Unlike the shot, the page keeps colour numbers: 4 inside the red square, 0 where the green
    // one is not drawn yet. The palette turns 4 into the colour.
    EXPECT_EQ(image.pixels[100 * 640 + 10], 4);
    EXPECT_EQ(image.pixels[100 * 640 + 30], 0);
    EXPECT_EQ(image.palette.at(4), kRed);

    std::ifstream text_file(text, std::ios::binary);
    std::stringstream contents;
    contents << text_file.rdbuf();
    EXPECT_EQ(contents.str(), "ready" + std::string(25, '\n'));
}

TEST_F(HeadlessHostTest, OutputThatCannotBeWrittenEndsWithStatus2) {
    RunResult result = run("text /nonexistent/dir/out.txt\nkey 65\n", draw_wait_draw_wait);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.errors.starts_with("zepha: cannot write /nonexistent/dir/out.txt: "))
        << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1);
    // The failed output ends the run before the key on the next script line is given.
    EXPECT_TRUE(observed.keys.empty());
}

TEST(TextPlane, ShiftJisAndKatakanaBecomeUtf8) {
    pc98::NullHost host;
    pc98::Machine machine(host);
    // ブラウン in Shift-JIS, a blank, half-width katakana A, then blanks that are trimmed.
    machine.console().write("\x83\x75\x83\x89\x83\x45\x83\x93 \xB1   \n\nx");
    std::string text = text_plane_utf8(machine.console());
    // Rows one and two end in a line break each and x stands on row three, so 23 more make up the
    // 25.
    std::string expected = "\u30D6\u30E9\u30A6\u30F3 \uFF71\n\nx" + std::string(23, '\n');
    EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace zepha::hosts
