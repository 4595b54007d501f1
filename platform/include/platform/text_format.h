// A printf format parsed once, for text written again and again: formatting it gives the very
// bytes and the result of std::snprintf with that format, without reading the format again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/libc.h"

namespace pc98 {

// One argument of a TextFormat, with the type it was given as.
class FormatArg {
public:
    enum class Kind : std::uint8_t {
        Int,
        Long,
        LongLong,
        Unsigned,
        UnsignedLong,
        UnsignedLongLong,
        Double,
        Text
    };

    FormatArg(int value) : kind_(Kind::Int), integer_(value) {}
    FormatArg(long value) : kind_(Kind::Long), integer_(value) {}
    FormatArg(long long value) : kind_(Kind::LongLong), integer_(value) {}
    FormatArg(unsigned value) : kind_(Kind::Unsigned), unsigned_(value) {}
    FormatArg(unsigned long value) : kind_(Kind::UnsignedLong), unsigned_(value) {}
    FormatArg(unsigned long long value) : kind_(Kind::UnsignedLongLong), unsigned_(value) {}
    FormatArg(double value) : kind_(Kind::Double), real_(value) {}
    FormatArg(const char* value) : kind_(Kind::Text), text_(value) {}

    Kind kind() const { return kind_; }
    long long integer() const { return integer_; }
    unsigned long long unsigned_integer() const { return unsigned_; }
    double real() const { return real_; }
    const char* text() const { return text_; }

private:
    Kind kind_;
    union {
        long long integer_;
        unsigned long long unsigned_;
        double real_;
        const char* text_;
    };
};

class TextFormat {
public:
    static constexpr std::size_t kMostConversions = 8;

    // `format` must outlive the object; it is read here and never again.
    explicit TextFormat(const char* format);

    const char* text() const { return text_; }
    // False for a format with a conversion, flag or length this class does not know, %n among
    // them, or with more than kMostConversions conversions: formatting it gives -1.
    bool valid() const { return valid_; }

    // std::snprintf(out, capacity, text(), args...), with its result: the length of the whole
    // text (which fitted when it is below `capacity`), or -1. Arguments whose types do not
    // match the conversions, or too few of them, give -1 and leave `out` as it was; an int
    // goes where a width or precision is '*', a double for every real, and the integer type
    // of each integer conversion's length.
    template <typename... Args>
    int format(char* out, std::size_t capacity, const Args&... args) const {
        const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
        const int length = format_common(out, capacity, list, sizeof...(Args));
        if (length != kLeftToCLibrary) {
            return length;
        }
        // The types were checked against the conversions above; a format without conversions
        // is given one int, which C ignores, so that it is not taken for a lone string.
        if constexpr (sizeof...(Args) == 0) {
            return std::snprintf(out, capacity, text_, 0);
        } else {
            return std::snprintf(out, capacity, text_, args...);
        }
    }

    // Formats as printf(text(), args...) does and writes the text to the current machine's
    // standard output; returns its length, or -1 and writes nothing.
    template <typename... Args>
    int print(const Args&... args) const {
        char text[512];
        const int length = format(text, sizeof text, args...);
        if (length < 0 || static_cast<std::size_t>(length) < sizeof text) {
            return write_formatted(text, length);
        }
        return print_long(args...);
    }

private:
    static constexpr int kLeftToCLibrary = -2;
    enum class Letter : std::uint8_t { End, Signed, Unsigned, Real, Character, Text };
    struct Conversion {
        // The literal text before the conversion, '%%' already made one '%'.
        std::uint16_t literal_begin = 0;
        std::uint16_t literal_length = 0;
        Letter letter = Letter::End;
        FormatArg::Kind kind = FormatArg::Kind::Int;
        bool left = false;
        // Flags other than '-', and conversions other than d, i, f, s and c, go to the C
        // library.
        bool general = false;
        bool width_given = false;  // by '*'
        bool precision_given = false;
        bool has_precision = false;
        int width = 0;
        int precision = 0;
    };

    int format_common(char* out, std::size_t capacity, const FormatArg* args,
                      std::size_t count) const;
    static int write_formatted(const char* text, int length);

    // Text longer than print's buffer: printf's own way, which takes it on the heap. The
    // types were checked by format.
    template <typename... Args>
    int print_long(const Args&... args) const {
        if constexpr (sizeof...(Args) == 0) {
            return pc98::printf(text_, 0);
        } else {
            return pc98::printf(text_, args...);
        }
    }

    const char* text_;
    bool valid_ = true;
    bool general_ = false;
    std::size_t conversions_ = 0;
    std::size_t arguments_ = 0;
    // The format's literal text with each '%%' made one '%', and the conversions between.
    std::array<char, 256> literals_{};
    std::array<Conversion, kMostConversions + 1> pieces_{};
};

}  // namespace pc98
