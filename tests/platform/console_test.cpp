// The console's reading of the program's byte stream: bytes in, cells and cursor out.
#include "platform/console.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using pc98::Cell;
using pc98::CellKind;
using pc98::Console;
using pc98::TextColour;

// A row as the bytes its cells show, a double-byte character once, trailing blanks dropped.
std::string row_text(const Console& console, int row) {
    // A trail cell adds nothing, since its lead cell already holds both bytes.
    std::string text;
    for (int column = 0; column < Console::kColumns; ++column) {
        const Cell& cell = console.cell(column, row);
        if (cell.kind == CellKind::Single) {
            text += static_cast<char>(cell.bytes[0]);
        } else if (cell.kind == CellKind::Lead) {
            text += static_cast<char>(cell.bytes[0]);
            text += static_cast<char>(cell.bytes[1]);
        }
    }
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is the
    // empty string that unlisted rows are compared with.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Columns here count from 0 while the escape sequences count from 1, so a write at "5;66" is
// expected at at_column(65, ...) in row 4.
std::string at_column(int column, const std::string& text) {
    return std::string(static_cast<std::size_t>(column), ' ') + text;
}

struct RowExpectation {
    int row;
    std::string text;
};

struct StreamCase {
    const char* name;
    // Where the bytes are divided matters: a sequence or a double-byte character may be continued
    // by the next write, and a write equal to the one before must have its full effect again.
    std::vector<std::string> writes;   // each one write() call
    std::vector<RowExpectation> rows;  // rows not listed must be blank
    // The cursor after the last write, counted from 0. After text that fills a row it is already
    // at column 0 of the next.
    int cursor_column;
    int cursor_row;
    int bells = 0;
};

const std::string kAa = "\x82\xa0";  // the double-byte hiragana a
const std::string kI = "\x82\xa2";   // the double-byte hiragana i

std::vector<StreamCase> stream_cases() {
    // Some literals are broken in two because a hex escape takes in every hex digit that follows:
    // "\x7f" directly before B would be read as one longer escape. Positions are clamped to
    // columns 0 to 79 and rows 0 to 24, so "99;200" ends at 79, 24. A pair is never divided
    // between rows: at column 79 only one cell is left, so the pair goes to columns 0 and 1 of the
    // next row and the cursor to column 2.
    return {
        {"printable", {"AB ~"}, {{0, "AB ~"}}, 4, 0},
        {"half-width kana", {"\xb1\xdf"}, {{0, "\xb1\xdf"}}, 2, 0},
        {"line feed goes to column 0 of the next row", {"AB\nC"}, {{0, "AB"}, {1, "C"}}, 1, 1},
        {"carriage return", {"AB\rC"}, {{0, "CB"}}, 1, 0},
        {"backspace moves left without erasing", {"AB\bC"}, {{0, "AC"}}, 2, 0},
        {"backspace stops at column 0", {"\b\bA"}, {{0, "A"}}, 1, 0},
        {"bell shows nothing", {"A\aB"}, {{0, "AB"}}, 2, 0, 1},
        {"other control bytes are ignored",
         {"A\x01\t\x1a\x1f\x7f"
          "B"},
         {{0, "AB"}},
         2,
         0},
        {"text past column 79 wraps",
         {std::string(81, 'x')},
         {{0, std::string(80, 'x')}, {1, "x"}},
         1,
         1},
        {"position counted from 1, row first", {"\x1b[5;66HX"}, {{4, at_column(65, "X")}}, 66, 4},
        {"position with f", {"\x1b[3;4fX"}, {{2, at_column(3, "X")}}, 4, 2},
        {"position without numbers is home", {"AB\x1b[HX"}, {{0, "XB"}}, 1, 0},
        {"missing row counts as 1", {"\x1b[;5HX"}, {{0, at_column(4, "X")}}, 5, 0},
        {"missing column counts as 1", {"\x1b[3HX"}, {{2, "X"}}, 1, 2},
        {"zero counts as 1", {"\x1b[0;0HX"}, {{0, "X"}}, 1, 0},
        {"position clamped to the plane", {"\x1b[99;200H"}, {}, 79, 24},
        {"huge numbers saturate", {"\x1b[99999999999999999999;3H"}, {}, 2, 24},
        {"clear homes the cursor", {"AB\nCD\x1b[2J"}, {}, 0, 0},
        {"erase to end of line", {"ABCD\nEF\x1b[1;3H\x1b[K"}, {{0, "AB"}, {1, "EF"}}, 2, 0},
        {"function-key line and 20-line sequences show nothing",
         {"A\x1b[>1hB\x1b[>1lC\x1b[>3hD\x1b[>3lE"},
         {{0, "ABCDE"}},
         5,
         0},
        {"character mode sequences show nothing", {"A\x1b)0B\x1b)3C"}, {{0, "ABC"}}, 3, 0},
        {"parameter 2 of the mode sequence is ignored", {"A\x1b[>2lB"}, {{0, "AB"}}, 2, 0},
        {"lower-case j is ignored", {"AB\x1b[2jC"}, {{0, "ABC"}}, 3, 0},
        {"unknown CSI finals are ignored", {"A\x1b[5AB\x1b[?25hC\x1b[1 qD"}, {{0, "ABCD"}}, 4, 0},
        {"unknown escapes are consumed",
         {"A\x1b(BB\x1bZC\x1b"
          "7D"},
         {{0, "ABCD"}},
         4,
         0},
        {"ESC before a control byte takes it along", {"A\x1b\nB"}, {{0, "AB"}}, 2, 0},
        {"many parameters", {"\x1b[3;4;5;6;7;8;9;10;11;12;13HB"}, {{2, at_column(3, "B")}}, 4, 2},
        {"sequence split across writes", {"A\x1b", "[", "3;", "2HB"}, {{0, "A"}, {2, " B"}}, 2, 2},
        {"truncated sequence gives way to a line end", {"A\x1b[5\nB"}, {{0, "A"}, {1, "B"}}, 1, 1},
        {"ESC inside a sequence starts a new one",
         {"A\x1b[5\x1b[2;1HB"},
         {{0, "A"}, {1, "B"}},
         1,
         1},
        {"double-byte character takes two cells", {kAa + "A"}, {{0, kAa + "A"}}, 3, 0},
        {"lead byte kept across writes", {"\x82", "\xa0", "Z"}, {{0, kAa + "Z"}}, 3, 0},
        {"pair filling columns 78 and 79", {"\x1b[1;79H" + kAa}, {{0, at_column(78, kAa)}}, 0, 1},
        {"pair at column 79 wraps first", {"\x1b[1;80H" + kAa}, {{1, kAa}}, 2, 1},
        {"lead without trail stands alone", {"\x82 Z"}, {{0, "\x82 Z"}}, 3, 0},
        {"lead before a line end stands alone", {"\x82\nZ"}, {{0, "\x82"}, {1, "Z"}}, 1, 1},
        {"overwriting the lead half blanks the trail", {kAa + "\x1b[1;1HA"}, {{0, "A"}}, 1, 0},
        {"overwriting the trail half blanks the lead", {kAa + "\x1b[1;2HB"}, {{0, " B"}}, 2, 0},
        {"pair over two halves of two pairs",
         {kAa + kI + "\x1b[1;2H" + kAa},
         {{0, " " + kAa}},
         3,
         0},
        {"erase to end of line from a trail half",
         {"A" + kAa + "\x1b[1;3H\x1b[K"},
         {{0, "A"}},
         2,
         0},
        {"bottom row scrolls the plane up",
         {"\x1b[2;1HR1\x1b[25;1HB\nC"},
         {{0, "R1"}, {23, "B"}, {24, "C"}},
         1,
         24},
        {"writing the last cell scrolls", {"\x1b[25;80HZ"}, {{23, at_column(79, "Z")}}, 0, 24},
        // The same write twice, as the figures of every collision come.
        {"a positioned write repeated",
         {"\x1b[2;3Hab\x1b[3;1Hc", "\x1b[2;3Hab\x1b[3;1Hc"},
         {{1, "  ab"}, {2, "c"}},
         1,
         2},
        {"an unpositioned write repeated", {"ab", "ab"}, {{0, "abab"}}, 4, 0},
        {"a repeated write that scrolls scrolls again",
         {"\x1b[25;79Hab", "\x1b[25;79Hab"},
         {{22, at_column(78, "ab")}, {23, at_column(78, "ab")}},
         0,
         24},
        {"a write repeated over halves of double-byte characters",
         {"\x1b[1;1H" + kAa + kI, "\x1b[1;2Hxy", "\x1b[1;2Hxy"},
         {{0, " xy"}},
         3,
         0},
        {"a repeated write that colours",
         {"\x1b[1;1Ha\x1b[7m", "\x1b[1;1Ha\x1b[7m", "\x1b[mb"},
         {{0, "ab"}},
         2,
         0},
        {"a repeated write that rings", {"\x1b[1;1Ha\a", "\x1b[1;1Ha\a"}, {{0, "a"}}, 1, 0, 2},
        {"a repeated write that ends inside a sequence",
         {"\x1b[1;1Ha\x1b[2", "\x1b[1;1Ha\x1b[2", ";3Hb"},
         {{0, "a"}, {1, "  b"}},
         3,
         1},
    };
}

class ConsoleStream : public testing::TestWithParam<StreamCase> {};

TEST_P(ConsoleStream, CellsAndCursor) {
    const StreamCase& test = GetParam();
    zepha::testing::TestHost host;
    Console console(host);
    for (const std::string& chunk : test.writes) {
        console.write(chunk.data(), chunk.size());
    }
    // Goes through the whole plane, not just the listed rows, so a stray character anywhere fails
    // the case.
    for (int row = 0; row < Console::kRows; ++row) {
        std::string expected;
        for (const RowExpectation& line : test.rows) {
            if (line.row == row) {
                expected = line.text;
            }
        }
        EXPECT_EQ(row_text(console, row), expected) << "row " << row;
    }
    EXPECT_EQ(console.cursor_column(), test.cursor_column);
    EXPECT_EQ(console.cursor_row(), test.cursor_row);
    EXPECT_EQ(host.bells, test.bells);
}

// GoogleTest accepts only letters, digits and underscores in these names, so "half-width kana"
// becomes "half_width_kana". The names must also be unique, so two cases may not differ in
// punctuation alone.
INSTANTIATE_TEST_SUITE_P(Bytes, ConsoleStream, testing::ValuesIn(stream_cases()),
                         [](const testing::TestParamInfo<StreamCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 const bool keep = (*c >= 'a' && *c <= 'z') ||
                                                   (*c >= 'A' && *c <= 'Z') ||
                                                   (*c >= '0' && *c <= '9');
                                 name += keep ? *c : '_';
                             }
                             return name;
                         });

