// The frame a host shows: the visible page through the palette, the text plane over it with a
// see-through background, the inverting text cursor and the mouse pointer on top, and the
// whole-number scaling of the result.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/font.h"
#include "platform/frame.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/sjis.h"

namespace {

using pc98::CursorPhase;
using pc98::kFrameHeight;
using pc98::kFrameWidth;

// A palette level runs from 0 to 15 and fills both hexadecimal digits of its channel, which is the
// level times 17. Level 11 gives 0xBB, 12 gives 0xCC and 10 gives 0xAA.
constexpr std::uint32_t kGrey = 0xBBBBBB;  // colour 7, levels 11
constexpr std::uint32_t kRed = 0xCC0000;   // colour 4, levels 12, 0, 0
constexpr std::uint32_t kNavy = 0x0000AA;  // colour 1 once set to 0, 0, 10

// Six digits make a mismatch read like the constants above. A value with its top byte set would
// print eight digits, which the buffer still holds.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", value);
    return text;
}

class Frame : public ::testing::Test {
protected:
    Frame() : machine(host), frame(kFrameWidth * kFrameHeight) {
        machine.graphics().open();
        machine.console().write("\x1b[>5h");  // the cursor stays out of the way unless asked for
    }

    // Pattern 1 is the solid fill. The active page goes back to 0 at the end, so drawing after
    // this call lands on page 0 whichever page was filled, while the fill style stays changed.
    void fill_page(int page, int colour) {
        auto& graphics = machine.graphics();
        graphics.set_active_page(page);
        graphics.set_fill_style(1, colour);
        graphics.bar(0, 0, 639, 399);
        graphics.set_active_page(0);
    }

    // Each call composes into the same buffer, so the pixel checks see the latest composition
    // only. A test that changes the machine has to compose again before it checks.
    void compose(CursorPhase phase = CursorPhase::Shown) {
        pc98::compose_frame(machine, phase, frame);
    }

    // Rows are stored one after another, so (10, 20) is element 20 * 640 + 10 = 12810. There is no
    // bounds check: callers must keep x within 0 to 639 and y within 0 to 399.
    std::uint32_t at(int x, int y) const { return frame[y * kFrameWidth + x]; }

