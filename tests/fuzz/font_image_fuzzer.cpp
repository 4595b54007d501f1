// Font images as the platform reads them (platform/font_image.h) and as the font tool subsets
// them: an image is taken whole or not at all, and every lookup of a taken one returns bytes of
// the image itself, each present code its own glyph and all glyphs between them exactly once;
// any other lookup the blank or the box. A subset of a taken image is itself taken, with every
// single-byte glyph and exactly the kept codes' glyphs, byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "platform/font_image.h"

namespace {

using pc98::FontImage;
using pc98::JisCode;

// The layout of assets/font/README.md.
constexpr std::size_t kSingleOffset = 8;
constexpr std::size_t kPresenceOffset = kSingleOffset + 256 * 16;
constexpr std::size_t kRowStartOffset = kPresenceOffset + 94 * 12;
constexpr std::size_t kDoubleOffset = kRowStartOffset + 94 * 2;

std::uint8_t planted(int row, int cell, int k) {
    return static_cast<std::uint8_t>(row * 31 + cell * 7 + k * 13);
}

// A whole image with the glyphs of `present` (sorted, distinct), each glyph's bytes planted from
// its code, single bytes from their number.
std::vector<std::uint8_t> built_image(const std::set<std::pair<int, int>>& present) {
    std::vector<std::uint8_t> image(kDoubleOffset + present.size() * 32, 0);
    std::memcpy(image.data(), "ZF16", 4);
    image[4] = 1;
    image[6] = static_cast<std::uint8_t>(present.size() & 0xFF);
    image[7] = static_cast<std::uint8_t>(present.size() >> 8);
    for (std::size_t i = 0; i < 256 * 16; ++i) {
        image[kSingleOffset + i] = static_cast<std::uint8_t>(i / 16 + i % 16 * 3);
    }
    std::size_t stored = 0;
    auto next = present.begin();
    for (int row = 1; row <= 94; ++row) {
        image[kRowStartOffset + (row - 1) * 2] = static_cast<std::uint8_t>(stored & 0xFF);
        image[kRowStartOffset + (row - 1) * 2 + 1] = static_cast<std::uint8_t>(stored >> 8);
        for (; next != present.end() && next->first == row; ++next) {
            const int bit = next->second - 1;
            image[kPresenceOffset + (row - 1) * 12 + bit / 8] |=
                static_cast<std::uint8_t>(0x80 >> (bit % 8));
            for (int k = 0; k < 32; ++k) {
                image[kDoubleOffset + stored * 32 + k] = planted(row, next->second, k);
            }
            ++stored;
        }
    }
    return image;
}

bool inside(std::span<const std::uint8_t> part, std::span<const std::uint8_t> whole) {
    return !whole.empty() && part.data() >= whole.data() &&
           part.data() + part.size() <= whole.data() + whole.size();
}

bool same_bytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

// Every lookup of the image, against its own bytes.
void check_lookups(const FontImage& font, std::span<const std::uint8_t> bytes) {
    ZEPHA_FUZZ_CHECK(
        font.valid() ? font.bytes().data() == bytes.data() && font.bytes().size() == bytes.size()
                     : font.bytes().empty(),
        "an image of %zu bytes taken in part", bytes.size());
    for (int code = 0; code < 256; ++code) {
        const auto glyph = font.glyph_8x16(static_cast<std::uint8_t>(code));
        if (font.valid()) {
            ZEPHA_FUZZ_CHECK(glyph.data() == bytes.data() + kSingleOffset + code * 16,
                             "byte %02X's glyph is not its own", code);
        } else {
            for (std::uint8_t row : glyph) {
                ZEPHA_FUZZ_CHECK(row == 0, "byte %02X draws from an image not taken", code);
            }
        }
    }
    // Glyph numbers already drawn from, in the image's glyph area.
    std::vector<bool> used(bytes.size() > kDoubleOffset ? (bytes.size() - kDoubleOffset) / 32 : 0);
    std::size_t glyphs = 0;
    for (int row = 0; row <= 95; ++row) {
        for (int cell = 0; cell <= 95; ++cell) {
            const JisCode code{row, cell};
            const auto glyph = font.glyph_16x16(code);
            const bool jis = row >= 1 && row <= 94 && cell >= 1 && cell <= 94;
            if (font.has_glyph(code)) {
                ZEPHA_FUZZ_CHECK(jis && font.valid(), "%d-%d has a glyph", row, cell);
                ZEPHA_FUZZ_CHECK(inside(glyph, bytes.subspan(kDoubleOffset)) &&
                                     (glyph.data() - bytes.data() - kDoubleOffset) % 32 == 0,
                                 "%d-%d's glyph is outside the glyphs", row, cell);
                const auto number =
                    static_cast<std::size_t>(glyph.data() - bytes.data() - kDoubleOffset) / 32;
                ZEPHA_FUZZ_CHECK(!used[number], "%d-%d shares another code's glyph", row, cell);
                used[number] = true;
                ++glyphs;
            } else {
                ZEPHA_FUZZ_CHECK(glyph.data() == pc98::replacement_16x16().data(),
                                 "%d-%d has no glyph but draws no box", row, cell);
            }
        }
    }
    if (font.valid()) {
        ZEPHA_FUZZ_CHECK(glyphs * 32 == bytes.size() - kDoubleOffset, "%zu codes for %zu glyphs",
                         glyphs, (bytes.size() - kDoubleOffset) / 32);
    }
}

}  // namespace

