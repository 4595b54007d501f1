// The machine's 16-dot font: 8 x 16 glyphs for single bytes (JIS X 0201) and 16 x 16 glyphs for
// JIS X 0208. Rows are top to bottom; the most significant bit of each byte is the leftmost pixel.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/font_image.h"
#include "platform/sjis.h"

namespace pc98 {

// The font built into the program, which the functions below read. A web build embeds only the
// glyphs the page can show (tools/font_subset); every other build embeds the whole font.
const FontImage& embedded_font();

// 16 bytes, one per row.
std::span<const std::uint8_t, 16> glyph_8x16(std::uint8_t code);

// 32 bytes, two per row (left half first). A code the font has no glyph for, or an invalid one,
// gives the replacement glyph (a visible box), never garbage.
std::span<const std::uint8_t, 32> glyph_16x16(JisCode code);

// True when the font carries a real glyph for this code.
bool has_glyph(JisCode code);

// The glyph of a double-byte Shift-JIS character: the font's, or the replacement box when the
// pair names no JIS X 0208 code. The one choice of glyph for the device's text and the text plane.
inline std::span<const std::uint8_t, 32> glyph_for_sjis(std::uint8_t lead, std::uint8_t trail) {
    const auto code = sjis_to_jis(lead, trail);
    return code ? glyph_16x16(*code) : replacement_16x16();
}

inline constexpr int kGlyphHeight = 16;

// Which pixels of a glyph to paint: its set pixels (text), or the others (reverse text).
enum class GlyphPixels { Set, Clear };

// Calls `paint(column, row)` for each chosen pixel of a glyph `width_px` wide (8 or 16) in
// columns 0 to `columns` - 1, row by row from the top; rows with nothing to paint cost one test.
template <class Paint>
void for_each_glyph_pixel(const std::uint8_t* glyph, int width_px, int columns, GlyphPixels which,
                          Paint&& paint) {
    const int bytes_per_row = width_px / 8;
    const bool set_pixels = which == GlyphPixels::Set;
    for (int row = 0; row < kGlyphHeight; ++row) {
        const std::uint8_t* bits = glyph + row * bytes_per_row;
        if (set_pixels && bits[0] == 0 && (bytes_per_row == 1 || bits[1] == 0)) {
            continue;
        }
        for (int column = 0; column < columns; ++column) {
            const bool set = (bits[column >> 3] >> (7 - (column & 7))) & 1;
            if (set == set_pixels) {
                paint(column, row);
            }
        }
    }
}

// Calls `paint(x, row)` for each set pixel of the Shift-JIS text `sjis` in the machine's font,
// x counted from the text's left edge: a lead byte followed by a trail byte is one 16-dot glyph,
// any other byte an 8-dot one. Returns the text's width in pixels.
template <class Paint>
int for_each_text_pixel(std::string_view sjis, Paint&& paint) {
    const auto* text = reinterpret_cast<const std::uint8_t*>(sjis.data());
    const std::size_t length = sjis.size();
    int left = 0;
    for (std::size_t i = 0; i < length;) {
        const std::uint8_t* glyph = nullptr;
        int width = 8;
        if (is_sjis_lead(text[i]) && i + 1 < length && is_sjis_trail(text[i + 1])) {
            glyph = glyph_for_sjis(text[i], text[i + 1]).data();
            width = 16;
            i += 2;
        } else {
            glyph = glyph_8x16(text[i]).data();
            i += 1;
        }
        for_each_glyph_pixel(glyph, width, width, GlyphPixels::Set,
                             [&](int column, int row) { paint(left + column, row); });
        left += width;
    }
    return left;
}

}  // namespace pc98
