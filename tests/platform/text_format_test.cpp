// A parsed format gives the very bytes and result of the C library's snprintf with the same
// format and arguments (rounding, widths, signs, truncation, what only the C library formats),
// refuses arguments of the wrong type safely, and prints through the console as printf does.
#include "platform/text_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "platform/host.h"
#include "platform/libc.h"
#include "platform/machine.h"

namespace {

// Formats with both and compares the text and the result, for a full buffer and for one that
// cuts the text short.
template <typename... Args>
void expect_as_snprintf(const char* format, const Args&... args) {
    // The format is parsed once and the same object serves all three capacities, so a call to
    // format() that left something behind in it would show in the next round.
    const pc98::TextFormat parsed(format);
    // 512 holds most of the texts, 6 leaves room for five characters and the terminator, and 1 for
    // the terminator alone.
    for (std::size_t capacity : {std::size_t{512}, std::size_t{6}, std::size_t{1}}) {
        char expected[512];
        char got[512];
        // Both buffers start out alike, so bytes that neither function writes compare equal and a
        // stray write by just one of them shows.
        std::memset(expected, '#', sizeof expected);
        std::memset(got, '#', sizeof got);
        // Without arguments, one int that C ignores, so that the format is not a lone string.
        int expected_length = 0;
        if constexpr (sizeof...(Args) == 0) {
            expected_length = std::snprintf(expected, capacity, format, 0);
        } else {
            expected_length = std::snprintf(expected, capacity, format, args...);
        }
        const int got_length = parsed.format(got, capacity, args...);
        // snprintf returns the length of the uncut text, so the expected result is the same at all
        // three capacities: for "abc" it is 3 even when only the terminator fits.
        ASSERT_EQ(got_length, expected_length) << format << " capacity " << capacity;
        // The strings are built with an explicit length, so the comparison goes on past the
        // terminator through all the capacity bytes. An ASSERT here leaves only this helper; the
        // caller's loops carry on with the next value.
        ASSERT_EQ(std::string(got, capacity), std::string(expected, capacity))
            << format << " capacity " << capacity;
    }
}

TEST(TextFormat, RealsAsTheCLibraryRoundsThem) {
    // The list mixes plain and long precisions, flags, an exponent form and widths taken from
    // arguments. "%4000.1f" pads beyond the 512 bytes of the largest buffer, so even that round
    // cuts the text.
    const char* formats[] = {"No. %5.0lf", "R  = %7.3lf", "%f",     "%.0f",    "%.1f",
                             "%-9.2f|",    "%3.15f",      "%.20f",  "%.64f",   "%12.5lf",
                             "%e",         "%+.3f",       "%08.3f", "%g",      "% f",
                             "%.*f",       "%*.*f",       "%-*f|",  "%4000.1f"};
    // 0.5, 1.5 and 2.5 are exact ties under "%.0f", where the rounding rule alone picks the
    // neighbour. Values such as 999.9995 lie beside a carry: three decimals give either 999.999 or
    // the longer 1000.000. The literal 9223372036854775807.0 is not representable and becomes
    // 2^63, one more than a signed 64-bit integer holds.
    const double values[] = {0.0,
                             -0.0,
                             0.5,
                             1.5,
                             2.5,
                             -0.5,
                             0.0005,
                             0.0015,
                             9.9995,
                             999.9995,
                             99999.5,
                             1e15,
                             123456.789,
                             -987.654321,
                             1.0 / 3,
                             1e300,
                             -DBL_MAX,
                             DBL_MIN,
                             std::numeric_limits<double>::denorm_min(),
                             9223372036854775807.0,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const char* format : formats) {
        for (double value : values) {
            // The hexadecimal form shows the exact double, which a rounded decimal in the trace
            // could hide.
            SCOPED_TRACE(testing::Message() << format << " " << std::hexfloat << value);
            // This test has to come before the one for a single star, which "%*.*f" would also
            // pass. Here 11 is the width and 2 the precision.
            if (std::strstr(format, "*.*") != nullptr) {
                expect_as_snprintf(format, 11, 2, value);
            } else if (std::strchr(format, '*') != nullptr) {
                // The one int is the precision in "%.*f", giving three decimals, but the width in
                // "%-*f|".
                expect_as_snprintf(format, 3, value);
            } else {
                expect_as_snprintf(format, value);
            }
        }
    }
}

TEST(TextFormat, IntegersTextsAndCharacters) {
    const long long integers[] = {0, -1, 7, 99999, -2147483648LL, LLONG_MAX, LLONG_MIN};
    for (long long value : integers) {
        SCOPED_TRACE(value);
        expect_as_snprintf("\x1b[%lld;%lldH", value, value);
        expect_as_snprintf("%-7lld|%5lld", value, value);
        expect_as_snprintf("%ld %li", static_cast<long>(value), static_cast<long>(value));
        // The remainder always fits an int and keeps the sign: LLONG_MAX gives 75807 and LLONG_MIN
        // gives -75808.
        const int narrow = static_cast<int>(value % 100000);
        // Each star takes an int of its own ahead of the value it applies to, hence the 6 before
        // the last two numbers.
        expect_as_snprintf("%d|%5i|%-4d|%*d|%-*d|", narrow, narrow, narrow, 6, narrow, 6, narrow);
        // The casts give %x and %lu the unsigned types they call for; negative values then print
        // as large positive ones.
        expect_as_snprintf("%+d %05d %.3d %x %lu", narrow, narrow, narrow,
                           static_cast<unsigned>(narrow), static_cast<unsigned long>(value));
    }
    const char* texts[] = {"", "abc", "a line of text longer than the small buffers"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        expect_as_snprintf("%s", text);
        // A precision cuts a string before the width pads it: "%5.2s" turns "abc" into three
        // blanks and "ab". "%%" takes no argument.
        expect_as_snprintf("100%% [%10s] [%-10s] [%.3s] [%5.2s] %%", text, text, text, text);
        expect_as_snprintf("%c%3c%-3c|", 'x', 'y', 'z');
    }
    expect_as_snprintf("no conversions, 50%% of them");
    // An empty format has length 0 but still writes its terminator, which the byte comparison
    // checks.
    expect_as_snprintf("");
}

TEST(TextFormat, WrongArgumentsAndUnknownFormatsGiveMinusOneAndWriteNothing) {
    // The flag tells whether the format itself parses. A format that parses can still refuse its
    // arguments, so the true entries must return -1 below as well.
    struct Case {
        const char* format;
        bool valid;
    };
    const Case cases[] = {
        {"%d", true},    {"%lld", true},
        {"%s", true},    {"%*d", true},
        {"%f %f", true}, {"%n", false},
        {"%p", false},   {"%hd", false},
        {"%Lf", false},  {"%lls", false},
        {"%", false},    {"%5", false},
        {"%1$d", false}, {"%d%d%d%d%d%d%d%d%d", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const pc98::TextFormat format(c.format);
        EXPECT_EQ(format.valid(), c.valid);
        char out[32];
        std::memset(out, '#', sizeof out);
        // One double: the type of none of these formats' first argument, or one too few.
        EXPECT_EQ(format.format(out, sizeof out, 1.0), -1);
        // All 32 bytes must be untouched, so a refusal writes not even a terminator. For "%f %f"
        // that means the first number, which does match, is not written before the second is found
        // missing.
        EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, '#'));
    }
    char out[32];
    EXPECT_EQ(pc98::TextFormat("%lf").format(out, sizeof out, 1), -1);  // an int for a real
    EXPECT_EQ(pc98::TextFormat("%ld").format(out, sizeof out, 1), -1);  // an int for a long
    // The star's width is checked like any other argument: a long is refused there although the 2
    // after it suits %d.
    EXPECT_EQ(pc98::TextFormat("%*d").format(out, sizeof out, 1L, 2), -1);
    EXPECT_EQ(pc98::TextFormat("%s").format(out, sizeof out, 5), -1);
    EXPECT_EQ(pc98::TextFormat("%d %d").format(out, sizeof out, 5), -1);
}

