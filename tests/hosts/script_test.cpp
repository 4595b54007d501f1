// The script parser: every command with its arguments, the escapes of `type`, and the faults a
// script is refused for, each reported as FILE:LINE: reason.
#include "native/script.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <string>
#include <vector>

namespace zepha::hosts {
namespace {

// Feeds script text to the parser and compares what comes back: the actions, their line numbers or
// the error text. The parser tests call parse_script with a made-up name that returns in each
// error; actions_of reduces an accepted script to its actions, and keys_of reduces that to the
// codes of a single key command. An accepted parse holds a script and no error, a refused one an
// error and no script. The loader tests call load_script with real paths and the process's own
// standard input, so that descriptor has to be put back before the next test.
std::vector<ScriptAction> actions_of(std::string_view text) {
    ScriptParse parse = parse_script(text, "demo.txt");
    // Not an ASSERT, which returns without a value and so cannot stand in a function that returns
    // one.
    EXPECT_TRUE(parse.script) << parse.error;
    std::vector<ScriptAction> actions;
    // After a refusal the list stays empty, so the caller's comparison fails too and the empty
    // optional is never read.
    if (parse.script) {
        for (const ScriptCommand& command : parse.script->commands()) {
            actions.push_back(command.action);
        }
    }
    return actions;
}

// A refused line is reported twice: by actions_of with the parser's error, then here. The empty
// result is only a way out.
std::vector<std::uint8_t> keys_of(std::string_view line) {
    auto actions = actions_of(line);
    // The count is tested first, since actions[0] must not be touched when the list is empty.
    if (actions.size() != 1 || !std::holds_alternative<TypeKeys>(actions[0])) {
        ADD_FAILURE() << "'" << line << "' is not one key command";
        return {};
    }
    return std::get<TypeKeys>(actions[0]).codes;
}

// Both `type` and `key` become TypeKeys, so later stages see one kind of key action however it was
// written.
TEST(ScriptParser, EveryCommandWithItsArguments) {
    auto actions = actions_of(
        "type 12\n"
        "key 28\n"
        "move 639 399\n"
        "down\n"
        "up right\n"
        "down right\n"
        "up left\n"
        "click 100 200\n"
        "polls 5\n"
        "shot out/a.png\n"
        "page 1 b.png\n"
        "text c.txt\n");
    // `down` without a word means the left button, equal to `up left` in its button. 639 and 399
    // are the last column and row accepted.
    std::vector<ScriptAction> expected = {
        TypeKeys{{'1', '2'}},
        TypeKeys{{28}},
        MoveTo{639, 399},
        ChangeButton{pc98::MouseButton::Left, ButtonAction::Press},
        ChangeButton{pc98::MouseButton::Right, ButtonAction::Release},
        ChangeButton{pc98::MouseButton::Right, ButtonAction::Press},
        ChangeButton{pc98::MouseButton::Left, ButtonAction::Release},
        Click{100, 200},
        LetPolls{5},
        WriteShot{"out/a.png"},
        WritePage{1, "b.png"},
        WriteText{"c.txt"},
    };
    EXPECT_EQ(actions, expected);
}

// Line numbers count every line of the text, including those that give no command, so that an
// error points at the line an editor shows.
TEST(ScriptParser, CommentsBlankLinesAndLineNumbers) {
    ScriptParse parse = parse_script(
        "# a whole-line comment\n"
        "\n"
        "   \t\n"
        "  key enter   # a trailing comment\r\n"
        "move 1 2 #no blank needed after the mark\n"
        "type a # b\n",
        "demo.txt");
    ASSERT_TRUE(parse.script) << parse.error;
    const std::vector<ScriptCommand> commands = parse.script->commands();
    // Fatal, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].line, 4);
    EXPECT_EQ(commands[0].action, ScriptAction(TypeKeys{{28}}));
    EXPECT_EQ(commands[1].line, 5);
    EXPECT_EQ(commands[1].action, ScriptAction(MoveTo{1, 2}));
    // TEXT is the rest of the line: a mark inside it is typed, not a comment.
    EXPECT_EQ(commands[2].line, 6);
    EXPECT_EQ(commands[2].action, ScriptAction(TypeKeys{{'a', ' ', '#', ' ', 'b'}}));
}

// Backslashes are doubled for C++: "\\n" here is the two characters \n in the script, and gives
// 1Ch, the same code as `key 28`.
TEST(ScriptParser, TypeEscapes) {
    struct Case {
        std::string line;
        std::vector<std::uint8_t> keys;
    };
    // Just one blank separates `type` from its text, so a second blank is typed. Hex digits may be
    // of either case, and \x takes exactly two: \x82\xA0 gives the two bytes 82h and A0h.
    const Case cases[] = {
        {"type 1.5\\n", {'1', '.', '5', 0x1C}},
        {"type a\\\\b", {'a', '\\', 'b'}},
        {"type \\x1b\\x41\\xfF", {0x1B, 0x41, 0xFF}},
        {"type \\x82\\xA0", {0x82, 0xA0}},
        {"type  two blanks", {' ', 't', 'w', 'o', ' ', 'b', 'l', 'a', 'n', 'k', 's'}},
        {"type y", {'y'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(keys_of(c.line), c.keys);
    }
}

// A key is a decimal number, a hex number after 0x or 0X, or a name in either case. Different
// words may share a code: `bs` and `left` are both 8.
TEST(ScriptParser, KeyNumbersAndNames) {
    struct Case {
        std::string word;
        std::uint8_t code;
    };
    const Case cases[] = {
        {"28", 0x1C},  {"0x1c", 0x1C}, {"0X1C", 0x1C}, {"0", 0},        {"255", 255},
        {"enter", 28}, {"space", 32},  {"esc", 27},    {"bs", 8},       {"tab", 9},
        {"up", 0x0B},  {"down", 0x0A}, {"left", 0x08}, {"right", 0x0C}, {"ENTER", 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // The braces matter: they make a list of one code, where parentheses with 28 would make 28
        // zeros.
        EXPECT_EQ(keys_of("key " + c.word), std::vector<std::uint8_t>{c.code});
    }
}

// Only a part of each reason is compared, so the wording around it may change without touching the
// table.
TEST(ScriptParser, RefusedWithFileAndLine) {
    struct Case {
        std::string line;
        std::string reason_part;
    };
    // Limits are tried at the first value outside: 256 for a key, 640 for X, 400 for Y. A sign
    // makes a key unknown rather than out of range, in hex as well. The NUL case gives its length,
    // 8, because a plain literal would stop at the NUL and leave the valid line "text a". A CR in
    // mid-line is a control byte, not a line end.
    const Case cases[] = {
        {"jump 1 2", "unknown command 'jump'"},
        {"type", "type needs TEXT"},
        {"type ", "type needs TEXT"},
        {"type a\\", "lone '\\'"},
        {"type \\t", "unknown escape '\\t'"},
        {"type \\x4", "two hex digits"},
        {"type \\xg0", "two hex digits"},
        {"type caf\xc3\xa9", "C3h in TEXT is not printable ASCII"},
        {"key", "key needs one key"},
        {"key 256", "out of range"},
        {"key 0x100", "out of range"},
        {"key enterr", "unknown key 'enterr'"},
        {"key -1", "unknown key '-1'"},
        {"key 0x-5", "unknown key '0x-5'"},
        {"key 1 2", "too many arguments for key"},
        {"move 10", "move needs X Y"},
        {"move 640 0", "X '640'"},
        {"move 0 400", "Y '400'"},
        {"move -1 0", "X '-1'"},
        {"move 1 2 3", "too many arguments for move"},
        {"click x 0", "X 'x'"},
        {"down middle", "down takes left or right, not 'middle'"},
        {"up left right", "too many arguments for up"},
        {"polls", "polls needs N"},
        {"polls 0", "N '0'"},
        {"polls 2.5", "N '2.5'"},
        {"shot", "shot needs FILE"},
        {"shot a.png b.png", "too many arguments for shot"},
        {"page 2 a.png", "page '2' is not 0 or 1"},
        {"page a.png", "page needs N FILE"},
        {"text", "text needs FILE"},
        // An output's file holds no control byte: a NUL would end the name the system opens
        // before the end of the name checked for clashes.
        {std::string("text a\0b", 8), "FILE 'a\\x00b' holds the control byte 00h"},
        {"shot a\x01.png", "FILE 'a\\x01.png' holds the control byte 01h"},
        {"page 0 \x1b[2J.png", "FILE '\\x1B[2J.png' holds the control byte 1Bh"},
        {"text a\rb", "holds the control byte 0Dh"},
        {"text a\x7f", "holds the control byte 7Fh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The fault is on line 3, after a comment and a good command.
        ScriptParse parse = parse_script("# start\nkey 28\n" + c.line + "\nkey 28\n", "s.txt");
        EXPECT_FALSE(parse.script);
        EXPECT_TRUE(parse.error.starts_with("s.txt:3: ")) << parse.error;
        EXPECT_NE(parse.error.find(c.reason_part), std::string::npos) << parse.error;
        // Control bytes from the script are shown as escapes, so the message stays on one line.
        EXPECT_EQ(parse.error.find('\n'), std::string::npos) << parse.error;
    }
}

TEST(ScriptParser, FirstFaultIsTheOneReported) {
    ScriptParse parse = parse_script("key 28\nbad\nworse\n", "-");
    ASSERT_FALSE(parse.script);
    EXPECT_EQ(parse.error, "-:2: unknown command 'bad'");
}

// No commands is still a script: the optional is filled and the name kept, which sets it apart
// from a refusal.
TEST(ScriptParser, EmptyScriptIsValid) {
    ScriptParse parse = parse_script("", "empty.txt");
    ASSERT_TRUE(parse.script);
    EXPECT_TRUE(parse.script->empty());
    EXPECT_EQ(parse.script->name(), "empty.txt");
}

// A line may hold 4096 bytes before its line end (a CR of CR LF is line end) and a script
// 16 MiB; one byte more is refused on the line that goes past.
TEST(ScriptParser, LinesAndScriptsPastTheirLimitsAreRefused) {
    // "type " takes 5 bytes, so 4091 letters bring the line to exactly 4096.
    const std::string longest = "type " + std::string(4096 - 5, 'a');
    const std::string filler = "key 28\n";  // 7 bytes
    std::string largest;
    // Stops at the last whole line that fits: 2396745 lines of 7 bytes are 16777215 bytes, one
    // short of the limit.
    while (largest.size() + filler.size() <= 16 * 1024 * 1024) {
        largest += filler;
    }
    // Counted before the padding, while the size is still an exact multiple of 7.
    const std::size_t largest_lines = largest.size() / filler.size();
    // The one byte left becomes a '#', an unended comment line that adds no command. A further
    // "\n" therefore goes past the limit on line largest_lines + 1.
    largest += std::string(16 * 1024 * 1024 - largest.size(), '#');
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // empty: accepted
    };
    const Case cases[] = {
        {"a line of 4096 bytes", "key 28\n" + longest + "\n", ""},
        {"a line of 4096 bytes and CR LF", "key 28\n" + longest + "\r\n", ""},
        {"a last line of 4096 bytes", "key 28\n" + longest, ""},
        {"a line of 4097 bytes", "key 28\n" + longest + "a\nkey 28\n",
         "s.txt:2: the line is longer than 4096 bytes"},
        {"a line of 4097 bytes before CR LF", "key 28\n" + longest + "a\r\n",
         "s.txt:2: the line is longer than 4096 bytes"},
        {"a blank line of 5000 bytes", "key 28\n" + std::string(5000, ' ') + "\n",
         "s.txt:2: the line is longer than 4096 bytes"},
        {"a script of 16 MiB", largest, ""},
        {"a script of 16 MiB and a byte", largest + "\n",
         "s.txt:" + std::to_string(largest_lines + 1) +
             ": the script is larger than 16777216 bytes"},
        {"a fault before the limit", "bad\n" + largest + "\n", "s.txt:1: unknown command 'bad'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptParse parse = parse_script(c.text, "s.txt");
        EXPECT_EQ(parse.error, c.error);
        EXPECT_EQ(parse.script.has_value(), c.error.empty());
    }
}

// Every command kind comes back from the script's compact store as it went in, the largest
// values each field takes included.
TEST(ScriptParser, CommandsComeBackWhole) {
    // Filled through add, not the parser, so the store can be given values the parser refuses,
    // such as an empty file name or one with a blank.
    Script script("s.txt");
    const std::vector<ScriptCommand> commands = {
        {1, TypeKeys{{0x00, 0xFF, 0x1C}}},
        {2, MoveTo{639, 399}},
        {3, ChangeButton{pc98::MouseButton::Right, ButtonAction::Press}},
        {4, ChangeButton{pc98::MouseButton::Left, ButtonAction::Release}},
        {5, Click{0, 399}},
        {6, LetPolls{1'000'000'000}},
        {7, WriteShot{"a b.png"}},
        {8, WritePage{1, std::string(4000, 'p')}},
        {9, WriteText{""}},
        {16'777'216, TypeKeys{std::vector<std::uint8_t>(4096, 'k')}},
    };
    for (const ScriptCommand& command : commands) {
        script.add(command.line, command.action);
    }
    const std::vector<ScriptCommand> back = script.commands();
    // Fatal, since the loop indexes both lists by the same count.
    ASSERT_EQ(back.size(), commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].line, commands[i].line);
        EXPECT_EQ(back[i].action, commands[i].action);
    }
}

// What cannot be read is refused, never taken for an empty script; what never ends is refused
// at its first line, without reading on.
TEST(ScriptLoader, SourcesThatCannotBeReadOrNeverEnd) {
    const test_support::TempFolder temp("script");
    const std::filesystem::path& folder = temp.path();
    struct Case {
        std::string path;
        std::string error;
    };
    // A directory fails in the reading, so its error has no line number and ends in the system's
    // reason. /dev/zero gives bytes without end and never a line end, so only the line limit
    // brings the load to a stop.
    const Case cases[] = {
        {folder.string(), "zepha: cannot read script " + folder.string() + ": Is a directory"},
        {"/dev/zero", "/dev/zero:1: the line is longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ScriptParse parse = load_script(c.path);
        EXPECT_FALSE(parse.script);
        EXPECT_EQ(parse.error, c.error);
    }
}

// Standard input closed: the read fails and says so.
TEST(ScriptLoader, ClosedStandardInputIsRefused) {
    // Keeps a second descriptor for the real standard input, the only way back to it once
    // descriptor 0 is closed.
    const int saved = ::dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    ::close(STDIN_FILENO);
    // An end-of-file mark left on the stream earlier could end the read before the closed
    // descriptor is tried.
    std::clearerr(stdin);
    ScriptParse parse = load_script("-");
    // Put back before the result is judged, so a failed check below cannot leave later tests
    // without standard input.
    ASSERT_EQ(::dup2(saved, STDIN_FILENO), STDIN_FILENO);
    ::close(saved);
    // Removes the error mark that a failed read may leave on the stream.
    std::clearerr(stdin);
    EXPECT_FALSE(parse.script);
    EXPECT_EQ(parse.error, "zepha: cannot read script from standard input: Bad file descriptor");
}

// Only the start is compared; the system's reason after the colon is left open.
TEST(ScriptLoader, MissingFileSaysWhy) {
    ScriptParse parse = load_script("/nonexistent/dir/script.txt");
    EXPECT_FALSE(parse.script);
    EXPECT_TRUE(parse.error.starts_with("zepha: cannot read script /nonexistent/dir/script.txt: "))
        << parse.error;
}

}  // namespace
}  // namespace zepha::hosts