    ::testing::AssertionResult pixel_is(int x, int y, std::uint32_t expected) const {
        if (at(x, y) == expected) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): expected "
                                             << hex(expected) << ", got " << hex(at(x, y));
    }

    // Checks a text cell at (x, y): glyph pixels in `ink`, the others in `paper`.
    ::testing::AssertionResult cell_is(int x, int y, std::span<const std::uint8_t> glyph, int width,
                                       std::uint32_t ink, std::uint32_t paper) const {
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < width; ++column) {
                // A glyph row takes width / 8 bytes, with the leftmost pixel in the highest bit.
                // In a 16-pixel glyph, row 2, column 9 is in byte 2 * 2 + 1 = 5, at bit 7 - 1 = 6.
                const std::uint8_t bits = glyph[row * (width / 8) + column / 8];
                const bool set = (bits >> (7 - column % 8)) & 1;
                auto result = pixel_is(x + column, y + row, set ? ink : paper);
                // The first wrong pixel ends the check and its message is passed on, so a shifted
                // glyph gives one failure with coordinates rather than a flood of them.
                if (!result) {
                    return result;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult area_is(int left, int top, int right, int bottom,
                                       std::uint32_t expected) const {
        // All four bounds are inclusive. Bounds given the wrong way round would make the loops
        // empty and the check would pass without looking at a pixel.
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                auto result = pixel_is(x, y, expected);
                if (!result) {
                    return result;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    void show_pointer_at(int x, int y) {
        pc98::REGS in{}, out{};
        // Function 1 shows the pointer, and function 2, used further down, hides it. One test
        // calls this helper twice and then hides once, expecting no pointer, so repeated shows
        // must not add up.
        in.x.ax = 1;
        machine.mouse().handle(in, out, nullptr);
        machine.mouse().move_to(x, y);
    }

    // Members are constructed in the order they are declared. The machine's constructor is handed
    // the host, so the host has to stay above it.
    pc98::NullHost host;
    pc98::Machine machine;
    std::vector<std::uint32_t> frame;
};

TEST_F(Frame, VisiblePageThroughThePalette) {
    fill_page(0, 4);
    fill_page(1, 7);
    // Page 0 is active again after both fills, so this pixel goes there and not to page 1. The two
    // pages differ in colour, which tells which one was composed.
    machine.graphics().put_pixel(10, 20, 15);
    compose();
    EXPECT_TRUE(pixel_is(0, 0, kRed));
    EXPECT_TRUE(pixel_is(10, 20, 0xFFFFFF));
    EXPECT_TRUE(pixel_is(639, 399, kRed));

    machine.graphics().set_visual_page(1);
    compose();
    EXPECT_TRUE(area_is(0, 0, 639, 399, kGrey));

    // A palette change shows at once on whichever page is visible.
    machine.graphics().set_active_page(1);
    // Page 1 is now both active and visible. The pixel holds colour number 1, and the palette
    // change that follows decides how that number looks.
    machine.graphics().put_pixel(5, 6, 1);
    machine.graphics().set_rgb_palette(1, 0, 0, 10);
    compose();
    EXPECT_TRUE(pixel_is(5, 6, kNavy));
    machine.graphics().set_rgb_palette(7, 15, 0, 15);
    compose();
    EXPECT_TRUE(pixel_is(0, 0, 0xFF00FF));
}

TEST_F(Frame, BlankTextPlaneLetsTheGraphicsThrough) {
    // The console has received nothing but the fixture's cursor sequence, so each text cell is
    // still blank and the fill must show in all of them.
    fill_page(0, 7);
    compose();
    EXPECT_TRUE(area_is(0, 0, 639, 399, kGrey));
}

TEST_F(Frame, TextCellsPaintOnlyTheirGlyphPixels) {
    fill_page(0, 7);
    // Red "A", then a double-byte character in green, then "z" in the default white.
    machine.console().write(
        "\x1b[31m"
        "A\x1b[32m\x82\xa0\x1b[0mz");
    // The double-byte character takes two columns, 1 and 2, which puts "z" in column 3, at x = 24.
    // This check confirms the layout before pixels are compared.
    ASSERT_EQ(machine.console().cell(1, 0).kind, pc98::CellKind::Lead);
    compose();
    // Text red is the full 0xFF0000, while graphics colour 4 is 0xCC0000 under the opening
    // palette, so text colours must not be looked up there.
    EXPECT_TRUE(cell_is(0, 0, pc98::glyph_8x16('A'), 8, 0xFF0000, kGrey));
    EXPECT_TRUE(
        cell_is(8, 0, pc98::glyph_16x16(*pc98::sjis_to_jis(0x82, 0xa0)), 16, 0x00FF00, kGrey));
    EXPECT_TRUE(cell_is(24, 0, pc98::glyph_8x16('z'), 8, 0xFFFFFF, kGrey));
    EXPECT_TRUE(area_is(32, 0, 639, 15, kGrey));
}

TEST_F(Frame, EachTextColourHasItsDigitalValue) {
    // Sequence colours 30-37 in ANSI order and the values the machine shows for them.
    const std::uint32_t values[8] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00,
                                     0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // Grey matches none of the eight text values, so even the black glyph can be told from the
    // background.
    fill_page(0, 7);
    for (int i = 0; i < 8; ++i) {
        // Each pass prints one character, so colour i stands in column i and its cell starts at x
        // = 8 * i.
        machine.console().write(("\x1b[3" + std::to_string(i) + "m#").c_str());
    }
    compose();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("colour sequence 3" + std::to_string(i));
        EXPECT_TRUE(cell_is(8 * i, 0, pc98::glyph_8x16('#'), 8, values[i], kGrey));
    }
}

TEST_F(Frame, ReverseCellsFillTheCellAndShowGraphicsThroughTheGlyph) {
    fill_page(0, 4);
    machine.console().write("\x1b[7m\x1b[36mW\x82\xa0");
    ASSERT_TRUE(machine.console().cell(0, 0).reverse);
    compose();
    // Ink and paper swap roles here: the glyph pixels show the page's red and the rest of the cell
    // takes the text colour, cyan.
    EXPECT_TRUE(cell_is(0, 0, pc98::glyph_8x16('W'), 8, kRed, 0x00FFFF));
    EXPECT_TRUE(
        cell_is(8, 0, pc98::glyph_16x16(*pc98::sjis_to_jis(0x82, 0xa0)), 16, kRed, 0x00FFFF));
    EXPECT_TRUE(area_is(24, 0, 639, 15, kRed));
}

TEST_F(Frame, LastRowAndColumnOfTheTextPlane) {
    fill_page(0, 7);
    // Q fills the last column of row 23 and the cursor wraps to the last row for R.
    machine.console().write("\x1b[24;80H\x1b[33mQR");
    // The escape sequence counts from 1 and cell() from 0, so 24;80 is cell (79, 23). With cells
    // of 8 by 16 pixels that is (632, 368), and the row below starts at y = 384.
    ASSERT_EQ(machine.console().cell(79, 23).bytes[0], 'Q');
    ASSERT_EQ(machine.console().cell(0, 24).bytes[0], 'R');
    compose();
    EXPECT_TRUE(cell_is(632, 368, pc98::glyph_8x16('Q'), 8, 0xFFFF00, kGrey));
    EXPECT_TRUE(cell_is(0, 384, pc98::glyph_8x16('R'), 8, 0xFFFF00, kGrey));
}

TEST_F(Frame, CursorInvertsItsCellWhenShown) {
    fill_page(0, 7);
    machine.console().write("\x1b[>5l\x1b[3;5H");  // cursor on, at column 4, row 2
    ASSERT_TRUE(machine.console().cursor_visible());
    compose(CursorPhase::Shown);
    // Column 4, row 2 covers x 32 to 39 and y 32 to 47. Inverting flips every colour bit, so
    // 0xBBBBBB becomes 0x444444.
    EXPECT_TRUE(area_is(32, 32, 39, 47, kGrey ^ 0xFFFFFF));
    EXPECT_TRUE(area_is(40, 32, 639, 47, kGrey));
    EXPECT_TRUE(area_is(0, 48, 639, 399, kGrey));

    // The console still has its cursor on here; the phase alone keeps it out of the frame. The
    // last case is the reverse, with the phase shown and the cursor switched off, and both must be
    // satisfied for it to appear.
    compose(CursorPhase::Hidden);
    EXPECT_TRUE(area_is(0, 0, 639, 399, kGrey));

    machine.console().write("\x1b[>5h");
    compose(CursorPhase::Shown);
    EXPECT_TRUE(area_is(0, 0, 639, 399, kGrey));
}

TEST_F(Frame, PointerTipIsTheHotSpotAndItIsClippedAtTheEdge) {
    fill_page(0, 7);
    show_pointer_at(100, 100);
    compose();
    EXPECT_TRUE(pixel_is(100, 100, 0x000000)) << "tip";
    EXPECT_TRUE(pixel_is(101, 103, 0xFFFFFF)) << "inside the arrow";
    EXPECT_TRUE(pixel_is(99, 100, kGrey)) << "left of the tip";
    EXPECT_TRUE(pixel_is(100, 99, kGrey)) << "above the tip";
    EXPECT_TRUE(pixel_is(101, 100, kGrey)) << "right of the tip";
    // Together with the next check this limits the arrow to 12 columns and 17 rows from its tip: x
    // 100 to 111 and y 100 to 116.
    EXPECT_TRUE(area_is(112, 100, 639, 399, kGrey)) << "beyond the arrow";
    EXPECT_TRUE(area_is(0, 117, 639, 399, kGrey)) << "below the arrow";
    // The pointer is never drawn into the page.
    EXPECT_EQ(machine.graphics().get_pixel(100, 100), 7);

    show_pointer_at(639, 399);
    compose();
    EXPECT_TRUE(pixel_is(639, 399, 0x000000));
    // These two areas together cover everything but the corner pixel, so a pointer that wrapped to
    // another row or edge would be caught.
    EXPECT_TRUE(area_is(0, 0, 638, 399, kGrey));
    EXPECT_TRUE(area_is(0, 0, 639, 398, kGrey));

    pc98::REGS in{}, out{};
    in.x.ax = 2;
    machine.mouse().handle(in, out, nullptr);
    compose();
    EXPECT_TRUE(area_is(0, 0, 639, 399, kGrey));
}

TEST_F(Frame, PointerIsOverTextAndCursor) {
    fill_page(0, 7);
    machine.console().write("\x1b[>5l");
    show_pointer_at(0, 0);
    compose();
    // The cursor sits at the home cell under the pointer. Without the pointer on top, this pixel
    // and the next would both be the inverted grey, 0x444444.
    EXPECT_TRUE(pixel_is(0, 0, 0x000000));
    EXPECT_TRUE(pixel_is(1, 3, 0xFFFFFF));
    EXPECT_TRUE(pixel_is(7, 0, kGrey ^ 0xFFFFFF)) << "cursor beside the pointer";
}

TEST_F(Frame, ScaleRepeatsEachPixelInABlock) {
    fill_page(0, 7);
    // Single pixels at two opposite corners, and one off the diagonal, make a shifted, mirrored or
    // transposed copy fail.
    machine.graphics().put_pixel(0, 0, 4);
    machine.graphics().put_pixel(639, 399, 15);
    machine.graphics().put_pixel(3, 2, 1);
    compose(CursorPhase::Hidden);
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const int width = kFrameWidth * scale;
        std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * kFrameHeight * scale);
        pc98::scale_frame(frame, scale, out);
        for (int y = 0; y < kFrameHeight * scale; ++y) {
            for (int x = 0; x < width; ++x) {
                // Whole-number division leads from an output pixel back to its source. At scale 3,
                // output (7, 5) comes from (2, 1).
                const std::uint32_t expected = at(x / scale, y / scale);
                ASSERT_EQ(out[static_cast<std::size_t>(y) * width + x], expected)
                    << "scaled pixel (" << x << ", " << y << ")";
            }
        }
    }

    // An output too small for the scale is left alone rather than overrun.
    std::vector<std::uint32_t> small(kFrameWidth * kFrameHeight, 0x123456);
    // Scale 2 needs four times as many pixels as this buffer has. The first and last elements are
    // checked because a partial write from either end would change one of them.
    pc98::scale_frame(frame, 2, small);
    EXPECT_EQ(small.front(), 0x123456u);
    EXPECT_EQ(small.back(), 0x123456u);
}

}  // namespace