// Input: a byte choosing the form. Even: the rest is the image's bytes as they stand. Odd: a
// count N, N codes (row and cell bytes, taken modulo 96, so some are no code at all) that the
// image is built with and that the subset keeps, then edits of the built image (two bytes of
// offset, one byte to exclusive-or there) that may break it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zepha::fuzz::Reader reader(data, size);
    const bool built = (reader.byte() & 1) != 0;
    std::vector<std::uint8_t> bytes;
    std::set<std::pair<int, int>> present;
    std::vector<JisCode> keep;
    if (!built) {
        const std::string_view rest = reader.rest();
        bytes.assign(rest.begin(), rest.end());
        for (std::size_t i = 0; i + 1 < bytes.size() && i < 64; i += 2) {
            keep.push_back({bytes[i] % 96, bytes[i + 1] % 96});
        }
    } else {
        const int count = reader.byte();
        for (int i = 0; i < count; ++i) {
            const JisCode code{reader.byte() % 96, reader.byte() % 96};
            keep.push_back(code);
            if (code.row >= 1 && code.row <= 94 && code.cell >= 1 && code.cell <= 94 &&
                (code.row + code.cell) % 3 != 0) {
                present.insert({code.row, code.cell});
            }
        }
        bytes = built_image(present);
        const FontImage whole(bytes);
        ZEPHA_FUZZ_CHECK(whole.valid(), "a built image of %zu glyphs not taken", present.size());
        for (const auto& [row, cell] : present) {
            const auto glyph = whole.glyph_16x16({row, cell});
            for (int k = 0; k < 32; ++k) {
                ZEPHA_FUZZ_CHECK(glyph[k] == planted(row, cell, k), "%d-%d drew another glyph", row,
                                 cell);
            }
        }
        while (reader.left() >= 3) {
            const std::size_t offset = (reader.byte() | (reader.byte() << 8)) % bytes.size();
            bytes[offset] ^= reader.byte();
        }
    }

    const FontImage font(bytes);
    check_lookups(font, bytes);

    const std::vector<std::uint8_t> subset = pc98::subset_font_image(font, keep);
    if (!font.valid()) {
        ZEPHA_FUZZ_CHECK(subset.empty(), "a subset of an image not taken");
        return 0;
    }
    const FontImage small(subset);
    ZEPHA_FUZZ_CHECK(small.valid(), "a subset of %zu bytes is not taken", subset.size());
    check_lookups(small, subset);
    for (int code = 0; code < 256; ++code) {
        ZEPHA_FUZZ_CHECK(same_bytes(small.glyph_8x16(static_cast<std::uint8_t>(code)),
                                    font.glyph_8x16(static_cast<std::uint8_t>(code))),
                         "the subset changed byte %02X's glyph", code);
    }
    bool kept_codes[96][96] = {};
    for (const JisCode k : keep) {
        kept_codes[k.row][k.cell] = true;
    }
    for (int row = 1; row <= 94; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            const JisCode code{row, cell};
            const bool kept = kept_codes[row][cell];
            ZEPHA_FUZZ_CHECK(small.has_glyph(code) == (kept && font.has_glyph(code)),
                             "the subset %s %d-%d", small.has_glyph(code) ? "has" : "lacks", row,
                             cell);
            if (small.has_glyph(code)) {
                ZEPHA_FUZZ_CHECK(same_bytes(small.glyph_16x16(code), font.glyph_16x16(code)),
                                 "the subset changed %d-%d's glyph", row, cell);
            }
        }
    }
    return 0;
}
