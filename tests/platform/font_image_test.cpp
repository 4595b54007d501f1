// Font images in the asset's format: the native build embeds the whole committed font, a subset
// keeps every single byte and exactly the listed characters of it (glyph for glyph) and is itself
// a valid image, and an image damaged in any part of its layout is read as a font without glyphs.
#include "platform/font_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/sjis.h"

namespace {

// The layout's landmarks (assets/font/README.md).
constexpr std::size_t kPresenceOffset = 4104;
constexpr std::size_t kRowStartOffset = 5232;
constexpr std::size_t kDoubleOffset = 5420;
constexpr std::size_t kWholeFontSize = 225548;

std::vector<std::uint8_t> committed_font() {
    std::ifstream in(std::string(ZEPHA_SOURCE_DIR) + "/assets/font/font16.bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <std::size_t Size>
bool same(std::span<const std::uint8_t, Size> left, std::span<const std::uint8_t, Size> right) {
    return std::equal(left.begin(), left.end(), right.begin());
}

template <std::size_t Size>
bool blank(std::span<const std::uint8_t, Size> glyph) {
    return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row == 0; });
}

TEST(EmbeddedFont, IsTheWholeCommittedFontByteForByte) {
    const std::vector<std::uint8_t> committed = committed_font();
    ASSERT_EQ(committed.size(), kWholeFontSize);
    const std::span<const std::uint8_t> embedded = pc98::embedded_font().bytes();
    EXPECT_TRUE(std::equal(embedded.begin(), embedded.end(), committed.begin(), committed.end()));
}

struct SubsetCase {
    const char* what;
    std::vector<pc98::JisCode> keep;
    int kept;  // how many of them the whole font has
};

void PrintTo(const SubsetCase& c, std::ostream* out) {
    *out << c.what;
}

std::vector<pc98::JisCode> every_code() {
    std::vector<pc98::JisCode> codes;
    for (int row = 1; row <= 94; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            codes.push_back({row, cell});
        }
    }
    return codes;
}

class Subset : public testing::TestWithParam<SubsetCase> {};

TEST_P(Subset, KeepsEverySingleByteAndExactlyTheListedCharacters) {
    const pc98::FontImage& whole = pc98::embedded_font();
    ASSERT_TRUE(whole.valid());
    const SubsetCase& c = GetParam();
    const std::vector<std::uint8_t> bytes = pc98::subset_font_image(whole, c.keep);
    const pc98::FontImage subset(bytes);
    ASSERT_TRUE(subset.valid()) << "a subset is an image of the same format";
    EXPECT_EQ(bytes.size(), kDoubleOffset + 32 * static_cast<std::size_t>(c.kept));

    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(testing::Message() << "byte " << std::hex << code << "h");
        EXPECT_TRUE(same(subset.glyph_8x16(static_cast<std::uint8_t>(code)),
                         whole.glyph_8x16(static_cast<std::uint8_t>(code))));
    }
    for (const pc98::JisCode code : every_code()) {
        SCOPED_TRACE(testing::Message() << "row " << code.row << " cell " << code.cell);
        const bool listed = std::find(c.keep.begin(), c.keep.end(), code) != c.keep.end();
        const bool kept = listed && whole.has_glyph(code);
        ASSERT_EQ(subset.has_glyph(code), kept);
        if (kept) {
            ASSERT_TRUE(same(subset.glyph_16x16(code), whole.glyph_16x16(code)));
        } else {
            ASSERT_TRUE(same(subset.glyph_16x16(code), pc98::replacement_16x16()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, Subset,
    testing::Values(
        // デ, ー, タ; the ideographic space (blank); kanji one; full-width L past the unassigned
        // cells of its row; the last character of all; two cells side by side across a byte of
        // the bitmap (cells 8 and 9).
        SubsetCase{"characters of texts and the layout's corners",
                   {{5, 39}, {1, 28}, {5, 31}, {1, 1}, {16, 76}, {3, 44}, {84, 6}, {4, 8}, {4, 9}},
                   9},
        SubsetCase{"nothing listed", {}, 0},
        // Repeats count once; cells the font lacks and codes that are no codes are passed over.
        SubsetCase{
            "repeats, absent cells and non-codes",
            {{16, 76}, {16, 76}, {9, 1}, {84, 7}, {0, 1}, {1, 0}, {95, 1}, {1, 95}, {-1, -1}},
            1},
        SubsetCase{"every code", every_code(), 6879}),
    [](const testing::TestParamInfo<SubsetCase>& info) {
        return "case" + std::to_string(info.index);
    });

TEST(Subset, OfEveryCodeIsTheWholeFontByteForByte) {
    const std::span<const std::uint8_t> whole = pc98::embedded_font().bytes();
    const std::vector<std::uint8_t> subset =
        pc98::subset_font_image(pc98::embedded_font(), every_code());
    EXPECT_TRUE(std::equal(subset.begin(), subset.end(), whole.begin(), whole.end()));
}

// Each case damages one part of a small valid image, which must then be read as a font without
// glyphs rather than let a lookup run outside the bytes.
struct Damage {
    const char* what;
    void (*apply)(std::vector<std::uint8_t>&);
};

const Damage kDamages[] = {
    {"empty", [](std::vector<std::uint8_t>& image) { image.clear(); }},
    {"cut short by one byte", [](std::vector<std::uint8_t>& image) { image.pop_back(); }},
    {"one byte too many", [](std::vector<std::uint8_t>& image) { image.push_back(0); }},
    {"only the header and single bytes",
     [](std::vector<std::uint8_t>& image) { image.resize(kPresenceOffset); }},
    {"another magic", [](std::vector<std::uint8_t>& image) { image[3] = '8'; }},
    {"another version", [](std::vector<std::uint8_t>& image) { image[4] = 2; }},
    {"more glyphs named than stored", [](std::vector<std::uint8_t>& image) { image[6] += 1; }},
    // Row 17's count, past kanji one in row 16, one too many.
    {"a row's count of glyphs before it off by one",
     [](std::vector<std::uint8_t>& image) { image[kRowStartOffset + 16 * 2] += 1; }},
    {"a cell present that no glyph is stored for",
     [](std::vector<std::uint8_t>& image) { image[kPresenceOffset + 12 * 20] |= 0x80; }},
    {"a bit set that no cell owns",
     [](std::vector<std::uint8_t>& image) { image[kPresenceOffset + 11] |= 0x01; }},
};

TEST(DamagedImage, IsAFontWithoutGlyphsAndMakesNoSubset) {
    const std::vector<pc98::JisCode> keep = {{16, 76}, {3, 44}, {84, 6}};
    const std::vector<std::uint8_t> good = pc98::subset_font_image(pc98::embedded_font(), keep);
    ASSERT_TRUE(pc98::FontImage(good).valid());
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        std::vector<std::uint8_t> bytes = good;
        damage.apply(bytes);
        const pc98::FontImage image(bytes);
        EXPECT_FALSE(image.valid());
        EXPECT_TRUE(image.bytes().empty());
        EXPECT_TRUE(blank(image.glyph_8x16('A')));
        for (const pc98::JisCode code : keep) {
            EXPECT_FALSE(image.has_glyph(code));
            EXPECT_TRUE(same(image.glyph_16x16(code), pc98::replacement_16x16()));
        }
        EXPECT_TRUE(pc98::subset_font_image(image, keep).empty());
    }
}

}  // namespace
