// Control bytes are the C0 set and DEL; bytes from 0x80 up are left to the file system, as a
// name in UTF-8 or Shift-JIS holds them.
#include "cli/file_names.h"

#include <cstdio>

namespace zepha::hosts {

namespace {

bool is_control(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::optional<unsigned char> control_byte_in(std::string_view name) {
    for (const char c : name) {
        if (is_control(static_cast<unsigned char>(c))) {
            return static_cast<unsigned char>(c);
        }
    }
    return std::nullopt;
}

std::string byte_name(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", byte);
    return text;
}

std::string shown_plainly(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (is_control(byte)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace zepha::hosts
