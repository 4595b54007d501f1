// The machine's own font: the lookups over the font asset embedded in the program.
#include "platform/font.h"

#include <cstddef>

namespace pc98 {

extern const std::uint8_t font_asset[];
extern const std::size_t font_asset_size;

const FontImage& embedded_font() {
    static const FontImage font{std::span<const std::uint8_t>(font_asset, font_asset_size)};
    return font;
}

std::span<const std::uint8_t, 16> glyph_8x16(std::uint8_t code) {
    return embedded_font().glyph_8x16(code);
}

std::span<const std::uint8_t, 32> glyph_16x16(JisCode code) {
    return embedded_font().glyph_16x16(code);
}

bool has_glyph(JisCode code) {
    return embedded_font().has_glyph(code);
}

}  // namespace pc98