TEST(Console, DoubleByteCellsCarryTheirPair) {
    pc98::NullHost host;
    Console console(host);
    console.write("\x1b[3;11H\x88\x9f");
    const Cell& lead = console.cell(10, 2);
    const Cell& trail = console.cell(11, 2);
    EXPECT_EQ(lead.kind, CellKind::Lead);
    EXPECT_EQ(trail.kind, CellKind::Trail);
    // "3;11" is column 10, row 2 counted from 0. Both halves hold the complete pair, so the
    // character can be told from either cell, and only the kind says which half it is.
    for (const Cell* half : {&lead, &trail}) {
        EXPECT_EQ(half->bytes[0], 0x88);
        EXPECT_EQ(half->bytes[1], 0x9f);
    }
}

struct ColourCase {
    const char* sequence;
    TextColour colour;
    bool reverse;
};

TEST(Console, RenditionsGiveTheMachineColours) {
    // The console keeps one colour and a reverse flag, not a foreground and a background. 30 to 37
    // set the colour alone, and 40 to 47 set the colour and turn reverse on. So "41;32" first
    // gives red reversed, then green with reverse still on. Parameters work from left to right,
    // which is why "33;0" ends in the reset state, white and not reversed.
    const ColourCase cases[] = {
        {"\x1b[30m", TextColour::Black, false},
        {"\x1b[31m", TextColour::Red, false},
        {"\x1b[32m", TextColour::Green, false},
        {"\x1b[33m", TextColour::Yellow, false},
        {"\x1b[34m", TextColour::Blue, false},
        {"\x1b[35m", TextColour::Magenta, false},
        {"\x1b[36m", TextColour::Cyan, false},
        {"\x1b[37m", TextColour::White, false},
        {"\x1b[40m", TextColour::Black, true},
        {"\x1b[41m", TextColour::Red, true},
        {"\x1b[42m", TextColour::Green, true},
        {"\x1b[43m", TextColour::Yellow, true},
        {"\x1b[44m", TextColour::Blue, true},
        {"\x1b[45m", TextColour::Magenta, true},
        {"\x1b[46m", TextColour::Cyan, true},
        {"\x1b[47m", TextColour::White, true},
        {"\x1b[7m", TextColour::Red, true},
        {"\x1b[34;7m", TextColour::Blue, true},
        {"\x1b[41;32m", TextColour::Green, true},
        {"\x1b[42m\x1b[m", TextColour::White, false},
        {"\x1b[42m\x1b[0m", TextColour::White, false},
        {"\x1b[33;0m", TextColour::White, false},
        {"\x1b[0;0;0;0;0;0;0;0;7m", TextColour::White, false},  // a ninth parameter is dropped
    };
    for (const ColourCase& test : cases) {
        // Skips the escape byte to keep it out of the failure message.
        SCOPED_TRACE(std::string(test.sequence + 1));
        pc98::NullHost host;
        Console console(host);
        // Starts from red instead of the white a reset gives, so that the reset cases have
        // something to undo and a lone 7 can be seen to keep the colour it finds.
        console.write("\x1b[31m");
        console.write(test.sequence);
        console.write("A");
        EXPECT_EQ(console.colour(), test.colour);
        EXPECT_EQ(console.reverse(), test.reverse);
        EXPECT_EQ(console.cell(0, 0).colour, test.colour);
        EXPECT_EQ(console.cell(0, 0).reverse, test.reverse);
    }
}