TEST(TextFormat, PrintsToTheConsoleAsPrintfDoes) {
    const std::string long_text(700, 'w');
    struct Line {
        const char* format;
        double value;
    };
    // A number that fills its width exactly, a small negative one that three decimals must round,
    // and a NaN that is padded to nine columns.
    const Line lines[] = {{"No. %5.0lf", 12345.0}, {"R  = %7.3lf", -0.0005}, {"%9.1f", NAN}};
    pc98::NullHost host;
    pc98::Machine by_printf(host);
    pc98::Machine by_format(host);
    for (pc98::Machine* machine : {&by_printf, &by_format}) {
        // Neither printf nor print is told which machine to use; they write to the current one, so
        // each machine is made current before its turn.
        machine->make_current();
        const bool parsed = machine == &by_format;
        for (const Line& line : lines) {
            const int length = parsed ? pc98::TextFormat(line.format).print(line.value)
                                      : pc98::printf(line.format, line.value);
            // With a null buffer and size 0 snprintf only measures, which gives the expected
            // length for both ways of printing.
            EXPECT_EQ(length, std::snprintf(nullptr, 0, line.format, line.value));
        }
        // Longer than the buffer either keeps on the stack.
        const int length = parsed ? pc98::TextFormat("[%s]").print(long_text.c_str())
                                  : pc98::printf("[%s]", long_text.c_str());
        // 700 letters and the two brackets.
        EXPECT_EQ(length, 702);
        EXPECT_EQ(pc98::TextFormat("%d").print(1.0), -1);
    }
    for (int row = 0; row < pc98::Console::kRows; ++row) {
        for (int column = 0; column < pc98::Console::kColumns; ++column) {
            // The first differing cell ends the test, so one shifted line does not report every
            // cell after it.
            ASSERT_EQ(by_format.console().cell(column, row), by_printf.console().cell(column, row))
                << column << "," << row;
        }
    }
    EXPECT_EQ(by_format.console().cursor_column(), by_printf.console().cursor_column());
    EXPECT_EQ(by_format.console().cursor_row(), by_printf.console().cursor_row());
    // Equal cells and cursors would not show that the two ways of printing left different
    // revisions, so these are compared too.
    EXPECT_EQ(by_format.console().revision(), by_printf.console().revision());
}

}  // namespace
