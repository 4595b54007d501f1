// A font image in the machine's font format (assets/font/README.md), read where it lies: the
// embedded asset, or a smaller image made from it that keeps only the characters some build
// can show. Rows are top to bottom; the most significant bit of each byte is the leftmost pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/sjis.h"

namespace pc98 {

// The replacement glyphs, for a byte sequence that is not valid Shift-JIS or a code the font
// has no glyph for: visible boxes.
std::span<const std::uint8_t, 16> replacement_8x16();
std::span<const std::uint8_t, 32> replacement_16x16();

// A view of a font image's bytes; the bytes must outlive it. Lookups never allocate and never
// read outside the image: an image that fails the format's checks is taken as a font without
// glyphs, so a damaged file shows blank single bytes and boxes rather than garbage.
class FontImage {
public:
    explicit FontImage(std::span<const std::uint8_t> bytes);

    // Whether the bytes are a whole, consistent image of the format.
    bool valid() const { return !bytes_.empty(); }

    // 16 bytes, one per row; blank in an image that is not valid.
    std::span<const std::uint8_t, 16> glyph_8x16(std::uint8_t code) const;

    // 32 bytes, two per row (left half first); the replacement box for a code without a glyph
    // or one that is no JIS X 0208 code at all.
    std::span<const std::uint8_t, 32> glyph_16x16(JisCode code) const;

    // True when the image carries a real glyph for this code.
    bool has_glyph(JisCode code) const;

    // The image's bytes, empty when it is not valid.
    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    std::optional<std::size_t> double_glyph_index(JisCode code) const;

    std::span<const std::uint8_t> bytes_;
};

// A new image in the same format with every single-byte glyph of `font` and, of its double-byte
// glyphs, only those of the codes in `keep`; every other code has no glyph, as an unassigned
// cell has none. Codes in `keep` that `font` lacks or that are not JIS X 0208 codes are passed
// over, and so are repeats. Empty when `font` is not valid.
std::vector<std::uint8_t> subset_font_image(const FontImage& font, std::span<const JisCode> keep);

}  // namespace pc98
