// Shape facts of the 16-dot font that hold for any reasonable drawing of these characters, and the
// replacement box for every code the font cannot show.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/sjis.h"
#include "platform/sjis_text.h"

namespace {

bool pixel_16x16(std::span<const std::uint8_t, 32> glyph, int x, int y) {
    const std::uint8_t half = glyph[static_cast<std::size_t>(y * 2 + x / 8)];
    return (half & (0x80 >> (x % 8))) != 0;
}

template <std::size_t Size>
bool blank(std::span<const std::uint8_t, Size> glyph) {
    return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row == 0; });
}

template <std::size_t Size>
bool same(std::span<const std::uint8_t, Size> left, std::span<const std::uint8_t, Size> right) {
    return std::equal(left.begin(), left.end(), right.begin());
}

// The columns set in one row of an 8 x 16 glyph, as the row's byte.
int columns_in_row(std::uint8_t code, int y) {
    return pc98::glyph_8x16(code)[static_cast<std::size_t>(y)];
}

TEST(SingleByteGlyphs, SpaceControlCodesAndUnassignedBytesAreBlank) {
    const int codes[] = {0x00, 0x01, 0x07, 0x0A, 0x0D, 0x1B, 0x1F, 0x20,
                         0x7F, 0x80, 0x9F, 0xA0, 0xE0, 0xF0, 0xFD, 0xFF};
    for (int code : codes) {
        SCOPED_TRACE(testing::Message() << "code " << std::hex << code << "h");
        EXPECT_TRUE(blank(pc98::glyph_8x16(static_cast<std::uint8_t>(code))));
    }
}

TEST(SingleByteGlyphs, EveryPrintableRomanAndKanaCodeIsDrawn) {
    for (int code = 0x21; code <= 0xDF; ++code) {
        if (code >= 0x7F && code <= 0xA0) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "code " << std::hex << code << "h");
        EXPECT_FALSE(blank(pc98::glyph_8x16(static_cast<std::uint8_t>(code))));
    }
}

// Where the set pixels of an 8 x 16 glyph lie: the rows that have any, and their columns.
struct Ink {
    int top = 16;
    int bottom = -1;
    int rows = 0;
    int columns = 0;  // bit 7 - x for each column with a pixel
};

Ink ink_8x16(std::uint8_t code) {
    Ink ink;
    const std::span<const std::uint8_t, 16> glyph = pc98::glyph_8x16(code);
    for (int y = 0; y < 16; ++y) {
        const int row = glyph[static_cast<std::size_t>(y)];
        if (row == 0) {
            continue;
        }
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
        ++ink.rows;
        ink.columns |= row;
    }
    return ink;
}

int pixels_in_row(std::uint8_t code, int y) {
    return std::popcount(pc98::glyph_8x16(code)[static_cast<std::size_t>(y)]);
}

TEST(SingleByteGlyphs, VerticalBarIsOneColumnThroughMostRows) {
    const Ink bar = ink_8x16('|');
    EXPECT_EQ(std::popcount(static_cast<unsigned>(bar.columns)), 1) << "columns " << bar.columns;
    EXPECT_GE(bar.rows, 12);
}

TEST(SingleByteGlyphs, UnderscoreHyphenAndOverlineSitLowMiddleAndHigh) {
    const Ink underscore = ink_8x16('_');
    EXPECT_GE(underscore.top, 12);
    EXPECT_GE(pixels_in_row('_', underscore.top), 6);

    const Ink hyphen = ink_8x16('-');
    EXPECT_GE(hyphen.top, 4);
    EXPECT_LE(hyphen.bottom, 11);
    EXPECT_LE(hyphen.rows, 2);

    // 7Eh is the overline of JIS X 0201, not the tilde of ASCII.
    const Ink overline = ink_8x16(0x7E);
    EXPECT_LE(overline.bottom, 3);
    EXPECT_LE(overline.rows, 2);
}

TEST(SingleByteGlyphs, CapitalAHasAnApexSpreadingLegsAndACrossbar) {
    const Ink a = ink_8x16('A');
    ASSERT_GE(a.rows, 8);
    const int apex = columns_in_row('A', a.top);
    EXPECT_LE(std::popcount(static_cast<unsigned>(apex)), 2);
    EXPECT_EQ(apex & 0xC1, 0) << "apex off centre: " << apex;
    const int feet = columns_in_row('A', a.bottom);
    EXPECT_NE(feet & 0xC0, 0) << "no left leg at the bottom row " << a.bottom;
    EXPECT_NE(feet & 0x07, 0) << "no right leg at the bottom row " << a.bottom;
    bool crossbar = false;
    for (int y = a.top + 2; y < a.bottom; ++y) {
        crossbar = crossbar || pixels_in_row('A', y) >= 5;
    }
    EXPECT_TRUE(crossbar);
}

