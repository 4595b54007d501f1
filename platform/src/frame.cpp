// The frame a host shows, composed from the machine's state without touching it: no page is
// written, nothing is allocated, and every layer is clipped to the 640 x 400 screen.
#include "platform/frame.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/console.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/sjis.h"

namespace pc98 {

namespace {

// Both public functions below check their buffers against this count, 256000, before they index
// through raw pointers.
constexpr std::size_t kFramePixels = std::size_t{kFrameWidth} * kFrameHeight;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// The text plane's eight digital colours, in the order of TextColour.
constexpr std::array<std::uint32_t, 8> kTextColours{
    0x000000,  // black
    0x0000FF,  // blue
    0xFF0000,  // red
    0xFF00FF,  // magenta
    0x00FF00,  // green
    0x00FFFF,  // cyan
    0xFFFF00,  // yellow
    0xFFFFFF,  // white
};

// The mouse pointer, hot spot at the tip (top left): 'X' black outline, 'o' white fill.
constexpr int kPointerWidth = 11;
constexpr int kPointerHeight = 16;
constexpr const char* kPointer[kPointerHeight] = {
    "X..........",  //
    "XX.........",  //
    "XoX........",  //
    "XooX.......",  //
    "XoooX......",  //
    "XooooX.....",  //
    "XoooooX....",  //
    "XooooooX...",  //
    "XoooooooX..",  //
    "XooooooooX.",  //
    "XoooooXXXXX",  //
    "XooXooX....",  //
    "XoX.XooX...",  //
    "XX..XooX...",  //
    "X....XooX..",  //
    ".....XXXX..",  //
};

std::uint32_t palette_rgb(const Rgb4& level) {
    return frame_pixel(
        {level_to_byte(level.red), level_to_byte(level.green), level_to_byte(level.blue)});
}

// Paints one text cell of `width` pixels at (x, y): glyph pixels in `colour`, or, for a
// reverse cell, everything but the glyph pixels.
void paint_cell(std::uint32_t* rgb, int x, int y, const std::uint8_t* glyph, int width,
                std::uint32_t colour, bool reverse) {
    // Only the right edge is clipped here. A 16-pixel glyph at x = 632 has 8 pixels left, so its
    // right half is dropped; unclipped, it would spill into the start of the next screen row. The
    // caller must keep x on the screen and leave sixteen rows below y.
    const int visible = std::min(width, kFrameWidth - x);
    std::uint32_t* origin = rgb + static_cast<std::size_t>(y) * kFrameWidth + x;
    for_each_glyph_pixel(glyph, width, visible, reverse ? GlyphPixels::Clear : GlyphPixels::Set,
                         [&](int column, int row) {
                             origin[static_cast<std::size_t>(row) * kFrameWidth + column] = colour;
                         });
}

void paint_text_plane(const Console& console, std::uint32_t* rgb) {
    for (int row = 0; row < Console::kRows; ++row) {
        for (int column = 0; column < Console::kColumns; ++column) {
            const Cell& cell = console.cell(column, row);
            // The mask keeps the index inside the eight-entry table whatever value the cell holds.
            const std::uint32_t colour = kTextColours[static_cast<int>(cell.colour) & 7];
            const int x = column * kCellWidth;
            const int y = row * kCellHeight;
            switch (cell.kind) {
                case CellKind::Single:
                    paint_cell(rgb, x, y, glyph_8x16(cell.bytes[0]).data(), 8, colour,
                               cell.reverse);
                    break;
                // The lead cell paints both halves of the character, so its colour and reverse
                // flag decide the look and those of the trail cell are not read.
                case CellKind::Lead: {
                    paint_cell(rgb, x, y, glyph_for_sjis(cell.bytes[0], cell.bytes[1]).data(), 16,
                               colour, cell.reverse);
                    break;
                }
                case CellKind::Trail:
                    break;  // painted with its lead
            }
        }
    }
}

void paint_cursor(const Console& console, std::uint32_t* rgb) {
    const int column = console.cursor_column();
    const int row = console.cursor_row();
    // A cursor outside the text grid is skipped, as the loop below writes without any clipping.
    if (column < 0 || column >= Console::kColumns || row < 0 || row >= Console::kRows) {
        return;
    }
    // Inverting keeps the block visible over any colour, graphics or text.
    for (int line = 0; line < kCellHeight; ++line) {
        std::uint32_t* out = rgb +
                             static_cast<std::size_t>(row * kCellHeight + line) * kFrameWidth +
                             column * kCellWidth;
        for (int i = 0; i < kCellWidth; ++i) {
            // The exclusive or flips the low 24 bits: green 0x00FF00 turns into 0xFF00FF. It works
            // on what is already painted, so the cursor has to come after the text.
            out[i] ^= 0xFFFFFF;
        }
    }
}

// Each pixel is tested on its own, so a pointer partly off the screen is cut: at x = 635 only its
// columns 0 to 4 are drawn.
void paint_pointer(const MouseService& mouse, std::uint32_t* rgb) {
    for (int row = 0; row < kPointerHeight; ++row) {
        const int y = mouse.y() + row;
        if (y < 0 || y >= kFrameHeight) {
            continue;
        }
        for (int column = 0; column < kPointerWidth; ++column) {
            const int x = mouse.x() + column;
            const char shade = kPointer[row][column];
            if (x < 0 || x >= kFrameWidth || shade == '.') {
                continue;
            }
            rgb[static_cast<std::size_t>(y) * kFrameWidth + x] = shade == 'X' ? 0x000000 : 0xFFFFFF;
        }
    }
}

}  // namespace

// Paints back to front: graphics, text, cursor, then mouse pointer, each over the result of the
// one before. A buffer that is too small is left untouched.
void compose_frame(const Machine& machine, CursorPhase cursor, std::span<std::uint32_t> rgb) {
    if (rgb.size() < kFramePixels) {
        return;
    }
    const GraphicsDevice& graphics = machine.graphics();
    // Converting the palette once leaves just a table lookup for each pixel.
    std::array<std::uint32_t, kColourCount> colours{};
    for (int i = 0; i < kColourCount; ++i) {
        colours[i] = palette_rgb(graphics.palette()[i]);
    }
    // The visual page is shown, not the active one, so drawing on a hidden page stays unseen until
    // the pages are switched.
    const Page& page = graphics.page(graphics.visual_page());
    std::uint32_t* out = rgb.data();
    for (std::size_t i = 0; i < kFramePixels; ++i) {
        // load_page copies its bytes unmasked, so the mask is what keeps this index within the
        // sixteen colours.
        out[i] = colours[page[i] & 0x0F];
    }

    const Console& console = machine.console();
    paint_text_plane(console, out);
    if (cursor == CursorPhase::Shown && console.cursor_visible()) {
        paint_cursor(console, out);
    }
    if (machine.mouse().pointer_visible()) {
        paint_pointer(machine.mouse(), out);
    }
}

// Turns each source pixel into a square block of scale by scale pixels. On a bad scale or a short
// buffer it returns without writing.
void scale_frame(std::span<const std::uint32_t> frame, int scale, std::span<std::uint32_t> out) {
    if (scale < 1 || frame.size() < kFramePixels) {
        return;
    }
    const std::size_t out_width = std::size_t{kFrameWidth} * static_cast<std::size_t>(scale);
    // Dividing avoids a product that could overflow for a huge scale. At scale 2 the width is
    // 1280: 1024000 pixels give exactly 400 and pass, while one fewer gives 399 and is refused.
    if (out.size() / out_width / static_cast<std::size_t>(scale) < kFrameHeight) {
        return;
    }
    const std::uint32_t* source = frame.data();
    std::uint32_t* target = out.data();
    for (int y = 0; y < kFrameHeight; ++y) {
        std::uint32_t* first = target;
        if (scale == 2) {
            // The usual window scale gets a loop the compiler can vectorise.
            for (int x = 0; x < kFrameWidth; ++x) {
                target[2 * x] = source[x];
                target[2 * x + 1] = source[x];
            }
            // The loop above writes by index, so target must be moved past the row by hand; fill_n
            // in the other branch already returns the advanced position.
            target += out_width;
        } else {
            for (int x = 0; x < kFrameWidth; ++x) {
                target = std::fill_n(target, scale, source[x]);
            }
        }
        // One output row is already done, so scale - 1 copies of it follow, and none at scale 1.
        for (int i = 1; i < scale; ++i) {
            target = std::copy(first, first + out_width, target);
        }
        source += kFrameWidth;
    }
}

}  // namespace pc98