TEST(Console, CellsKeepTheColourTheyWereWrittenIn) {
    pc98::NullHost host;
    Console console(host);
    console.write(
        "\x1b[31mA\x1b[44m"
        "\x82\xa0"
        "\x1b[mB");
    EXPECT_EQ(console.cell(0, 0).colour, TextColour::Red);
    EXPECT_FALSE(console.cell(0, 0).reverse);
    // Both cells of the double-byte character take the rendition in force when it was written, and
    // the later reset does not reach back to them.
    for (int column : {1, 2}) {
        EXPECT_EQ(console.cell(column, 0).colour, TextColour::Blue);
        EXPECT_TRUE(console.cell(column, 0).reverse);
    }
    EXPECT_EQ(console.cell(3, 0).colour, TextColour::White);
    EXPECT_FALSE(console.cell(3, 0).reverse);
}

TEST(Console, ModeSequencesSetTheirFlags) {
    pc98::NullHost host;
    Console console(host);
    EXPECT_TRUE(console.cursor_visible());
    // For 5, h hides the cursor and l shows it again. The same holds for 1 and the function-key
    // line.
    console.write("\x1b[>5h");
    EXPECT_FALSE(console.cursor_visible());
    console.write("\x1b[>5l");
    EXPECT_TRUE(console.cursor_visible());

    console.write("\x1b[>1h");
    EXPECT_FALSE(console.function_line_shown());
    console.write("\x1b[>1l");
    EXPECT_TRUE(console.function_line_shown());

    // Here the letters work the other way round: h turns the twenty-line flag on and l turns it
    // off.
    console.write("\x1b[>3h");
    EXPECT_TRUE(console.twenty_lines());
    console.write("\x1b[>3l");
    EXPECT_FALSE(console.twenty_lines());

    console.write("\x1b)3");
    EXPECT_FALSE(console.kanji_mode());
    console.write("\x1b)0");
    EXPECT_TRUE(console.kanji_mode());

    // Neither sequence is one the console acts on, so all four flags must stand as the lines above
    // left them.
    console.write("\x1b[>2l\x1b[2j");
    EXPECT_TRUE(console.cursor_visible());
    EXPECT_TRUE(console.function_line_shown());
    EXPECT_FALSE(console.twenty_lines());
    EXPECT_TRUE(console.kanji_mode());
}

