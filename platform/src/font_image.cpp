// Glyph lookup over a font image, and the smaller image that keeps only some characters: every
// code, valid or not, yields 16 or 32 bytes of real glyph or replacement box.
#include "platform/font_image.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace pc98 {

namespace {

// The image's layout; assets/font/README.md is the full description.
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
// With 256 single-byte glyphs of 16 bytes and 94 rows of 12 bitmap bytes, the bitmaps begin at
// byte 4104, the row starts at 5232 and the packed glyphs at 5420.
constexpr std::size_t kDoubleOffset = kRowStartOffset + kRows * 2;
// The last byte of a row's bitmap holds cells 89-94 and two bits no cell owns.
constexpr std::uint8_t kUnownedBits = 0x03;

constexpr std::array<std::uint8_t, 16> kBox8{0,    0x7E, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42,
                                             0x42, 0x42, 0x42, 0x42, 0x42, 0x7E, 0,    0};
constexpr std::array<std::uint8_t, 32> kBox16{
    0,    0,    0x7F, 0xFE, 0x40, 0x02, 0x40, 0x02, 0x40, 0x02, 0x40, 0x02, 0x40, 0x02, 0x40, 0x02,
    0x40, 0x02, 0x40, 0x02, 0x40, 0x02, 0x40, 0x02, 0x40, 0x02, 0x7F, 0xFE, 0,    0,    0,    0};
constexpr std::array<std::uint8_t, 16> kBlank8{};

// Low byte first whatever the host's byte order, so bytes 0x34 0x12 read as 0x1234.
int read_u16(const std::uint8_t* bytes) {
    return bytes[0] | (bytes[1] << 8);
}

void write_u16(std::uint8_t* bytes, std::size_t value) {
    bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

int present_in_row(const std::uint8_t* presence) {
    int count = 0;
    for (std::size_t byte = 0; byte < kPresenceBytesPerRow; ++byte) {
        count += std::popcount(presence[byte]);
    }
    return count;
}

// Besides its size and header, each row's count of glyphs before it must agree with the bitmap,
// or a lookup could index past the last glyph.
bool image_is_valid(std::span<const std::uint8_t> bytes) {
    // The size test must come first: it covers the header and all the tables, so the reads below
    // stay inside the image even when the span is empty or short.
    if (bytes.size() < kDoubleOffset ||
        std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0 ||
        read_u16(bytes.data() + 4) != kFormatVersion) {
        return false;
    }
    const int glyph_count = read_u16(bytes.data() + 6);
    // The size must match exactly, with nothing trailing: an image of 2 packed glyphs is 5420 + 64
    // = 5484 bytes.
    if (bytes.size() != kDoubleOffset + static_cast<std::size_t>(glyph_count) * kDoubleGlyphSize) {
        return false;
    }
    int before = 0;
    for (std::size_t row = 0; row < kRows; ++row) {
        const std::uint8_t* presence = bytes.data() + kPresenceOffset + row * kPresenceBytesPerRow;
        // If rows 1 and 2 hold 3 and 5 glyphs, the first three row starts must be 0, 3 and 8. A
        // set unowned bit is refused because present_in_row would count it as a glyph that no cell
        // can reach.
        if (read_u16(bytes.data() + kRowStartOffset + row * 2) != before ||
            (presence[kPresenceBytesPerRow - 1] & kUnownedBits) != 0) {
            return false;
        }
        before += present_in_row(presence);
    }
    // Together with the size test, this keeps every index from double_glyph_index below the stored
    // glyph count.
    return before == glyph_count;
}

bool is_jis_code(JisCode code) {
    return code.row >= 1 && code.row <= kRows && code.cell >= 1 && code.cell <= kCells;
}

// Needs a code that is_jis_code accepts: row 1, cell 1 is slot 0, row 2, cell 1 is slot 94, and
// the last slot is 8835.
std::size_t code_slot(JisCode code) {
    return static_cast<std::size_t>((code.row - 1) * kCells + (code.cell - 1));
}

}  // namespace

std::span<const std::uint8_t, 16> replacement_8x16() {
    return kBox8;
}
std::span<const std::uint8_t, 32> replacement_16x16() {
    return kBox16;
}

// A rejected image is dropped whole, so lookups never work on a partly sound one and fall back to
// the blank cell or the box.
FontImage::FontImage(std::span<const std::uint8_t> bytes)
    : bytes_(image_is_valid(bytes) ? bytes : std::span<const std::uint8_t>{}) {}

// Position of a present glyph in the packed double-byte area: the glyphs before its row plus
// the present cells before it in the row.
std::optional<std::size_t> FontImage::double_glyph_index(JisCode code) const {
    if (!is_jis_code(code) || !valid()) {
        return std::nullopt;
    }
    const std::uint8_t* presence = bytes_.data() + kPresenceOffset +
                                   static_cast<std::size_t>(code.row - 1) * kPresenceBytesPerRow;
    const int bit = code.cell - 1;
    // Cell 1 is the top bit of the row's first byte; cell 10 gives bit 9, which is mask 0x40 in
    // the second byte.
    if ((presence[bit / 8] & (0x80 >> (bit % 8))) == 0) {
        return std::nullopt;
    }
    std::size_t index = static_cast<std::size_t>(
        read_u16(bytes_.data() + kRowStartOffset + static_cast<std::size_t>(code.row - 1) * 2));
    for (int byte = 0; byte < bit / 8; ++byte) {
        index += static_cast<std::size_t>(std::popcount(presence[byte]));
    }
    // Narrowing to one byte leaves ones just above the wanted cell: for bit 3 of a byte, 0xFF00 >>
    // 3 is 0x1FE0, cut to 0xE0, the three cells before it. For bit 0 the mask is 0 and nothing is
    // added.
    const auto cells_before_in_byte = static_cast<std::uint8_t>(0xFF00 >> (bit % 8));
    index += static_cast<std::size_t>(
        std::popcount(static_cast<std::uint8_t>(presence[bit / 8] & cells_before_in_byte)));
    return index;
}

std::span<const std::uint8_t, 16> FontImage::glyph_8x16(std::uint8_t code) const {
    if (!valid()) {
        return kBlank8;
    }
    // All 256 codes have a stored glyph, so there is no presence test here; code 0x41 starts at
    // byte 8 + 65 * 16 = 1048.
    return std::span<const std::uint8_t, 16>(
        bytes_.data() + kSingleOffset + code * kSingleGlyphSize, kSingleGlyphSize);
}

std::span<const std::uint8_t, 32> FontImage::glyph_16x16(JisCode code) const {
    const std::optional<std::size_t> index = double_glyph_index(code);
    if (!index) {
        return kBox16;
    }
    return std::span<const std::uint8_t, 32>(
        bytes_.data() + kDoubleOffset + *index * kDoubleGlyphSize, kDoubleGlyphSize);
}

bool FontImage::has_glyph(JisCode code) const {
    return double_glyph_index(code).has_value();
}

// The order of `keep` does not matter and repeats collapse into one flag. An empty list still
// gives a valid image, with the single-byte glyphs and no packed ones; an invalid font gives an
// empty vector.
std::vector<std::uint8_t> subset_font_image(const FontImage& font, std::span<const JisCode> keep) {
    if (!font.valid()) {
        return {};
    }
    std::vector<bool> kept(static_cast<std::size_t>(kRows * kCells), false);
    for (const JisCode code : keep) {
        // Besides dropping characters the font lacks, this keeps codes outside the 94 x 94 grid
        // away from code_slot, whose result would fall outside `kept`.
        if (font.has_glyph(code)) {
            kept[code_slot(code)] = true;
        }
    }
    const auto count = static_cast<std::size_t>(std::count(kept.begin(), kept.end(), true));

    std::vector<std::uint8_t> image(kDoubleOffset + count * kDoubleGlyphSize, 0);
    const std::span<const std::uint8_t> source = font.bytes();
    // Brings over the magic, the version and the single-byte glyphs. It also copies the source's
    // glyph count, so the new count has to be written afterwards.
    std::copy(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(kPresenceOffset),
              image.begin());
    write_u16(image.data() + 6, count);

    std::size_t stored = 0;
    for (int row = 1; row <= kRows; ++row) {
        // Written before the row's own glyphs are added, as image_is_valid expects; a row with
        // nothing kept has the same start as the row after it.
        write_u16(image.data() + kRowStartOffset + static_cast<std::size_t>(row - 1) * 2, stored);
        std::uint8_t* presence = image.data() + kPresenceOffset +
                                 static_cast<std::size_t>(row - 1) * kPresenceBytesPerRow;
        // Glyphs must be appended by rising row and cell, since double_glyph_index finds them by
        // counting the presence bits that come before.
        for (int cell = 1; cell <= kCells; ++cell) {
            const JisCode code{row, cell};
            if (!kept[code_slot(code)]) {
                continue;
            }
            const int bit = cell - 1;
            presence[bit / 8] = static_cast<std::uint8_t>(presence[bit / 8] | (0x80 >> (bit % 8)));
            const std::span<const std::uint8_t, 32> glyph = font.glyph_16x16(code);
            std::copy(glyph.begin(), glyph.end(),
                      image.begin() +
                          static_cast<std::ptrdiff_t>(kDoubleOffset + stored * kDoubleGlyphSize));
            ++stored;
        }
    }
    return image;
}

}  // namespace pc98
