// The one reader of whole numbers: a text is read as a number exactly when it is nothing but
// decimal digits (or, where hexadecimal is allowed, 0x and hex digits), and then as the value
// those digits spell, which must lie within the bounds asked for; anything else is no number.
// The value is worked out here digit by digit, apart from the reader.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "cli/whole_number.h"
#include "fuzz_support.h"

namespace {

using zepha::hosts::NumberBase;
using zepha::hosts::parse_whole_number;

int digit_value(char c, int radix) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < radix ? value : -1;
}

// What the text spells, or nothing when it is no number at all or more than a long long holds.
std::optional<long long> spelled(std::string_view text, NumberBase base) {
    int radix = 10;
    if (base == NumberBase::DecimalOrHex && text.size() > 2 && text[0] == '0' &&
        (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        radix = 16;
    }
    if (text.empty()) {
        return std::nullopt;
    }
    unsigned long long value = 0;
    bool too_large = false;
    for (const char c : text) {
        const int digit = digit_value(c, radix);
        if (digit < 0) {
            return std::nullopt;
        }
        if (value > (std::numeric_limits<unsigned long long>::max() - digit) / radix) {
            too_large = true;
        } else {
            value = value * radix + static_cast<unsigned>(digit);
        }
    }
    if (too_large ||
        value > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
        return std::nullopt;
    }
    return static_cast<long long>(value);
}

}  // namespace

// Input: a byte choosing the base, the minimum and the maximum (int64, little endian, read as
// given, so the bounds may cross), then the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zepha::fuzz::Reader reader(data, size);
    const NumberBase base =
        (reader.byte() & 1) != 0 ? NumberBase::DecimalOrHex : NumberBase::Decimal;
    const auto int64 = [&reader] {
        const auto low = static_cast<std::uint32_t>(reader.int32());
        const auto high = static_cast<std::uint32_t>(reader.int32());
        return static_cast<long long>((static_cast<std::uint64_t>(high) << 32) | low);
    };
    const long long minimum = int64();
    const long long maximum = int64();
    const std::string_view text = reader.rest();

    const std::optional<long long> read = parse_whole_number(text, minimum, maximum, base);
    const std::optional<long long> value = spelled(text, base);
    const bool within = value && *value >= minimum && *value <= maximum;
    ZEPHA_FUZZ_CHECK(read.has_value() == within,
                     "%zu bytes read as %s, spelling %s within %lld..%lld", text.size(),
                     read ? "a number" : "none", value ? "a value" : "none", minimum, maximum);
    ZEPHA_FUZZ_CHECK(!read || *read == *value, "read %lld for %lld", *read, *value);
    return 0;
}