TEST(Console, ClearEmptiesThePlaneAndKeepsTheColour) {
    pc98::NullHost host;
    Console console(host);
    // Puts text in the first and the last row, so that a clear which missed either end of the
    // plane would show.
    console.write("\x1b[32mAB\n\x1b[25;70HCD");
    console.clear();
    for (int row = 0; row < Console::kRows; ++row) {
        EXPECT_EQ(row_text(console, row), "") << "row " << row;
    }
    EXPECT_EQ(console.cursor_column(), 0);
    EXPECT_EQ(console.cursor_row(), 0);
    // The colour set before the clear still applies: the next character, now at the home position,
    // comes out green.
    console.write("E");
    EXPECT_EQ(console.cell(0, 0).colour, TextColour::Green);
}

TEST(Console, AWriteRepeatedAfterAClearOrAKeyIsCarriedOutAgain) {
    pc98::NullHost host;
    Console console(host);
    const std::string figures = "\x1b[1;3Hab";
    console.write(figures.data(), figures.size());
    // The write that follows has the same bytes as the last one, but the plane has changed in
    // between. It must be carried out in full and not passed over as a repeat that changes
    // nothing.
    console.clear();
    console.write(figures.data(), figures.size());
    EXPECT_EQ(row_text(console, 0), "  ab");
    EXPECT_EQ(console.cursor_column(), 4);

    // A typed key goes in at the cursor like written text: x lands in column 4 and the cursor
    // moves to 5. This too comes between two equal writes.
    console.edit_key('x');
    EXPECT_EQ(console.cursor_column(), 5);
    console.write(figures.data(), figures.size());
    // The repeated write covers only columns 2 and 3, so the x in column 4 stays, while the cursor
    // returns to 4.
    EXPECT_EQ(row_text(console, 0), "  abx");
    EXPECT_EQ(console.cursor_column(), 4);

    // Backspace takes the typed x away from where the cursor now is.
    console.edit_key(0x08);
    // The cursor stood at column 4, so the b in column 3 is blanked and the x is left alone. An
    // edited backspace erases, unlike the backspace byte in the stream, which only moves the
    // cursor.
    EXPECT_EQ(row_text(console, 0), "  a x");
    console.write(figures.data(), figures.size());
    EXPECT_EQ(row_text(console, 0), "  abx");
    EXPECT_EQ(console.cursor_column(), 4);
}

