// SJIS("UTF-8 literal") is a const char* to static, NUL-terminated Shift-JIS bytes converted while
// compiling. ASCII passes through; a character outside ASCII and JIS X 0208 does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/sjis_table.h"

namespace pc98::sjis_text {

static_assert(static_cast<unsigned char>("\u3042"[0]) == 0xE3,
              "narrow string literals must be UTF-8 (the compiler's default execution charset)");

// A string literal carried as a template argument, so each text gets its own converted storage.
template <std::size_t Size>
struct Utf8Literal {
    char bytes[Size]{};

    consteval Utf8Literal(const char (&text)[Size]) {
        for (std::size_t index = 0; index < Size; ++index) {
            bytes[index] = text[index];
        }
    }
    consteval Utf8Literal(const char8_t (&text)[Size]) {
        for (std::size_t index = 0; index < Size; ++index) {
            bytes[index] = static_cast<char>(text[index]);
        }
    }

    // The literal's length without its terminating NUL.
    static constexpr std::size_t length = Size - 1;
};

// The helpers below are constexpr rather than consteval because Clang 14 refuses consteval calls
// nested inside a consteval function template; the entry point is consteval and the result is a
// constexpr variable, so the whole conversion still runs while compiling.

// Calling a function that is not constexpr stops the constant evaluation, and the compiler names
// the function in its error: that is how a bad literal becomes a compile error.
inline void character_not_in_shift_jis_table() {}
inline void literal_is_not_valid_utf8() {}

struct Decoded {
    char32_t code_point;
    std::size_t length;
};

template <std::size_t Size>
constexpr Decoded decode_utf8(const Utf8Literal<Size>& text, std::size_t index) {
    const auto byte = [&](std::size_t at) {
        if (at >= Utf8Literal<Size>::length) {
            literal_is_not_valid_utf8();
        }
        return static_cast<std::uint8_t>(text.bytes[at]);
    };
    const auto continuation = [&](std::size_t at) {
        const std::uint8_t value = byte(at);
        if ((value & 0xC0) != 0x80) {
            literal_is_not_valid_utf8();
        }
        return static_cast<char32_t>(value & 0x3F);
    };
    const std::uint8_t first = byte(index);
    if (first < 0x80) {
        return {first, 1};
    }
    Decoded decoded{};
    char32_t smallest = 0;
    if ((first & 0xE0) == 0xC0) {
        decoded = {static_cast<char32_t>(first & 0x1F) << 6 | continuation(index + 1), 2};
        smallest = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        decoded = {static_cast<char32_t>(first & 0x0F) << 12 | continuation(index + 1) << 6 |
                       continuation(index + 2),
                   3};
        smallest = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        decoded = {static_cast<char32_t>(first & 0x07) << 18 | continuation(index + 1) << 12 |
                       continuation(index + 2) << 6 | continuation(index + 3),
                   4};
        smallest = 0x10000;
    } else {
        literal_is_not_valid_utf8();
        decoded = {0, 1};
    }
    if (decoded.code_point < smallest || decoded.code_point > 0x10FFFF ||
        (decoded.code_point >= 0xD800 && decoded.code_point <= 0xDFFF)) {
        literal_is_not_valid_utf8();
    }
    return decoded;
}

constexpr std::uint16_t shift_jis_of(char32_t code_point) {
    std::size_t low = 0;
    std::size_t high = sjis_table::kSize;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (sjis_table::kCodePoints[middle] < code_point) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == sjis_table::kSize || sjis_table::kCodePoints[low] != code_point) {
        character_not_in_shift_jis_table();
    }
    return sjis_table::kShiftJis[low];
}

// The Shift-JIS bytes of the literal, written to `out` when it is given; returns their number.
template <std::size_t Size>
constexpr std::size_t convert(const Utf8Literal<Size>& text, char* out) {
    std::size_t written = 0;
    for (std::size_t index = 0; index < Utf8Literal<Size>::length;) {
        const Decoded decoded = decode_utf8(text, index);
        index += decoded.length;
        if (decoded.code_point < 0x80) {
            if (out != nullptr) {
                out[written] = static_cast<char>(decoded.code_point);
            }
            written += 1;
            continue;
        }
        const std::uint16_t code = shift_jis_of(decoded.code_point);
        if (out != nullptr) {
            out[written] = static_cast<char>(code >> 8);
            out[written + 1] = static_cast<char>(code & 0xFF);
        }
        written += 2;
    }
    return written;
}

template <Utf8Literal Text>
consteval auto to_shift_jis() {
    std::array<char, convert(Text, nullptr) + 1> bytes{};
    convert(Text, bytes.data());
    return bytes;
}

template <Utf8Literal Text>
inline constexpr auto shift_jis_bytes = to_shift_jis<Text>();

}  // namespace pc98::sjis_text

#define SJIS(literal) (::pc98::sjis_text::shift_jis_bytes<literal>.data())
