// from_chars alone would take a minus sign (even in base 16), so every character is checked
// against the digits of its base first.
#include "cli/whole_number.h"

#include <algorithm>
#include <charconv>

namespace zepha::hosts {

namespace {

bool decimal_digit(char c) {
    return c >= '0' && c <= '9';
}

bool hex_digit(char c) {
    return decimal_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::optional<long long> parse_whole_number(std::string_view text, long long minimum,
                                            long long maximum, NumberBase base) {
    int radix = 10;
    if (base == NumberBase::DecimalOrHex && text.size() > 2 && text[0] == '0' &&
        (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        radix = 16;
    }
    const bool digits_only = radix == 16 ? std::all_of(text.begin(), text.end(), hex_digit)
                                         : std::all_of(text.begin(), text.end(), decimal_digit);
    if (text.empty() || !digits_only) {
        return std::nullopt;
    }
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, radix);
    if (error != std::errc() || stop != end || value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}

}  // namespace zepha::hosts