TEST(Console, EveryByteCountsAndIsTracedRaw) {
    char* buffer = nullptr;
    std::size_t size = 0;
    // open_memstream sets the buffer and its size only when the stream is flushed or closed, and
    // the buffer is then the caller's to free.
    std::FILE* trace = open_memstream(&buffer, &size);
    ASSERT_NE(trace, nullptr);
    pc98::NullHost host;
    Console console(host);
    console.set_trace(trace);

    const std::string bytes = "A\x1b[5;66H\x82\xa0\a\x1b[>2l\x82";
    // The first three bytes end just after "\x1b[", so the sequence is cut between the two calls.
    console.write(bytes.data(), 3);
    console.write(bytes.data() + 3, bytes.size() - 3);
    // Completes the double-byte character whose lead byte ended the write before. put counts and
    // traces its byte as write does.
    console.put('\xa0');
    // The revision goes up by one for each byte, whether or not it shows: 17 bytes written and one
    // put make 18.
    EXPECT_EQ(console.revision(), bytes.size() + 1);
    // A write that changes nothing, being the last one again, counts and is traced too.
    const std::string figures = "\x1b[5;66HNo.    12";
    console.write(figures.data(), figures.size());
    console.write(figures.data(), figures.size());
    // The figures are 16 bytes long, so the two equal writes bring the count from 18 to 50.
    EXPECT_EQ(console.revision(), bytes.size() + 1 + 2 * figures.size());

    // The stream has to be closed before the buffer is read, and the console must not be written
    // to from here on, as it still has this trace set.
    std::fclose(trace);
    // The trace holds the bytes as they came, with the bell, the sequence that has no effect and
    // the repeated write all included, and no mark where one call ended and the next began.
    EXPECT_EQ(std::string(buffer, size), bytes + "\xa0" + figures + figures);
    std::free(buffer);
}

}  // namespace
