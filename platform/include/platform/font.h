// The machine's 16-dot font: 8 x 16 glyphs for single bytes (JIS X 0201) and 16 x 16 glyphs for
// JIS X 0208. Rows are top to bottom; the most significant bit of each byte is the leftmost pixel.
#pragma once

#include <cstdint>
#include <span>

#include "platform/sjis.h"

namespace pc98 {

// 16 bytes, one per row.
std::span<const std::uint8_t, 16> glyph_8x16(std::uint8_t code);

// 32 bytes, two per row (left half first). A code the font has no glyph for, or an invalid one,
// gives the replacement glyph (a visible box), never garbage.
std::span<const std::uint8_t, 32> glyph_16x16(JisCode code);

// The replacement glyphs, for a byte sequence that is not valid Shift-JIS.
std::span<const std::uint8_t, 16> replacement_8x16();
std::span<const std::uint8_t, 32> replacement_16x16();

// True when the font carries a real glyph for this code.
bool has_glyph(JisCode code);

}  // namespace pc98
