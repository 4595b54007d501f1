// The C-library calls of the program, on the current machine. Output is formatted into a
// fixed buffer, so writing a line to the text plane does not allocate.
#include "platform/libc.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "platform/machine.h"
#include "platform/text_format.h"
#include "scan.h"

namespace pc98 {

namespace {
Console& console() {
    return Machine::current().console();
}

// Text being formatted into a fixed buffer. Every write says whether it fitted.
class FixedText {
public:
    FixedText(char* data, std::size_t capacity) : start_(data), at_(data), end_(data + capacity) {}

    bool put(char byte) {
        if (at_ == end_) {
            return false;
        }
        *at_++ = byte;
        return true;
    }
    bool append(const char* text, std::size_t length) {
        if (length > static_cast<std::size_t>(end_ - at_)) {
            return false;
        }
        // Literals and fields are a few bytes long: a plain loop beats a call to memcpy.
        for (std::size_t i = 0; i < length; ++i) {
            at_[i] = text[i];
        }
        at_ += length;
        return true;
    }
    // `text` in a field of `width` columns, right-aligned unless `left`.
    bool field(const char* text, std::size_t length, std::size_t width, bool left) {
        const std::size_t padding = width > length ? width - length : 0;
        if (padding > static_cast<std::size_t>(end_ - at_)) {
            return false;
        }
        if (!left && padding > 0) {
            at_ = std::fill_n(at_, padding, ' ');
        }
        if (!append(text, length)) {
            return false;
        }
        if (left && padding > 0) {
            if (padding > static_cast<std::size_t>(end_ - at_)) {
                return false;
            }
            at_ = std::fill_n(at_, padding, ' ');
        }
        return true;
    }
    std::size_t size() const { return static_cast<std::size_t>(at_ - start_); }

private:
    char* start_;
    char* at_;
    char* end_;
};

// Reads a run of decimal digits; nothing when the number is larger than any field this
// formatter takes on.
std::optional<int> read_count(const char*& at) {
    int value = 0;
    while (*at >= '0' && *at <= '9') {
        value = value * 10 + (*at - '0');
        if (value > 4096) {
            return std::nullopt;
        }
        ++at;
    }
    return value;
}

void skip_digits(const char*& at) {
    while (*at >= '0' && *at <= '9') {
        ++at;
    }
}

__extension__ typedef unsigned __int128 Wide;

constexpr int kMostPlacesExact = 15;
constexpr std::array<std::uint64_t, kMostPlacesExact + 1> kPowersOfTen = [] {
    std::array<std::uint64_t, kMostPlacesExact + 1> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i) {
        powers[i] = powers[i - 1] * 10;
    }
    return powers;
}();

// The decimal digits of `units` with a point `places` digits from the right and at least one
// digit before it, after a '-' when `negative`; returns the length.
template <int kPlaces>
std::size_t write_fixed_places(std::uint64_t units, char* out, char* at) {
    // A constant power of ten, so that the division is a multiplication.
    constexpr std::uint64_t kPower = kPowersOfTen[kPlaces];
    at = std::to_chars(at, at + 20, units / kPower).ptr;
    if constexpr (kPlaces > 0) {
        *at++ = '.';
        std::uint64_t fraction = units % kPower;
        for (int i = kPlaces - 1; i >= 0; --i) {
            at[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        at += kPlaces;
    }
    return static_cast<std::size_t>(at - out);
}

std::size_t write_fixed(std::uint64_t units, int places, bool negative, char* out) {
    char* at = out;
    if (negative) {
        *at++ = '-';
    }
    switch (places) {
        case 0:
            return write_fixed_places<0>(units, out, at);
        case 1:
            return write_fixed_places<1>(units, out, at);
        case 2:
            return write_fixed_places<2>(units, out, at);
        case 3:
            return write_fixed_places<3>(units, out, at);
        default:
            break;
    }
    const std::uint64_t power = kPowersOfTen[places];
    at = std::to_chars(at, at + 20, units / power).ptr;
    if (places > 0) {
        *at++ = '.';
        std::uint64_t fraction = units % power;
        for (int i = places - 1; i >= 0; --i) {
            at[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        at += places;
    }
    return static_cast<std::size_t>(at - out);
}

// Up to this many places m * 10^places stays below 2^63, so 64 bits do.
constexpr int kMostPlacesIn64Bits = 3;

// The digits of a finite `value` to `places` decimals, rounded exactly as the C library rounds
// them (the value's exact binary expansion, ties to even), when the scaled value fits 64 bits;
// nothing otherwise. A double is m * 2^e with m below 2^53, so m * 10^places fits 128 bits.
std::optional<std::size_t> fixed_digits(double value, int places, char* out) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int exponent_field = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = 0;
    if (exponent_field == 0) {
        exponent = -1074;  // subnormal (or zero)
    } else {
        mantissa |= std::uint64_t{1} << 52;
        exponent = exponent_field - 1075;
    }
    if (places <= kMostPlacesIn64Bits) {
        // The same arithmetic in one machine word: the figures of every collision come here.
        const std::uint64_t scaled = mantissa * kPowersOfTen[places];
        std::uint64_t units = 0;
        if (exponent >= 0) {
            if (exponent > 0 && (exponent >= 64 || (scaled >> (64 - exponent)) != 0)) {
                return std::nullopt;
            }
            units = scaled << exponent;
        } else if (exponent > -64) {
            const int shift = -exponent;
            units = scaled >> shift;
            const std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
            const std::uint64_t half = std::uint64_t{1} << (shift - 1);
            if (remainder > half || (remainder == half && (units & 1) != 0)) {
                ++units;
            }
        }
        // Otherwise the scaled value is below 2^63 / 2^64 and rounds to zero.
        return write_fixed(units, places, negative, out);
    }
    const Wide scaled = Wide{mantissa} * kPowersOfTen[places];
    Wide units = 0;
    if (exponent >= 0) {
        if (exponent > 10 || (scaled >> (64 - exponent)) != 0) {
            return std::nullopt;
        }
        units = scaled << exponent;
    } else if (exponent > -128) {
        const int shift = -exponent;
        units = scaled >> shift;
        const Wide remainder = scaled & ((Wide{1} << shift) - 1);
        const Wide half = Wide{1} << (shift - 1);
        if (remainder > half || (remainder == half && (units & 1) != 0)) {
            ++units;
        }
    }
    // Otherwise the value is below 2^-25 of a unit of the last place and rounds to zero.
    if ((units >> 64) != 0) {
        return std::nullopt;
    }
    return write_fixed(static_cast<std::uint64_t>(units), places, negative, out);
}

constexpr int kMostPlaces = 64;
// Room for the widest fixed text of a double: 309 digits, sign, point and the places.
constexpr std::size_t kDigitRoom = 320 + kMostPlaces;

// One conversion's text, or nothing when the C library must do the whole format.
struct Converted {
    const char* text;
    std::size_t length;
};

// A %s conversion's text: up to its first NUL, or at most `precision` bytes, so that a bounded
// text need not be terminated.
Converted convert_text(const char* text, std::optional<int> precision) {
    if (!precision) {
        return {text, std::strlen(text)};
    }
    const auto* end =
        static_cast<const char*>(std::memchr(text, '\0', static_cast<std::size_t>(*precision)));
    return {text, end != nullptr ? static_cast<std::size_t>(end - text)
                                 : static_cast<std::size_t>(*precision)};
}

std::optional<Converted> convert_real(double value, std::optional<int> precision, char* digits) {
    const int places = precision.value_or(6);
    if (!std::isfinite(value) || places > kMostPlaces) {
        return std::nullopt;
    }
    if (places <= kMostPlacesExact) {
        if (auto length = fixed_digits(value, places, digits)) {
            return Converted{digits, *length};
        }
    }
    // Not std::to_chars: the libc++ of emscripten 3.1.6 has no floating-point overloads. The C
    // library's %f is exact too, and the program never changes the locale.
    const int length = std::snprintf(digits, kDigitRoom, "%.*f", places, value);
    if (length < 0 || static_cast<std::size_t>(length) >= kDigitRoom) {
        return std::nullopt;
    }
    return Converted{digits, static_cast<std::size_t>(length)};
}

// Formats the conversions the program's texts are made of (%s, %c, %d and %i with l or ll,
// %f and %lf, %%), with the '-' flag, a width and a precision, given or by '*'. Text written
// for every collision thus costs no trip through the C library's stream machinery. Anything
// else, a value that is not finite included, is left to the C library: the answer is then
// empty and `args` must not be used again.
std::optional<std::size_t> format_common(char* data, std::size_t capacity, const char* format,
                                         std::va_list args) {
    FixedText out(data, capacity);
    const char* at = format;
    for (;;) {
        char c = *at;
        while (c != '%') {
            if (c == '\0') {
                return out.size();
            }
            if (!out.put(c)) {
                return std::nullopt;
            }
            c = *++at;
        }
        ++at;
        if (*at == '%') {
            if (!out.put('%')) {
                return std::nullopt;
            }
            ++at;
            continue;
        }
        bool left = false;
        while (*at == '-') {
            left = true;
            ++at;
        }
        switch (*at) {
            case '0':
            case '+':
            case ' ':
            case '#':
            case '\'':
            case '\0':
                return std::nullopt;  // a flag other than '-', or the end of the format
            default:
                break;
        }
        std::optional<int> width = 0;
        if (*at == '*') {
            width = va_arg(args, int);
            ++at;
            if (*width < 0) {
                return std::nullopt;
            }
        } else {
            width = read_count(at);
        }
        std::optional<int> precision;
        if (*at == '.') {
            ++at;
            if (*at == '*') {
                precision = va_arg(args, int);
                ++at;
                if (*precision < 0) {
                    return std::nullopt;
                }
            } else {
                precision = read_count(at);
                if (!precision) {
                    return std::nullopt;
                }
            }
        }
        if (!width) {
            return std::nullopt;
        }
        int longs = 0;
        if (*at == 'l') {
            ++at;
            longs = 1;
            if (*at == 'l') {
                ++at;
                longs = 2;
            }
        }
        char digits[kDigitRoom];
        std::optional<Converted> converted;
        switch (*at) {
            case 'd':
            case 'i': {
                if (precision) {
                    return std::nullopt;
                }
                const long long value = longs == 0   ? va_arg(args, int)
                                        : longs == 1 ? va_arg(args, long)
                                                     : va_arg(args, long long);
                const auto result = std::to_chars(digits, digits + sizeof digits, value);
                converted = Converted{digits, static_cast<std::size_t>(result.ptr - digits)};
                break;
            }
            case 'f':
                if (longs > 1) {
                    return std::nullopt;
                }
                converted = convert_real(va_arg(args, double), precision, digits);
                break;
            case 's': {
                if (longs != 0) {
                    return std::nullopt;
                }
                const char* text = va_arg(args, const char*);
                if (text == nullptr) {
                    return std::nullopt;
                }
                converted = convert_text(text, precision);
                break;
            }
            case 'c':
                if (longs != 0 || precision) {
                    return std::nullopt;
                }
                digits[0] = static_cast<char>(va_arg(args, int));
                converted = Converted{digits, 1};
                break;
            default:
                return std::nullopt;
        }
        if (!converted || !out.field(converted->text, converted->length,
                                     static_cast<std::size_t>(*width), left)) {
            return std::nullopt;
        }
        ++at;
    }
}

// The C library's formatting, for what format_common leaves to it.
int write_formatted(const char* format, std::va_list args) {
    char text[512];
    std::va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    if (length < 0) {
        return length;
    }
    if (static_cast<std::size_t>(length) < sizeof text) {
        console().write(text, static_cast<std::size_t>(length));
        return length;
    }
    std::string long_text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(long_text.data(), long_text.size(), format, args);
    console().write(long_text.data(), static_cast<std::size_t>(length));
    return length;
}
}  // namespace

TextFormat::TextFormat(const char* format) : text_(format) {
    std::size_t literal_end = 0;
    Conversion* piece = &pieces_[0];
    const auto add_literal = [&](char byte) {
        if (literal_end == literals_.size()) {
            general_ = true;  // too long to keep: the C library reads the format each time
            return;
        }
        literals_[literal_end++] = byte;
        ++piece->literal_length;
    };
    const char* at = format;
    for (;;) {
        if (*at == '\0') {
            piece->letter = Letter::End;
            return;
        }
        if (*at != '%') {
            add_literal(*at++);
            continue;
        }
        ++at;
        if (*at == '%') {
            add_literal('%');
            ++at;
            continue;
        }
        if (conversions_ == kMostConversions) {
            valid_ = false;
            return;
        }
        Conversion& conversion = *piece;
        for (;; ++at) {
            if (*at == '-') {
                conversion.left = true;
            } else if (*at == '+' || *at == ' ' || *at == '#' || *at == '0' || *at == '\'') {
                conversion.general = true;
            } else {
                break;
            }
        }
        if (*at == '*') {
            conversion.width_given = true;
            ++arguments_;
            ++at;
        } else {
            const std::optional<int> width = read_count(at);
            if (width) {
                conversion.width = *width;
            } else {
                conversion.general = true;  // wider than this formatter goes
                skip_digits(at);
            }
        }
        if (*at == '.') {
            ++at;
            conversion.has_precision = true;
            if (*at == '*') {
                conversion.precision_given = true;
                ++arguments_;
                ++at;
            } else {
                const std::optional<int> precision = read_count(at);
                if (precision) {
                    conversion.precision = *precision;
                } else {
                    conversion.general = true;
                    skip_digits(at);
                }
            }
        }
        int longs = 0;
        while (*at == 'l' && longs < 2) {
            ++longs;
            ++at;
        }
        using Kind = FormatArg::Kind;
        switch (*at) {
            case 'd':
            case 'i':
                conversion.letter = Letter::Signed;
                conversion.kind = longs == 0 ? Kind::Int : longs == 1 ? Kind::Long : Kind::LongLong;
                conversion.general = conversion.general || conversion.has_precision;
                break;
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                conversion.letter = Letter::Unsigned;
                conversion.kind = longs == 0   ? Kind::Unsigned
                                  : longs == 1 ? Kind::UnsignedLong
                                               : Kind::UnsignedLongLong;
                conversion.general = true;
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                if (longs > 1) {
                    valid_ = false;
                    return;
                }
                conversion.letter = Letter::Real;
                conversion.kind = Kind::Double;
                conversion.general = conversion.general || *at != 'f';
                break;
            case 'c':
            case 's':
                if (longs != 0) {
                    valid_ = false;
                    return;
                }
                conversion.letter = *at == 'c' ? Letter::Character : Letter::Text;
                conversion.kind = *at == 'c' ? Kind::Int : Kind::Text;
                conversion.general = conversion.general || (*at == 'c' && conversion.has_precision);
                break;
            default:
                valid_ = false;  // %n, %p, lengths other than l and ll, the end of the format
                return;
        }
        ++at;
        general_ = general_ || conversion.general;
        ++arguments_;
        ++conversions_;
        ++piece;
        piece->literal_begin = static_cast<std::uint16_t>(literal_end);
    }
}

int TextFormat::format_common(char* data, std::size_t capacity, const FormatArg* args,
                              std::size_t count) const {
    if (!valid_ || count < arguments_) {
        return -1;
    }
    // The types first, so that neither path reads an argument as what it is not.
    const FormatArg* arg = args;
    for (std::size_t i = 0; i < conversions_; ++i) {
        const Conversion& conversion = pieces_[i];
        if (conversion.width_given && (arg++)->kind() != FormatArg::Kind::Int) {
            return -1;
        }
        if (conversion.precision_given && (arg++)->kind() != FormatArg::Kind::Int) {
            return -1;
        }
        if ((arg++)->kind() != conversion.kind) {
            return -1;
        }
    }
    if (general_) {
        return kLeftToCLibrary;
    }
    // One byte is kept for the terminating NUL.
    if (capacity == 0) {
        return kLeftToCLibrary;
    }
    FixedText out(data, capacity - 1);
    arg = args;
    for (std::size_t i = 0;; ++i) {
        const Conversion& conversion = pieces_[i];
        if (!out.append(&literals_[conversion.literal_begin], conversion.literal_length)) {
            return kLeftToCLibrary;
        }
        if (conversion.letter == Letter::End) {
            break;
        }
        int width = conversion.width;
        if (conversion.width_given) {
            width = static_cast<int>((arg++)->integer());
            if (width < 0) {
                return kLeftToCLibrary;
            }
        }
        std::optional<int> precision;
        if (conversion.has_precision) {
            precision = conversion.precision;
            if (conversion.precision_given) {
                precision = static_cast<int>((arg++)->integer());
                if (*precision < 0) {
                    return kLeftToCLibrary;
                }
            }
        }
        char digits[kDigitRoom];
        std::optional<Converted> converted;
        switch (conversion.letter) {
            case Letter::Signed: {
                const auto result =
                    std::to_chars(digits, digits + sizeof digits, (arg++)->integer());
                converted = Converted{digits, static_cast<std::size_t>(result.ptr - digits)};
                break;
            }
            case Letter::Real:
                converted = convert_real((arg++)->real(), precision, digits);
                break;
            case Letter::Text: {
                const char* text = (arg++)->text();
                if (text == nullptr) {
                    return kLeftToCLibrary;
                }
                converted = convert_text(text, precision);
                break;
            }
            case Letter::Character:
                digits[0] = static_cast<char>((arg++)->integer());
                converted = Converted{digits, 1};
                break;
            case Letter::Unsigned:
            case Letter::End:
                return kLeftToCLibrary;
        }
        if (!converted || !out.field(converted->text, converted->length,
                                     static_cast<std::size_t>(width), conversion.left)) {
            return kLeftToCLibrary;
        }
    }
    data[out.size()] = '\0';
    return static_cast<int>(out.size());
}

int TextFormat::write_formatted(const char* text, int length) {
    if (length > 0) {
        console().write(text, static_cast<std::size_t>(length));
    }
    return length;
}

int printf(const char* format, ...) {
    // The arguments are walked afresh for the C library when format_common gives up, rather
    // than copied beforehand: a copy of the argument list costs more than the common case.
    char text[512];
    std::va_list args;
    va_start(args, format);
    const std::optional<std::size_t> common_length = format_common(text, sizeof text, format, args);
    va_end(args);
    if (common_length) {
        console().write(text, *common_length);
        return static_cast<int>(*common_length);
    }
    va_start(args, format);
    int length = write_formatted(format, args);
    va_end(args);
    return length;
}

int puts(const char* text) {
    console().write(text);
    console().put('\n');
    return 1;
}

std::size_t write_stdout(const char* bytes, std::size_t count) {
    console().write(bytes, count);
    return count;
}

int putchar(int byte) {
    console().put(static_cast<char>(byte));
    return static_cast<unsigned char>(byte);
}

int scanf(const char* format, ...) {
    Machine& machine = Machine::current();
    ConsoleSource source(machine.console(), [&machine] { return machine.read_key(); });
    std::va_list args;
    va_start(args, format);
    int stored = scan_format(source, format, args);
    va_end(args);
    return stored;
}

int kbhit() {
    Machine& machine = Machine::current();
    machine.poll(WaitKind::KeyPoll);
    return machine.keyboard().empty() ? 0 : 1;
}

int getch() {
    return Machine::current().read_key();
}

void clrscr() {
    console().clear();
}

int rand() {
    return Machine::current().generator().next();
}

void srand(unsigned seed) {
    Machine& machine = Machine::current();
    machine.generator().seed(seed);
    machine.note_seed(seed);
}

long time(long* out) {
    const auto& clock = Machine::current().options().clock_seconds;
    long now = clock ? static_cast<long>(*clock) : static_cast<long>(std::time(nullptr));
    if (out != nullptr) {
        *out = now;
    }
    return now;
}

void* malloc(std::size_t bytes) {
    return Machine::current().allocate(bytes);
}

void free(void* block) {
    Machine::current().release(block);
}

void exit(int status) {
    Machine& machine = Machine::current();
    if (machine.options().trace != nullptr) {
        std::fflush(machine.options().trace);
    }
    throw ProgramExit{status};
}

void discard_input_line() {
    console().discard_input_line();
}

}  // namespace pc98
