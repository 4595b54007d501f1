// Standard input of the machine: the console's line discipline and scanf over what it completes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "../../platform/src/scan.h"
#include "platform/console.h"
#include "test_host.h"

namespace {

using pc98::Console;

// Input that arrives a piece at a time, like lines typed one after another; it ends when the
// pieces run out.
class PieceSource final : public pc98::ScanSource {
public:
    // Nothing is readable after construction: the pieces wait in a queue until fill() moves them
    // over one at a time.
    explicit PieceSource(std::vector<std::string> pieces) : pieces_(pieces.begin(), pieces.end()) {}

    // Counts the call even when it fails, so a request made after the last piece shows in fills as
    // well. Bytes already read stay in pending_; position_ alone marks how far reading has come.
    bool fill() override {
        ++fills;
        if (pieces_.empty()) {
            return false;
        }
        pending_ += pieces_.front();
        pieces_.pop_front();
        return true;
    }
    // EOF here means that what has arrived is used up, not that the input has ended: pieces may
    // still be queued, and fill() tells the two apart. The cast keeps bytes from 0x80 up positive,
    // so 0xFF is not mistaken for EOF.
    int peek() override {
        return position_ < pending_.size() ? static_cast<unsigned char>(pending_[position_]) : EOF;
    }
    // Has no bounds check: the reader must have seen a byte with peek() first.
    int take() override { return static_cast<unsigned char>(pending_[position_++]); }

    // Joins the unread part of pending_ with the pieces not yet delivered, so a test sees what is
    // left of the input regardless of how much of it had arrived.
    std::string rest() const {
        std::string text = pending_.substr(position_);
        for (const std::string& piece : pieces_) {
            text += piece;
        }
        return text;
    }
    int fills = 0;

private:
    std::deque<std::string> pieces_;
    std::string pending_;
    std::size_t position_ = 0;
};

// The console with keys typed in advance: reads take them through the line discipline and
// stop when they run out.
class LineInput : public testing::Test {
protected:
    // A line feed becomes key code 28, the Enter key; other characters go in as byte values, so
    // double-byte text arrives as 0x80 to 0xFF and not as negative numbers.
    void type(const std::string& keys) {
        for (char key : keys) {
            keys_.push_back(key == '\n' ? 28 : static_cast<unsigned char>(key));
        }
    }
    // The key reader holds a pointer to this fixture, so the source must not outlive the test. Its
    // -1 says there are no more keys, which scan reports as the end of input instead of waiting.
    pc98::ConsoleSource source() {
        return pc98::ConsoleSource(console, [this] {
            if (keys_.empty()) {
                return -1;
            }
            const int key = keys_.front();
            keys_.pop_front();
            return key;
        });
    }
    std::size_t keys_left() const { return keys_.size(); }