// 5Ch is the yen sign of JIS X 0201: a horizontal bar over a single upright stem, where a
// backslash would run diagonally to the bottom.
TEST(SingleByteGlyphs, Code5ChIsTheYenSign) {
    const Ink yen = ink_8x16(0x5C);
    ASSERT_GE(yen.rows, 8);
    const int stem = columns_in_row(0x5C, yen.bottom);
    EXPECT_EQ(std::popcount(static_cast<unsigned>(stem)), 1);
    EXPECT_EQ(columns_in_row(0x5C, yen.bottom - 1), stem);
    bool bar = false;
    for (int y = yen.top; y < yen.bottom; ++y) {
        bar = bar || pixels_in_row(0x5C, y) >= 5;
    }
    EXPECT_TRUE(bar);
}

TEST(SingleByteGlyphs, HalfWidthProlongedSoundMarkIsAShortHorizontalLine) {
    const Ink mark = ink_8x16(0xB0);
    EXPECT_LE(mark.rows, 2);
    EXPECT_GE(mark.top, 4);
    EXPECT_LE(mark.bottom, 11);
    EXPECT_GE(pixels_in_row(0xB0, mark.top), 3);
}

TEST(DoubleByteGlyphs, IdeographicSpaceIsPresentAndBlank) {
    const pc98::JisCode space{1, 1};
    EXPECT_TRUE(pc98::has_glyph(space));
    EXPECT_TRUE(blank(pc98::glyph_16x16(space)));
}

