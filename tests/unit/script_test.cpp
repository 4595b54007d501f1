// The script parser: every command with its arguments, the escapes of `type`, and the faults a
// script is refused for, each reported as FILE:LINE: reason.
#include "headless/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zepha::hosts {
namespace {

// Parses under a fixed name and keeps just the actions, dropping the line numbers. A refused
// script is recorded as a failure with the parser's own error and gives an empty list, so the
// calling test carries on without touching a script that is not there.
std::vector<ScriptAction> actions_of(std::string_view text) {
    ScriptParse parse = parse_script(text, "demo.txt");
    EXPECT_TRUE(parse.script) << parse.error;
    std::vector<ScriptAction> actions;
    if (parse.script) {
        for (const ScriptCommand& command : parse.script->commands) {
            actions.push_back(command.action);
        }
    }
    return actions;
}

std::vector<std::uint8_t> keys_of(std::string_view line) {
    auto actions = actions_of(line);
    // The size test has to come first: a refused line yields an empty list, and actions[0] would
    // then read past its end. The type test likewise guards std::get, which throws on another
    // alternative.
    if (actions.size() != 1 || !std::holds_alternative<TypeKeys>(actions[0])) {
        ADD_FAILURE() << "'" << line << "' is not one key command";
        return {};
    }
    return std::get<TypeKeys>(actions[0]).codes;
}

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
    // One entry per script line, in script order. `type 12` gives the two character codes '1' and
    // '2', while `key 28` gives the single code 28. A bare `down` means the left button. 639 and
    // 399 are the largest coordinates accepted, as 640 and 400 are among the refused cases below.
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
    const auto& commands = parse.script->commands;
    // Fatal, unlike the checks below it, because they index commands[0] to commands[2].
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].line, 4);
    // The expected value is wrapped in ScriptAction because == on a std::variant needs the same
    // variant type on both sides.
    EXPECT_EQ(commands[0].action, ScriptAction(TypeKeys{{28}}));
    EXPECT_EQ(commands[1].line, 5);
    EXPECT_EQ(commands[1].action, ScriptAction(MoveTo{1, 2}));
    // TEXT is the rest of the line: a mark inside it is typed, not a comment.
    EXPECT_EQ(commands[2].line, 6);
    EXPECT_EQ(commands[2].action, ScriptAction(TypeKeys{{'a', ' ', '#', ' ', 'b'}}));
}

TEST(ScriptParser, TypeEscapes) {
    struct Case {
        std::string line;
        std::vector<std::uint8_t> keys;
    };
    // The C++ literals double each backslash, so the first script line reads `type 1.5\n`, and its
    // escape becomes 0x1C, the code `key enter` gives. Just one blank separates the command from
    // TEXT; a second one is typed. Bytes above 7Fh are written as \x escapes, since raw ones are
    // refused.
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

TEST(ScriptParser, KeyNumbersAndNames) {
    struct Case {
        std::string word;
        std::uint8_t code;
    };
    // Numbers may be decimal or hexadecimal, with 0 and 255 as the accepted ends; ENTER shows that
    // case is ignored in a name.
    const Case cases[] = {
        {"28", 0x1C},  {"0x1c", 0x1C}, {"0X1C", 0x1C}, {"0", 0},        {"255", 255},
        {"enter", 28}, {"space", 32},  {"esc", 27},    {"bs", 8},       {"tab", 9},
        {"up", 0x0B},  {"down", 0x0A}, {"left", 0x08}, {"right", 0x0C}, {"ENTER", 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // The braces make a vector of one element holding the code; parentheses would make 28
        // zeros for code 28.
        EXPECT_EQ(keys_of("key " + c.word), std::vector<std::uint8_t>{c.code});
    }
}

TEST(ScriptParser, RefusedWithFileAndLine) {
    struct Case {
        std::string line;
        std::string reason_part;
    };
    // Some cases pin down which fault wins. `page a.png` is reported as short of arguments, not as
    // a bad page number. `key -1` is an unknown key, not a number out of range. Of the two raw
    // bytes C3h A9h, the first is named.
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The fault is on line 3, after a comment and a good command.
        ScriptParse parse = parse_script("# start\nkey 28\n" + c.line + "\nkey 28\n", "s.txt");
        // One fault refuses the whole script, even with good commands before and after it.
        EXPECT_FALSE(parse.script);
        EXPECT_TRUE(parse.error.starts_with("s.txt:3: ")) << parse.error;
        EXPECT_NE(parse.error.find(c.reason_part), std::string::npos) << parse.error;
        EXPECT_EQ(parse.error.find('\n'), std::string::npos) << parse.error;
    }
}

TEST(ScriptParser, FirstFaultIsTheOneReported) {
    ScriptParse parse = parse_script("key 28\nbad\nworse\n", "-");
    ASSERT_FALSE(parse.script);
    EXPECT_EQ(parse.error, "-:2: unknown command 'bad'");
}

// Success is told by `script` being set, not by there being commands, so an empty text differs
// from a refused one.
TEST(ScriptParser, EmptyScriptIsValid) {
    ScriptParse parse = parse_script("", "empty.txt");
    ASSERT_TRUE(parse.script);
    EXPECT_TRUE(parse.script->commands.empty());
    EXPECT_EQ(parse.script->name, "empty.txt");
}

TEST(ScriptLoader, MissingFileSaysWhy) {
    ScriptParse parse = load_script("/nonexistent/dir/script.txt");
    EXPECT_FALSE(parse.script);
    // Only the prefix is compared, because the system's wording of the reason after it can vary.
    // No line number appears, as no line was read.
    EXPECT_TRUE(parse.error.starts_with("zepha: cannot read script /nonexistent/dir/script.txt: "))
        << parse.error;
}

}  // namespace
}  // namespace zepha::hosts
