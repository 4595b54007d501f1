// Glyph lookup over the embedded font asset: every code, valid or not, yields 16 or 32 bytes of
// real glyph or replacement box, and no call allocates.
#include "platform/font.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>

namespace pc98 {

extern const std::uint8_t font_asset[];
extern const std::size_t font_asset_size;

namespace {

// The asset layout; assets/font/README.md is the full description.
constexpr std::array<std::uint8_t, 4> kMagic{'Z', 'F', '1', '6'};
constexpr int kFormatVersion = 1;
constexpr int kRows = 94;
constexpr int kCells = 94;
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kSingleGlyphSize = 16;
constexpr std::size_t kDoubleGlyphSize = 32;
constexpr std::size_t kPresenceBytesPerRow = 12;
constexpr std::size_t kSingleOffset = kHeaderSize;
constexpr std::size_t kPresenceOffset = kSingleOffset + 256 * kSingleGlyphSize;
constexpr std::size_t kRowStartOffset = kPresenceOffset + kRows * kPresenceBytesPerRow;
constexpr std::size_t kDoubleOffset = kRowStartOffset + kRows * 2;

constexpr std::array<std::uint8_t, 16> kBox8{0,    0x7E, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42,
                                             0x42, 0x42, 0x42, 0x42, 0x42, 0x7E, 0,    0};
constexpr std::array<std::uint8_t, 32> kBox16{
    0,    0,    0x7F, 0xFE, 0x40, 0x02, 0x40, 0x02, 0x40, 0x02, 0x40, 0x02, 0x40, 0x02, 0x40, 0x02,
    0x40, 0x02, 0x40, 0x02, 0x40, 0x02, 0x40, 0x02, 0x40, 0x02, 0x7F, 0xFE, 0,    0,    0,    0};
constexpr std::array<std::uint8_t, 16> kBlank8{};

int read_u16(const std::uint8_t* bytes) {
    return bytes[0] | (bytes[1] << 8);
}

// An asset that fails these checks is treated as a font without glyphs, so a damaged file shows
// boxes instead of reading past the end of the array.
bool asset_is_valid() {
    if (font_asset_size < kDoubleOffset ||
        std::memcmp(font_asset, kMagic.data(), kMagic.size()) != 0 ||
        read_u16(font_asset + 4) != kFormatVersion) {
        return false;
    }
    const std::size_t glyph_count = static_cast<std::size_t>(read_u16(font_asset + 6));
    return font_asset_size == kDoubleOffset + glyph_count * kDoubleGlyphSize;
}

bool font_available() {
    static const bool valid = asset_is_valid();
    return valid;
}

// Position of a present glyph in the packed double-byte area: the glyphs before its row plus
// the present cells before it in the row.
std::optional<std::size_t> double_glyph_index(JisCode code) {
    if (code.row < 1 || code.row > kRows || code.cell < 1 || code.cell > kCells ||
        !font_available()) {
        return std::nullopt;
    }
    const std::uint8_t* presence = font_asset + kPresenceOffset +
                                   static_cast<std::size_t>(code.row - 1) * kPresenceBytesPerRow;
    const int bit = code.cell - 1;
    if ((presence[bit / 8] & (0x80 >> (bit % 8))) == 0) {
        return std::nullopt;
    }
    std::size_t index = static_cast<std::size_t>(
        read_u16(font_asset + kRowStartOffset + static_cast<std::size_t>(code.row - 1) * 2));
    for (int byte = 0; byte < bit / 8; ++byte) {
        index += static_cast<std::size_t>(std::popcount(presence[byte]));
    }
    const auto cells_before_in_byte = static_cast<std::uint8_t>(0xFF00 >> (bit % 8));
    index += static_cast<std::size_t>(
        std::popcount(static_cast<std::uint8_t>(presence[bit / 8] & cells_before_in_byte)));
    return index;
}

}  // namespace

std::span<const std::uint8_t, 16> glyph_8x16(std::uint8_t code) {
    if (!font_available()) {
        return kBlank8;
    }
    return std::span<const std::uint8_t, 16>(font_asset + kSingleOffset + code * kSingleGlyphSize,
                                             kSingleGlyphSize);
}

std::span<const std::uint8_t, 32> glyph_16x16(JisCode code) {
    const std::optional<std::size_t> index = double_glyph_index(code);
    if (!index) {
        return kBox16;
    }
    return std::span<const std::uint8_t, 32>(font_asset + kDoubleOffset + *index * kDoubleGlyphSize,
                                             kDoubleGlyphSize);
}

std::span<const std::uint8_t, 16> replacement_8x16() {
    return kBox8;
}
std::span<const std::uint8_t, 32> replacement_16x16() {
    return kBox16;
}

bool has_glyph(JisCode code) {
    return double_glyph_index(code).has_value();
}

}  // namespace pc98
