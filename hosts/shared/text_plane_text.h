// The text plane as text: what the headless host's `text` dump writes and what the page reads
// out to a screen reader, from one converter so that both say the same characters; the texts
// the graphics device draws go through the same converter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/graphics.h"

namespace zepha::hosts {

// The text plane as UTF-8: 25 lines, each ending in a line end, trailing blanks trimmed.
// Shift-JIS pairs become their Unicode characters, half-width katakana theirs; a cell the
// machine cannot show becomes U+FFFD.
std::string text_plane_utf8(const pc98::Console& console);
// The same into `out`, reusing its room, for a host that reads the plane again and again.
void text_plane_utf8(const pc98::Console& console, std::string& out);

// A Shift-JIS text as UTF-8, character for character as the text plane's cells are: a pair
// becomes its Unicode character, a byte its own or its half-width katakana, and a lead byte
// without its trail (or a pair the machine cannot show) U+FFFD, where the device draws a box.
std::string sjis_text_utf8(std::string_view sjis);

// The texts that came into view on the graphics device since it was last asked (its
// take_shown_texts), as UTF-8 in the order they appeared, appended to `out`. A text drawn again
// right after itself (a caption over its shadow) counts once.
void take_shown_texts_utf8(pc98::GraphicsDevice& device, std::vector<std::string>& out);

}  // namespace zepha::hosts