    // A double-byte character is taken whole from its lead cell, and its second cell adds nothing.
    // Trailing blanks are cut; on a blank row find_last_not_of gives npos, and npos + 1 wraps to
    // 0, which leaves an empty string.
    std::string row_text(int row) const {
        std::string text;
        for (int column = 0; column < Console::kColumns; ++column) {
            const pc98::Cell& cell = console.cell(column, row);
            if (cell.kind == pc98::CellKind::Single) {
                text += static_cast<char>(cell.bytes[0]);
            } else if (cell.kind == pc98::CellKind::Lead) {
                text += static_cast<char>(cell.bytes[0]);
                text += static_cast<char>(cell.bytes[1]);
            }
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    // Must stay above console: members are built in the order declared, and the console is
    // constructed from the host.
    zepha::testing::TestHost host;
    Console console{host};

private:
    std::deque<int> keys_;
};

TEST_F(LineInput, TypedLineIsEchoedAndCompletedByEnter) {
    // The escape sequence counts from 1 and the console's methods from 0, so this is row 7, column
    // 8. Four keys then bring the cursor to column 12, with eight blanks before the text.
    console.write("\x1b[8;9H");
    for (int key : {'1', '2', '.', '5'}) {
        console.edit_key(key);
    }
    EXPECT_EQ(console.editing_line(), "12.5");
    EXPECT_FALSE(console.has_input());
    EXPECT_EQ(row_text(7), "        12.5");
    EXPECT_EQ(console.cursor_column(), 12);

    const auto before = console.revision();
    console.edit_key(28);
    EXPECT_GT(console.revision(), before);
    EXPECT_EQ(console.editing_line(), "");
    EXPECT_EQ(console.cursor_column(), 0);
    EXPECT_EQ(console.cursor_row(), 8);
    std::string completed;
    while (console.has_input()) {
        completed += static_cast<char>(console.take_input());
    }
    EXPECT_EQ(completed, "12.5\n");
}

// Whichever code ends the line, the reader gets a line feed. One console serves the three rounds,
// so a byte left over from one would show in the next.
TEST_F(LineInput, EveryEnterKeyEndsTheLine) {
    for (int enter : {28, 13, 10}) {
        SCOPED_TRACE(enter);
        console.edit_key('7');
        console.edit_key(enter);
        ASSERT_TRUE(console.has_input());
        EXPECT_EQ(console.take_input(), '7');
        EXPECT_EQ(console.take_input(), '\n');
        EXPECT_FALSE(console.has_input());
    }
}

TEST_F(LineInput, ControlKeysAreIgnored) {
    // The list includes values outside a byte, -1 and 300. The x typed afterwards lands in column
    // 0, so none of these keys echoed anything, and the bell count shows they are dropped
    // silently, unlike keys refused for lack of room.
    for (int key : {27, 9, 0x0B, 0x0C, 0x7F, 0x80, 0xFF, -1, 300}) {
        console.edit_key(key);
    }
    console.edit_key('x');
    EXPECT_EQ(console.editing_line(), "x");
    EXPECT_EQ(row_text(0), "x");
    EXPECT_EQ(host.bells, 0);
}

TEST_F(LineInput, BackspaceRemovesWholeCharacters) {
    // One single-byte character, one double-byte pair and one single-byte character above 0x7F: 1
    // + 2 + 1 columns. The cursor therefore steps back from 4 to 3, then to 1 when the pair goes
    // as a unit.
    for (int key : {0x41, 0x82, 0xA0, 0xB1}) {
        console.edit_key(key);
    }
    EXPECT_EQ(console.editing_line(), "A\x82\xa0\xb1");
    EXPECT_EQ(row_text(0), "A\x82\xa0\xb1");

    console.edit_key(8);
    EXPECT_EQ(console.editing_line(), "A\x82\xa0");
    EXPECT_EQ(console.cursor_column(), 3);

    console.edit_key(8);
    EXPECT_EQ(console.editing_line(), "A");
    EXPECT_EQ(console.cursor_column(), 1);
    EXPECT_EQ(row_text(0), "A");
    // Both cells of the erased pair must return to the default cell; half a character left behind
    // would corrupt the row.
    EXPECT_EQ(console.cell(1, 0), pc98::Cell{});
    EXPECT_EQ(console.cell(2, 0), pc98::Cell{});

    // The first of these removes the A; the second finds the line empty and must not move the
    // cursor further back.
    console.edit_key(8);
    console.edit_key(8);
    EXPECT_EQ(console.editing_line(), "");
    EXPECT_EQ(console.cursor_column(), 0);
    EXPECT_EQ(row_text(0), "");

    console.edit_key(28);
    EXPECT_EQ(console.take_input(), '\n');
}

// A lead byte is held apart from the line: it is neither in editing_line() nor echoed until a
// valid trail arrives, and then both bytes appear at once, two columns wide.
TEST_F(LineInput, LeadKeyWaitsForItsTrail) {
    console.edit_key(0x88);
    EXPECT_EQ(console.editing_line(), "");
    EXPECT_EQ(console.cursor_column(), 0);
    console.edit_key(0x9F);
    EXPECT_EQ(console.editing_line(), "\x88\x9f");
    EXPECT_EQ(console.cell(0, 0).kind, pc98::CellKind::Lead);
    EXPECT_EQ(console.cursor_column(), 2);

    // A lead followed by a key that cannot be its trail is dropped; the key counts alone.
    console.edit_key(0x88);
    console.edit_key('1');
    // The literal is split because a hex escape takes as many hex digits as follow: written
    // together, the 1 would become part of the escape.
    EXPECT_EQ(console.editing_line(),
              "\x88\x9f"
              "1");
    // Enter is no trail either: the waiting lead is dropped and the line still completes.
    console.edit_key(0x88);
    console.edit_key(28);
    EXPECT_EQ(console.editing_line(), "");
    std::string completed;
    while (console.has_input()) {
        completed += static_cast<char>(console.take_input());
    }
    EXPECT_EQ(completed,
              "\x88\x9f"
              "1\n");
}

TEST_F(LineInput, OverlongLineIsRefusedKeyByKey) {
    // Column 71 is index 70. Nine digits fill 70 to 78 and leave the cursor at 79; the other three
    // keys ring the bell and are lost, so the line never runs on to the next row.
    console.write("\x1b[1;71H");
    for (int i = 0; i < 12; ++i) {
        console.edit_key('9');
    }
    EXPECT_EQ(console.editing_line(), std::string(9, '9'));
    EXPECT_EQ(host.bells, 3);
    EXPECT_EQ(console.cursor_row(), 0);
    EXPECT_EQ(console.cursor_column(), 79);
    EXPECT_EQ(row_text(1), "");

    // Backspace frees one column, but the pair needs two. It is refused as a whole with a single
    // bell, leaving neither byte in the line.
    console.edit_key(8);
    console.edit_key(0x82);
    console.edit_key(0xA0);
    EXPECT_EQ(host.bells, 4);
    EXPECT_EQ(console.editing_line(), std::string(8, '9'));
    EXPECT_EQ(console.cursor_column(), 78);

    console.edit_key(28);
    EXPECT_EQ(console.cursor_row(), 1);
    EXPECT_TRUE(console.has_input());
}

// The first scan takes keys up to Enter, so the whole line is completed although one number is
// wanted. The second finds 34 already pending and needs no keys; the line feed is still there
// afterwards.
TEST_F(LineInput, TextNotConsumedStaysPending) {
    type("12 34\n");
    auto input = source();
    double first = 0;
    double second = 0;
    EXPECT_EQ(pc98::scan(input, "%lf", &first), 1);
    EXPECT_EQ(first, 12.0);
    EXPECT_EQ(keys_left(), 0u);
    EXPECT_EQ(pc98::scan(input, "%lf", &second), 1);
    EXPECT_EQ(second, 34.0);
    EXPECT_EQ(console.take_input(), '\n');
}

TEST_F(LineInput, NumbersSkipWhiteSpaceAcrossLines) {
    // Starts on row 9. Three Enter keys move the cursor to row 12, and the 7 is echoed on row 11
    // with its two leading blanks.
    console.write("\x1b[10;9H");
    type("\n   \n  7\n");
    auto input = source();
    int value = 0;
    EXPECT_EQ(pc98::scan(input, "%d", &value), 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(console.cursor_row(), 12);
    EXPECT_EQ(row_text(11), "  7");
}

// %d stops before the line feed and leaves it, and %c does not skip white space, so the next read
// answers at once without taking a key. The x and its Enter are still untyped then, hence two keys
// left.
TEST_F(LineInput, CharacterReadTakesTheLineEnd) {
    type("5\nx\n");
    auto input = source();
    int number = 0;
    char after = 0;
    EXPECT_EQ(pc98::scan(input, "%d", &number), 1);
    EXPECT_EQ(pc98::scan(input, "%c", &after), 1);
    EXPECT_EQ(after, '\n');
    EXPECT_EQ(keys_left(), 2u);
    EXPECT_EQ(pc98::scan(input, "%c", &after), 1);
    EXPECT_EQ(after, 'x');
}

TEST_F(LineInput, TextThatDoesNotConvertStaysForTheNextRead) {
    type("abc\n12abc\n");
    auto input = source();
    double value = -1;
    EXPECT_EQ(pc98::scan(input, "%lf", &value), 0);
    EXPECT_EQ(value, -1);
    ASSERT_TRUE(console.has_input());
    EXPECT_EQ(console.peek_input(), 'a');

    // Without this the next %lf would meet the same a and fail again, as a failed conversion does
    // not consume it.
    console.discard_input_line();
    EXPECT_EQ(pc98::scan(input, "%lf", &value), 1);
    EXPECT_EQ(value, 12.0);
    char word[8] = {};
    EXPECT_EQ(pc98::scan(input, "%7s", word), 1);
    EXPECT_STREQ(word, "abc");
}

TEST_F(LineInput, NoKeysLeftIsEndOfInput) {
    auto input = source();
    double value = 0;
    EXPECT_EQ(pc98::scan(input, "%lf", &value), EOF);
}

// The same conversions on input that is not typed, as strtod and strtol read it.
struct RealCase {
    const char* input;
    int result;
    double value;  // compared bit for bit, NaN excepted
    // What must still be unread afterwards, which shows how far the conversion read.
    const char* rest;
};

// The scanner decides on one byte of lookahead. In "infx" it has a complete item at the x and
// succeeds; in "infix" it has already taken the i as the start of "infinity", so the x makes the
// item fail and "infi" is gone.
TEST(ScanFormat, RealConversions) {
    // No case expects this as a converted value, so a failed read that stored something would
    // show.
    const double unset = -12345.0;
    const RealCase cases[] = {
        {"3.25\n", 1, 3.25, "\n"},
        {"  -1.5e2x", 1, -150.0, "x"},
        {"12abc\n", 1, 12.0, "abc\n"},
        {"abc\n", 0, unset, "abc\n"},
        {"nan\n", 1, NAN, "\n"},
        {"NaN(x1)", 1, NAN, ""},
        {"inf ", 1, HUGE_VAL, " "},
        {"-Infinity", 1, -HUGE_VAL, ""},
        {"1e400\n", 1, HUGE_VAL, "\n"},
        {"-1e400\n", 1, -HUGE_VAL, "\n"},
        {"-0\n", 1, -0.0, "\n"},
        {"0x1p3\n", 1, 8.0, "\n"},
        {".5.", 1, 0.5, "."},
        {"+7", 1, 7.0, ""},
        // A stream gives back one byte only: the "e" has been read before the "x" shows the
        // number cannot go on, and an item that is not a number fails.
        {"1ex", 0, unset, "x"},
        {"-\n", 0, unset, "\n"},
        {"infx", 1, HUGE_VAL, "x"},
        {"infix", 0, unset, "x"},
        {"", EOF, unset, ""},
        {" \n\t", EOF, unset, ""},
    };
    for (const RealCase& test : cases) {
        SCOPED_TRACE(test.input);
        PieceSource input({test.input});
        double value = unset;
        EXPECT_EQ(pc98::scan(input, "%lf", &value), test.result);
        // NaN compares unequal to itself and needs its own check. Below, -0.0 equals 0.0, so the
        // sign is compared separately.
        if (std::isnan(test.value)) {
            EXPECT_TRUE(std::isnan(value));
        } else {
            EXPECT_EQ(value, test.value);
            EXPECT_EQ(std::signbit(value), std::signbit(test.value));
        }
        EXPECT_EQ(input.rest(), test.rest);
    }
}

// 1e300 fits a double but overflows a float to infinity, and 0.1 must equal the float nearest to
// it.
TEST(ScanFormat, FloatIsConvertedAtItsOwnWidth) {
    PieceSource input({"1e300 0.1"});
    float huge = 0;
    float tenth = 0;
    EXPECT_EQ(pc98::scan(input, "%f%f", &huge, &tenth), 2);
    EXPECT_EQ(huge, HUGE_VALF);
    EXPECT_EQ(tenth, 0.1f);
}

struct IntegerCase {
    const char* input;
    int result;
    int value;
    const char* rest;
};

// Values out of range are cut to the nearest int. %d reads decimal, so "0x10" gives 0 and stops at
// the x. In "-x" the sign has been taken before the item fails, so it is missing from the rest.
TEST(ScanFormat, IntegerConversions) {
    const IntegerCase cases[] = {
        {"42\n", 1, 42, "\n"},
        {"  -17 ", 1, -17, " "},
        {"+8", 1, 8, ""},
        {"0x10", 1, 0, "x10"},
        {"2.5", 1, 2, ".5"},
        {"2147483647", 1, 2147483647, ""},
        {"2147483648", 1, 2147483647, ""},
        {"-99999999999999999999999", 1, -2147483647 - 1, ""},
        {"x", 0, -1, "x"},
        {"-x", 0, -1, "x"},
        {"", EOF, -1, ""},
    };
    for (const IntegerCase& test : cases) {
        SCOPED_TRACE(test.input);
        PieceSource input({test.input});
        int value = -1;
        EXPECT_EQ(pc98::scan(input, "%d", &value), test.result);
        EXPECT_EQ(value, test.value);
        EXPECT_EQ(input.rest(), test.rest);
    }
}

TEST(ScanFormat, DirectivesOfTheFormat) {
    {
        PieceSource input({"1,2\n"});
        int a = 0;
        int b = 0;
        EXPECT_EQ(pc98::scan(input, "%d,%d", &a, &b), 2);
        EXPECT_EQ(b, 2);
    }
    {
        PieceSource input({"1;2"});
        int a = 0;
        int b = 0;
        // The semicolon does not match the comma: scanning stops there, leaves it unread and
        // reports the one number stored.
        EXPECT_EQ(pc98::scan(input, "%d,%d", &a, &b), 1);
        EXPECT_EQ(input.rest(), ";2");
    }
    {
        PieceSource input({"5 %", " 6"});
        int a = 0;
        int b = 0;
        // %% skips the blank before the percent sign, and the blank in the format goes on skipping
        // into the second piece.
        EXPECT_EQ(pc98::scan(input, "%d%% %d", &a, &b), 2);
        EXPECT_EQ(b, 6);
    }
    {
        PieceSource input({"abcdef\n"});
        char word[4] = {};
        // The width leaves room for the terminator in the four-byte array.
        EXPECT_EQ(pc98::scan(input, "%3s", word), 1);
        EXPECT_STREQ(word, "abc");
        EXPECT_EQ(input.rest(), "def\n");
    }
    {
        PieceSource input({"12345"});
        int head = 0;
        int tail = 0;
        EXPECT_EQ(pc98::scan(input, "%2d%d", &head, &tail), 2);
        EXPECT_EQ(head, 12);
        EXPECT_EQ(tail, 345);
    }
    {
        PieceSource input({" xy"});
        char pair[2] = {};
        // %c takes the leading blank as data and writes no terminator, so the text is built with
        // its length.
        EXPECT_EQ(pc98::scan(input, "%2c", pair), 1);
        EXPECT_EQ(std::string(pair, 2), " x");
    }
    {
        PieceSource input({"9 8"});
        int kept = 0;
        // The star reads the 9 without storing or counting it, and takes no argument.
        EXPECT_EQ(pc98::scan(input, "%*d %d", &kept), 1);
        EXPECT_EQ(kept, 8);
    }
    {
        PieceSource input({"3"});
        int a = 0;
        int b = 0;
        // Input that ends after a successful conversion gives the count, not EOF.
        EXPECT_EQ(pc98::scan(input, "%d %d", &a, &b), 1);
    }
}

// A character conversion cut short by the end of input stores nothing, so the count a read
// answers always says how many of its variables hold what was read.
TEST(ScanFormat, CharactersCutShortAreNotStored) {
    {
        PieceSource input({"ab"});
        char four[4] = {'-', '-', '-', '-'};
        EXPECT_EQ(pc98::scan(input, "%4c", four), EOF);
        EXPECT_EQ(std::string(four, 4), "----");
    }
    {
        PieceSource input({"7ab"});
        int number = 0;
        char four[4] = {'-', '-', '-', '-'};
        // The same shortfall answers 1 here and EOF above, because a number had already been
        // stored.
        EXPECT_EQ(pc98::scan(input, "%d%4c", &number, four), 1);
        EXPECT_EQ(number, 7);
        EXPECT_EQ(std::string(four, 4), "----");
    }
}

TEST(ScanFormat, WaitsOnlyWhenNothingIsPending) {
    PieceSource input({"\n", "  \n", "4 ", "5\n"});
    int value = 0;
    EXPECT_EQ(pc98::scan(input, "%d", &value), 1);
    EXPECT_EQ(value, 4);
    // The blank after the 4 ends the number, so the fourth piece is not asked for. A scan that
    // asked for more would keep a user waiting at the keyboard.
    EXPECT_EQ(input.fills, 3);
    EXPECT_EQ(input.rest(), " 5\n");
}

TEST(ScanFormat, LongNumberTextIsBounded) {
    const std::string digits(600, '1');
    PieceSource input({digits + "\n"});
    double value = 0;
    EXPECT_EQ(pc98::scan(input, "%lf", &value), 1);
    EXPECT_EQ(value, HUGE_VAL);
    // 600 digits less the 89 left means 511 were taken, still far beyond the range of a double.
    // The 200 digits below are taken whole and cut to the largest int.
    EXPECT_EQ(input.rest(), std::string(89, '1') + "\n");

    PieceSource line({std::string(200, '7') + "\n"});
    int number = 0;
    EXPECT_EQ(pc98::scan(line, "%d", &number), 1);
    EXPECT_EQ(number, 2147483647);
    EXPECT_EQ(line.rest(), "\n");
}

}  // namespace
