// scanf over a one-byte-lookahead source. Only bytes that can still belong to the item being
// read are taken, so whatever does not convert is left pending, as on a C stream.
#include "scan.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pc98 {

namespace {

// The longest number text read for one conversion. A line of the console is far shorter, so
// the limit only guards against a source that never ends a number; what lies beyond it stays
// pending.
constexpr std::size_t kMaxNumberText = 511;

enum class NumberKind { Integer, Real };

enum class Length { None, Char, Short, Long, LongLong, LongDouble };

constexpr bool is_space(int byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
           byte == '\r';
}

constexpr bool is_digit(char byte) {
    return byte >= '0' && byte <= '9';
}

constexpr bool is_hex_digit(char byte) {
    return is_digit(byte) || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
}

constexpr char lower(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

bool is_prefix_ignoring_case(const char* text, std::size_t length, const char* word) {
    if (length > std::strlen(word)) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (lower(text[i]) != word[i]) {
            return false;
        }
    }
    return true;
}

// Whether `text` is, or can still grow into, a subject sequence that strtod accepts whole:
// decimal and hexadecimal forms, "inf", "infinity", "nan" and "nan(chars)".
bool is_real_prefix(const char* text, std::size_t length) {
    std::size_t i = 0;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    if (i == length) {
        return true;
    }
    const char first = lower(text[i]);
    if (first == 'i') {
        return is_prefix_ignoring_case(text + i, length - i, "infinity");
    }
    if (first == 'n') {
        if (length - i <= 3) {
            return is_prefix_ignoring_case(text + i, length - i, "nan");
        }
        if (!is_prefix_ignoring_case(text + i, 3, "nan") || text[i + 3] != '(') {
            return false;
        }
        for (i += 4; i < length; ++i) {
            if (text[i] == ')') {
                return i == length - 1;
            }
            if (!is_digit(text[i]) && text[i] != '_' &&
                !(lower(text[i]) >= 'a' && lower(text[i]) <= 'z')) {
                return false;
            }
        }
        return true;
    }
    bool hex = false;
    if (text[i] == '0' && i + 1 < length && lower(text[i + 1]) == 'x') {
        hex = true;
        i += 2;
    }
    bool digits = false;
    bool point = false;
    for (; i < length; ++i) {
        if (hex ? is_hex_digit(text[i]) : is_digit(text[i])) {
            digits = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (i == length) {
        return true;
    }
    if (!digits || lower(text[i]) != (hex ? 'p' : 'e')) {
        return false;
    }
    ++i;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    for (; i < length; ++i) {
        if (!is_digit(text[i])) {
            return false;
        }
    }
    return true;
}

bool is_integer_prefix(const char* text, std::size_t length) {
    std::size_t i = 0;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    for (; i < length; ++i) {
        if (!is_digit(text[i])) {
            return false;
        }
    }
    return true;
}

// The next byte, waiting for input when none is pending; EOF when none can come.
int look(ScanSource& source) {
    int byte = source.peek();
    while (byte == EOF) {
        if (!source.fill()) {
            return EOF;
        }
        byte = source.peek();
    }
    return byte;
}

// Takes white space up to the first other byte, which stays pending. False at end of input.
bool skip_space(ScanSource& source) {
    for (;;) {
        const int byte = look(source);
        if (byte == EOF) {
            return false;
        }
        if (!is_space(byte)) {
            return true;
        }
        source.take();
    }
}

enum class Outcome { Converted, MatchingFailure, InputFailure };

// Reads the input item of a number conversion into `text` (NUL-terminated). A stream can give
// back only the one byte it looked at, so the item is the longest prefix of a valid number,
// as C defines it; text such as "1e" or "0x" is taken and then fails to convert, exactly as it
// would with the C library's scanf.
Outcome read_number_text(ScanSource& source, NumberKind kind, std::size_t width,
                         char (&text)[kMaxNumberText + 1], std::size_t& length) {
    length = 0;
    if (!skip_space(source)) {
        return Outcome::InputFailure;
    }
    const std::size_t limit = std::min(width, kMaxNumberText);
    while (length < limit) {
        const int byte = look(source);
        if (byte == EOF) {
            break;
        }
        text[length] = static_cast<char>(byte);
        const bool prefix = kind == NumberKind::Real ? is_real_prefix(text, length + 1)
                                                     : is_integer_prefix(text, length + 1);
        if (!prefix) {
            break;
        }
        source.take();
        ++length;
    }
    text[length] = '\0';
    return length == 0 ? Outcome::MatchingFailure : Outcome::Converted;
}

}  // namespace

int scan_format(ScanSource& source, const char* format, std::va_list arguments) {
    int stored = 0;
    // What to answer when a directive meets the end of input: EOF only if nothing converted.
    const auto input_failure = [&stored] { return stored == 0 ? EOF : stored; };

    for (const char* f = format; *f != '\0';) {
        if (is_space(static_cast<unsigned char>(*f))) {
            while (is_space(static_cast<unsigned char>(*f))) {
                ++f;
            }
            skip_space(source);
            continue;
        }
        if (*f != '%') {
            const int byte = look(source);
            if (byte == EOF) {
                return input_failure();
            }
            if (byte != static_cast<unsigned char>(*f)) {
                return stored;
            }
            source.take();
            ++f;
            continue;
        }
        ++f;
        if (*f == '%') {
            if (!skip_space(source)) {
                return input_failure();
            }
            if (look(source) != '%') {
                return stored;
            }
            source.take();
            ++f;
            continue;
        }

        const bool suppress = *f == '*';
        if (suppress) {
            ++f;
        }
        std::size_t width = 0;
        while (is_digit(*f)) {
            width = std::min<std::size_t>(width * 10 + static_cast<std::size_t>(*f - '0'), INT_MAX);
            ++f;
        }
        Length length = Length::None;
        if (f[0] == 'h' && f[1] == 'h') {
            length = Length::Char;
            f += 2;
        } else if (f[0] == 'h') {
            length = Length::Short;
            ++f;
        } else if (f[0] == 'l' && f[1] == 'l') {
            length = Length::LongLong;
            f += 2;
        } else if (f[0] == 'l') {
            length = Length::Long;
            ++f;
        } else if (f[0] == 'L') {
            length = Length::LongDouble;
            ++f;
        }
        const char conversion = *f;
        if (conversion == '\0') {
            return stored;
        }
        ++f;

        switch (conversion) {
            case 'c': {
                const std::size_t count = width == 0 ? 1 : width;
                char* out = suppress ? nullptr : va_arg(arguments, char*);
                // The characters are stored only once all of them arrived: a read that runs out
                // of input part way stores nothing, as its count says.
                std::string characters;
                for (std::size_t i = 0; i < count; ++i) {
                    const int byte = look(source);
                    if (byte == EOF) {
                        return input_failure();
                    }
                    source.take();
                    characters += static_cast<char>(byte);
                }
                if (out != nullptr) {
                    std::memcpy(out, characters.data(), characters.size());
                    ++stored;
                }
                break;
            }
            case 's': {
                char* out = suppress ? nullptr : va_arg(arguments, char*);
                if (!skip_space(source)) {
                    return input_failure();
                }
                std::size_t i = 0;
                for (; width == 0 || i < width; ++i) {
                    const int byte = look(source);
                    if (byte == EOF || is_space(byte)) {
                        break;
                    }
                    source.take();
                    if (out != nullptr) {
                        out[i] = static_cast<char>(byte);
                    }
                }
                if (out != nullptr) {
                    out[i] = '\0';
                    ++stored;
                }
                break;
            }
            case 'd': {
                if (length == Length::LongDouble) {
                    return stored;
                }
                char text[kMaxNumberText + 1];
                std::size_t text_length = 0;
                const Outcome outcome =
                    read_number_text(source, NumberKind::Integer,
                                     width == 0 ? kMaxNumberText : width, text, text_length);
                if (outcome == Outcome::InputFailure) {
                    return input_failure();
                }
                char* end = nullptr;
                const long long value =
                    outcome == Outcome::Converted ? std::strtoll(text, &end, 10) : 0;
                if (outcome != Outcome::Converted || end != text + text_length) {
                    return stored;
                }
                if (suppress) {
                    break;
                }
                // C leaves a value outside the target type undefined; here it saturates to
                // the nearest value the type holds, as strtol does for long.
                const auto clamp = [value](long long low, long long high) {
                    return std::clamp(value, low, high);
                };
                switch (length) {
                    case Length::Char:
                        *va_arg(arguments, signed char*) =
                            static_cast<signed char>(clamp(SCHAR_MIN, SCHAR_MAX));
                        break;
                    case Length::Short:
                        *va_arg(arguments, short*) = static_cast<short>(clamp(SHRT_MIN, SHRT_MAX));
                        break;
                    case Length::Long:
                        *va_arg(arguments, long*) = static_cast<long>(clamp(LONG_MIN, LONG_MAX));
                        break;
                    case Length::LongLong:
                        *va_arg(arguments, long long*) = value;
                        break;
                    default:
                        *va_arg(arguments, int*) = static_cast<int>(clamp(INT_MIN, INT_MAX));
                        break;
                }
                ++stored;
                break;
            }
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A': {
                char text[kMaxNumberText + 1];
                std::size_t text_length = 0;
                const Outcome outcome =
                    read_number_text(source, NumberKind::Real, width == 0 ? kMaxNumberText : width,
                                     text, text_length);
                if (outcome == Outcome::InputFailure) {
                    return input_failure();
                }
                if (outcome != Outcome::Converted) {
                    return stored;
                }
                // Each width is converted by its own strto function, so an out-of-range value
                // becomes that type's HUGE_VAL rather than a narrowing of a double.
                char* end = nullptr;
                if (length == Length::Long) {
                    const double value = std::strtod(text, &end);
                    if (end != text + text_length) {
                        return stored;
                    }
                    if (!suppress) {
                        *va_arg(arguments, double*) = value;
                    }
                } else if (length == Length::LongDouble) {
                    const long double value = std::strtold(text, &end);
                    if (end != text + text_length) {
                        return stored;
                    }
                    if (!suppress) {
                        *va_arg(arguments, long double*) = value;
                    }
                } else {
                    const float value = std::strtof(text, &end);
                    if (end != text + text_length) {
                        return stored;
                    }
                    if (!suppress) {
                        *va_arg(arguments, float*) = value;
                    }
                }
                if (!suppress) {
                    ++stored;
                }
                break;
            }
            default:
                return stored;
        }
    }
    return stored;
}

int scan(ScanSource& source, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const int result = scan_format(source, format, arguments);
    va_end(arguments);
    return result;
}

bool ConsoleSource::fill() {
    while (!console_.has_input()) {
        const int key = read_key_();
        if (key < 0) {
            return false;
        }
        console_.edit_key(key);
    }
    return true;
}

}  // namespace pc98