// A brush-style end may add a pixel above the stroke, so only the widest row is held to cross
// the middle of the cell.
TEST(DoubleByteGlyphs, KanjiOneIsASingleStrokeAcrossBothHalves) {
    const pc98::JisCode one{16, 76};
    ASSERT_TRUE(pc98::has_glyph(one));
    const std::span<const std::uint8_t, 32> glyph = pc98::glyph_16x16(one);
    int rows_with_ink = 0;
    int widest_left = 16;
    int widest_right = -1;
    for (int y = 0; y < 16; ++y) {
        int left = 16;
        int right = -1;
        for (int x = 0; x < 16; ++x) {
            if (pixel_16x16(glyph, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (right < 0) {
            continue;
        }
        ++rows_with_ink;
        if (right - left > widest_right - widest_left) {
            widest_left = left;
            widest_right = right;
        }
    }
    EXPECT_GE(rows_with_ink, 1);
    EXPECT_LE(rows_with_ink, 2);
    EXPECT_GE(widest_right - widest_left + 1, 12);
    EXPECT_LT(widest_left, 8);
    EXPECT_GE(widest_right, 8);
}

// Full-width L lies after unassigned cells of its row, so it also shows that glyphs are found
// past a gap; its upright is in the left half and only its foot reaches into the right one.
TEST(DoubleByteGlyphs, FullWidthLHasItsUprightInTheLeftHalf) {
    const pc98::JisCode letter{3, 44};
    ASSERT_TRUE(pc98::has_glyph(letter));
    const std::span<const std::uint8_t, 32> glyph = pc98::glyph_16x16(letter);
    int bottom = -1;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (pixel_16x16(glyph, x, y)) {
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(bottom, 8);
    for (int y = 0; y < bottom - 2; ++y) {
        for (int x = 8; x < 16; ++x) {
            EXPECT_FALSE(pixel_16x16(glyph, x, y)) << "pixel (" << x << ", " << y << ")";
        }
    }
    bool foot_reaches_right = false;
    for (int x = 10; x < 16; ++x) {
        foot_reaches_right = foot_reaches_right || pixel_16x16(glyph, x, bottom);
    }
    EXPECT_TRUE(foot_reaches_right);
}

// The characters of the system's own texts must all be drawable.
TEST(DoubleByteGlyphs, CharactersOfTheSystemsTextsHaveGlyphs) {
    const char* text = SJIS("ブラウン分子微量分子Ｘ軸からの角度は、…　熙");
    for (const char* at = text; *at != '\0'; at += 2) {
        const auto lead = static_cast<std::uint8_t>(at[0]);
        const auto trail = static_cast<std::uint8_t>(at[1]);
        SCOPED_TRACE(testing::Message() << std::hex << int{lead} << " " << int{trail});
        const std::optional<pc98::JisCode> code = pc98::sjis_to_jis(lead, trail);
        ASSERT_TRUE(code.has_value());
        EXPECT_TRUE(pc98::has_glyph(*code));
        if (*code != pc98::JisCode{1, 1}) {
            EXPECT_FALSE(blank(pc98::glyph_16x16(*code)));
            EXPECT_FALSE(same(pc98::glyph_16x16(*code), pc98::replacement_16x16()));
        }
    }
}

TEST(DoubleByteGlyphs, CodesWithoutGlyphGiveTheReplacementBox) {
    const pc98::JisCode codes[] = {
        {2, 15},                     // unassigned cell inside a partly filled row
        {8, 33},                     // just past the last box-drawing character
        {9, 1},                      // rows 9 to 15 are empty in JIS X 0208
        {13, 1},                     // a vendor row, not part of the standard
        {47, 52},                    // just past the last kanji of level 1
        {84, 7},                     // just past the last character of all
        {85, 1},  {94, 94}, {0, 1},  // and codes that are not codes at all
        {1, 0},   {95, 1},  {1, 95}, {-1, -1},
    };
    for (const pc98::JisCode& code : codes) {
        SCOPED_TRACE(testing::Message() << "row " << code.row << " cell " << code.cell);
        EXPECT_FALSE(pc98::has_glyph(code));
        EXPECT_TRUE(same(pc98::glyph_16x16(code), pc98::replacement_16x16()));
    }
}

// A box: one row with a long top edge, and rows below it with just the two sides.
template <std::size_t Size, int Width>
void expect_box(std::span<const std::uint8_t, Size> glyph) {
    constexpr int kBytesPerRow = Width / 8;
    const auto pixels = [&](int y) {
        int count = 0;
        for (int byte = 0; byte < kBytesPerRow; ++byte) {
            count += std::popcount(glyph[static_cast<std::size_t>(y * kBytesPerRow + byte)]);
        }
        return count;
    };
    int top = 0;
    while (top < 16 && pixels(top) == 0) {
        ++top;
    }
    ASSERT_LT(top, 12) << "the box is blank or too low";
    EXPECT_GE(pixels(top), Width / 2);
    EXPECT_EQ(pixels(top + 3), 2);
    EXPECT_EQ(pixels(top + 6), 2);
}

TEST(ReplacementGlyphs, AreVisibleBoxes) {
    expect_box<16, 8>(pc98::replacement_8x16());
    expect_box<32, 16>(pc98::replacement_16x16());
}

// A text's pixels laid out glyph after glyph: a lead byte with a trail byte after it is one
// 16-dot character, a lead byte without one (at the end, or before a byte that cannot trail) is
// a single byte's 8-dot glyph.
TEST(TextPixels, PairsMakeWideGlyphsAndLoneBytesNarrowOnes) {
    struct Case {
        const char* name;
        std::string text;
        // Each glyph: its left edge and its 32 or 16 bytes.
        std::vector<std::pair<int, std::vector<std::uint8_t>>> glyphs;
        int width;
    };
    const auto narrow = [](std::uint8_t code) {
        const auto glyph = pc98::glyph_8x16(code);
        return std::vector<std::uint8_t>(glyph.begin(), glyph.end());
    };
    const auto wide = [](std::uint8_t lead, std::uint8_t trail) {
        const auto glyph = pc98::glyph_for_sjis(lead, trail);
        return std::vector<std::uint8_t>(glyph.begin(), glyph.end());
    };
    const std::string one = SJIS("一");
    const auto lead = static_cast<std::uint8_t>(one[0]);
    const auto trail = static_cast<std::uint8_t>(one[1]);
    const Case cases[] = {
        {"single bytes", "Ab", {{0, narrow('A')}, {8, narrow('b')}}, 16},
        {"a pair between single bytes",
         "A" + one + "b",
         {{0, narrow('A')}, {8, wide(lead, trail)}, {24, narrow('b')}},
         32},
        {"a lead byte at the end",
         std::string("A") + static_cast<char>(lead),
         {{0, narrow('A')}, {8, narrow(lead)}},
         16},
        {"a lead byte before one that cannot trail",
         std::string(1, static_cast<char>(lead)) + "\x7F",
         {{0, narrow(lead)}, {8, narrow(0x7F)}},
         16},
        {"nothing", "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, int>> painted;
        const int width = pc98::for_each_text_pixel(
            c.text, [&](int x, int row) { painted.emplace_back(x, row); });
        EXPECT_EQ(width, c.width);
        std::vector<std::pair<int, int>> expected;
        for (const auto& [left, bytes] : c.glyphs) {
            const int per_row = static_cast<int>(bytes.size()) / 16;
            for (int row = 0; row < 16; ++row) {
                for (int column = 0; column < 8 * per_row; ++column) {
                    const std::uint8_t bits =
                        bytes[static_cast<std::size_t>(row * per_row + column / 8)];
                    if ((bits & (0x80 >> (column % 8))) != 0) {
                        expected.emplace_back(left + column, row);
                    }
                }
            }
        }
        std::sort(painted.begin(), painted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(painted, expected);
    }
}

}  // namespace
