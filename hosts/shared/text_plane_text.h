// The text plane as text: what the headless host's `text` dump writes and what the page reads
// out to a screen reader, from one converter so that both say the same characters.
#pragma once

#include <string>

#include "platform/console.h"

namespace zepha::hosts {

// The text plane as UTF-8: 25 lines, each ending in a line end, trailing blanks trimmed.
// Shift-JIS pairs become their Unicode characters, half-width katakana theirs; a cell the
// machine cannot show becomes U+FFFD.
std::string text_plane_utf8(const pc98::Console& console);
// The same into `out`, reusing its room, for a host that reads the plane again and again.
void text_plane_utf8(const pc98::Console& console, std::string& out);

}  // namespace zepha::hosts
