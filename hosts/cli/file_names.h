// What a file name an output is written to may hold: no control bytes. The system would take
// most of them, but a NUL ends the name where the check of clashes does not see it end, and a
// line end or an escape in a name turns every message that shows it into something else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zepha::hosts {

// The first control byte (0x00 to 0x1F, or 0x7F) in `name`, or nothing.
std::optional<unsigned char> control_byte_in(std::string_view name);

// "00h": a byte as the refusals name it.
std::string byte_name(unsigned char byte);

// `text` with each control byte written as \xHH, so that a message showing it stays one line
// of plain text.
std::string shown_plainly(std::string_view text);

}  // namespace zepha::hosts
