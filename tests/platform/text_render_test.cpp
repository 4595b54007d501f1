// Text on the graphics page: where each cell lands under both justifications the program uses,
// which cells are left out at the screen edges, and what a broken Shift-JIS string draws. The
// expected pictures are stamped from the font's own glyph data, so they hold for any glyph shapes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/sjis.h"

namespace {

using test_support::fill_page;
using test_support::pixel;
using test_support::same_pixels;

using pc98::GraphicsDevice;
using pc98::kScreenHeight;
using pc98::kScreenWidth;
using pc98::Page;

constexpr int kBackground = 5;
constexpr int kInk = 14;

// The expected page, built cell by cell from glyph bits.
class Expected {
public:
    Expected() { page.fill(kBackground); }
    Expected& glyph(int x, int y, std::span<const std::uint8_t> bits, int width) {
        const int bytes_per_row = width / 8;
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < width; ++column) {
                const std::uint8_t byte = bits[row * bytes_per_row + column / 8];
                if ((byte >> (7 - column % 8)) & 1) {
                    page[(y + row) * kScreenWidth + x + column] = kInk;
                }
            }
        }
        return *this;
    }
    Expected& single(int x, int y, std::uint8_t byte) {
        return glyph(x, y, pc98::glyph_8x16(byte), 8);
    }
    Expected& pair(int x, int y, std::uint8_t lead, std::uint8_t trail) {
        return glyph(x, y, pc98::glyph_16x16(*pc98::sjis_to_jis(lead, trail)), 16);
    }
    Expected& bad(int x, int y) { return glyph(x, y, pc98::replacement_8x16(), 8); }
    Page page{};
};

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        device.open();
        fill_page(device, 0, kBackground);
        device.set_colour(kInk);
    }
    void draw(int horizontal, int vertical, int x, int y, const char* text) {
        device.set_text_justify(horizontal, vertical);
        device.out_text(x, y, text);
    }
    const Page& page() const { return device.page(0); }
    GraphicsDevice device;
};

// "A" then a lead byte whose next byte is no trail: the replacement shows where each cell is.
constexpr const char* kMarked = "A\x81 B";

TEST_F(Text, TopLeftJustificationPutsTheFirstCellAtTheGivenPoint) {
    draw(0, 2, 10, 20, kMarked);
    EXPECT_TRUE(same_pixels(
        Expected{}.single(10, 20, 'A').bad(18, 20).single(26, 20, ' ').single(34, 20, 'B').page,
        page()));
}

TEST_F(Text, CentredJustificationUsesLengthInBytes) {
    struct Case {
        const char* text;
        int n;
    };
    for (const Case& c : {Case{kMarked, 4}, Case{"\x81", 1}, Case{"\x81\x30\x81\x30\x81", 5}}) {
        SCOPED_TRACE(std::string("n = ") + std::to_string(c.n));
        fill_page(device, 0, kBackground);
        draw(1, 1, 319, 24, c.text);
        Expected expected;
        const int left = 319 - 4 * c.n + 1;
        const std::string text = c.text;
        for (int i = 0; i < c.n; ++i) {
            const auto byte = static_cast<std::uint8_t>(text[i]);
            if (pc98::is_sjis_lead(byte)) {
                expected.bad(left + 8 * i, 24 - 8);
            } else {
                expected.single(left + 8 * i, 24 - 8, byte);
            }
        }
        EXPECT_TRUE(same_pixels(expected.page, page()));
    }
}

TEST_F(Text, DoubleByteCharactersAreSixteenWide) {
    // "あA" then "漢": 82 A0, 41, 8A BF.
    draw(0, 2, 100, 50,
         "\x82\xa0"
         "A\x8a\xbf");
    EXPECT_TRUE(same_pixels(
        Expected{}.pair(100, 50, 0x82, 0xa0).single(116, 50, 'A').pair(124, 50, 0x8a, 0xbf).page,
        page()));

    // Centred, four bytes count as n = 4 whatever the characters.
    fill_page(device, 0, kBackground);
    draw(1, 1, 100, 50, "\x82\xa0\x82\xa0");
    EXPECT_TRUE(
        same_pixels(Expected{}.pair(85, 42, 0x82, 0xa0).pair(101, 42, 0x82, 0xa0).page, page()));
}

