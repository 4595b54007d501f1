// The whole numbers of the command lines and the script: what is a number, in which bounds.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cli/whole_number.h"

namespace {

using zepha::hosts::NumberBase;
using zepha::hosts::parse_whole_number;

// Both bounds count as inside: with 0 to 10, "10" gives 10 and "11" gives nothing. A refusal is an
// empty optional, so a text that reads as 0 stays distinct from one that is no number.
TEST(WholeNumber, DigitsWithinTheBoundsAndNothingElse) {
    struct Case {
        std::string text;
        long long minimum, maximum;
        NumberBase base;
        std::optional<long long> expected;
    };
    // The largest long long. The two longer texts tested against it have values no long long can
    // hold, so they must be refused while the digits are read, not by comparing a finished value
    // with the maximum.
    const long long kMost = 9223372036854775807LL;
    // The form is judged apart from the value: "-1" lies within -5 to 10 and is still refused for
    // its sign. The prefix alone makes a number hexadecimal, and only with DecimalOrHex: "0x1c" is
    // 1 * 16 + 12 = 28, "28" stays decimal, and "1c" is refused.
    const Case cases[] = {
        {"0", 0, 10, NumberBase::Decimal, 0},
        {"10", 0, 10, NumberBase::Decimal, 10},
        {"11", 0, 10, NumberBase::Decimal, std::nullopt},
        {"0", 1, 10, NumberBase::Decimal, std::nullopt},
        {"007", 0, 10, NumberBase::Decimal, 7},
        {"65535", 0, 65535, NumberBase::Decimal, 65535},
        {"65536", 0, 65535, NumberBase::Decimal, std::nullopt},
        {"9223372036854775807", 0, kMost, NumberBase::Decimal, kMost},
        {"9223372036854775808", 0, kMost, NumberBase::Decimal, std::nullopt},
        {"99999999999999999999999", 0, kMost, NumberBase::Decimal, std::nullopt},
        {"", 0, 10, NumberBase::Decimal, std::nullopt},
        {"-1", -5, 10, NumberBase::Decimal, std::nullopt},
        {"+5", 0, 10, NumberBase::Decimal, std::nullopt},
        {" 5", 0, 10, NumberBase::Decimal, std::nullopt},
        {"5 ", 0, 10, NumberBase::Decimal, std::nullopt},
        {"5x", 0, 10, NumberBase::Decimal, std::nullopt},
        {"1e3", 0, 5000, NumberBase::Decimal, std::nullopt},
        {"1.0", 0, 10, NumberBase::Decimal, std::nullopt},
        {"0x1c", 0, 255, NumberBase::Decimal, std::nullopt},
        {"0x1c", 0, 255, NumberBase::DecimalOrHex, 28},
        {"0X1C", 0, 255, NumberBase::DecimalOrHex, 28},
        {"0xff", 0, 255, NumberBase::DecimalOrHex, 255},
        {"0x100", 0, 255, NumberBase::DecimalOrHex, std::nullopt},
        {"0x", 0, 255, NumberBase::DecimalOrHex, std::nullopt},
        {"0x-5", 0, 255, NumberBase::DecimalOrHex, std::nullopt},
        {"0x+5", 0, 255, NumberBase::DecimalOrHex, std::nullopt},
        {"0xg", 0, 255, NumberBase::DecimalOrHex, std::nullopt},
        {"28", 0, 255, NumberBase::DecimalOrHex, 28},
        {"1c", 0, 255, NumberBase::DecimalOrHex, std::nullopt},
    };
    for (const Case& c : cases) {
        // The quotes make the empty text and the ones with a space at either end recognisable in a
        // failure message.
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(parse_whole_number(c.text, c.minimum, c.maximum, c.base), c.expected);
    }
}

TEST(WholeNumber, ANumberInsideALongerTextIsNotReadInPart) {
    const std::string line = "123 456";
    // The view ends after "123" but the bytes behind it go on with a space and more digits, so the
    // parser must stop at the view's length and not look for a terminator.
    EXPECT_EQ(parse_whole_number(std::string_view(line).substr(0, 3), 0, 1000), 123);
    EXPECT_EQ(parse_whole_number(line, 0, 1000), std::nullopt);
}

}  // namespace