TEST_F(Text, OtherJustificationsAlignTheTextBox) {
    // Horizontal: left, centre, right; vertical: bottom, centre, top.
    const int n = 2;
    const int lefts[3] = {200, 200 - 4 * n + 1, 200 - 8 * n + 1};
    const int tops[3] = {100 - 15, 100 - 8, 100};
    for (int h = 0; h < 3; ++h) {
        for (int v = 0; v < 3; ++v) {
            SCOPED_TRACE("justification (" + std::to_string(h) + ", " + std::to_string(v) + ")");
            fill_page(device, 0, kBackground);
            draw(h, v, 200, 100, "\x81\x30");
            EXPECT_TRUE(same_pixels(
                Expected{}.bad(lefts[h], tops[v]).single(lefts[h] + 8, tops[v], '0').page, page()));
        }
    }
}

TEST_F(Text, OnlyGlyphPixelsAreSetInTheCurrentColour) {
    draw(0, 2, 0, 0, "\x81");
    const auto box = pc98::replacement_8x16();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool set = (box[y] >> (7 - x)) & 1;
            EXPECT_EQ(pixel(page(), x, y), set ? kInk : kBackground)
                << "pixel (" << x << ", " << y << ")";
        }
    }
}

TEST_F(Text, LeftEdgeLeftOfTheScreenDrawsNothing) {
    // Centred with n = 4: left edge x - 15. At x = 14 it is -1, at x = 15 it is 0.
    draw(1, 1, 14, 100, kMarked);
    draw(0, 2, -1, 200, kMarked);
    EXPECT_TRUE(same_pixels(Expected{}.page, page()));

    draw(1, 1, 15, 100, kMarked);
    EXPECT_TRUE(same_pixels(
        Expected{}.single(0, 92, 'A').bad(8, 92).single(16, 92, ' ').single(24, 92, 'B').page,
        page()));
}

TEST_F(Text, CellsNotWhollyOnTheScreenAreSkipped) {
    struct Case {
        const char* name;
        int x, y;
        const char* text;
        Expected expected;
    };
    const std::vector<Case> cases = {
        {"last cell ends at the right edge", 624, 0, "\x81\x30",
         Expected{}.bad(624, 0).single(632, 0, '0')},
        {"third cell would cross the right edge", 620, 0, "\x81\x30\x81",
         Expected{}.bad(620, 0).single(628, 0, '0')},
        {"double-byte cell crossing the right edge", 616, 0, "\x81\x30\x82\xa0\x81",
         Expected{}.bad(616, 0).single(624, 0, '0')},
        {"bottom row fits", 0, 384, "\x81", Expected{}.bad(0, 384)},
        {"one row below the bottom", 0, 385, "\x81", Expected{}},
        {"above the top", 0, -1, "\x81", Expected{}},
        {"starting off the right", 640, 0, "\x81", Expected{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_page(device, 0, kBackground);
        draw(0, 2, c.x, c.y, c.text);
        EXPECT_TRUE(same_pixels(c.expected.page, page()));
    }
}

TEST_F(Text, ExtremeCoordinatesDrawNothing) {
    for (int h = 0; h < 3; ++h) {
        for (int v = 0; v < 3; ++v) {
            device.set_text_justify(h, v);
            for (int x : {INT_MIN, INT_MAX}) {
                for (int y : {INT_MIN, 0, INT_MAX}) {
                    device.out_text(x, y, kMarked);
                    device.out_text(y, x, kMarked);
                }
            }
        }
    }
    EXPECT_TRUE(same_pixels(Expected{}.page, page()));
}

TEST_F(Text, BadShiftJisDrawsTheReplacementAndStopsAtTheEnd) {
    // A lone lead byte at the end, with more bytes after the terminator that must not be read.
    const char after_end[] = {'A', '\x81', '\0', '\x81', ' ', '\0'};
    draw(0, 2, 40, 40, after_end);
    EXPECT_TRUE(same_pixels(Expected{}.single(40, 40, 'A').bad(48, 40).page, page()));

    // A lead byte followed by a byte that cannot be a trail: one replacement cell for the lead,
    // then the next byte as itself.
    fill_page(device, 0, kBackground);
    draw(0, 2, 40, 40,
         "\x9f\x7f"
         "B");
    EXPECT_TRUE(
        same_pixels(Expected{}.bad(40, 40).single(48, 40, 0x7f).single(56, 40, 'B').page, page()));

    fill_page(device, 0, kBackground);
    draw(0, 2, 40, 40, "\xe0\x0a\xfc");
    EXPECT_TRUE(same_pixels(Expected{}.bad(40, 40).single(48, 40, 0x0a).bad(56, 40).page, page()));
}

TEST_F(Text, EmptyAndNullStringsDrawNothing) {
    draw(0, 2, 10, 10, "");
    draw(1, 1, 10, 10, "");
    draw(0, 2, 10, 10, nullptr);
    EXPECT_TRUE(same_pixels(Expected{}.page, page()));
}

}  // namespace
