// The graphics device. Every primitive clips against the page before it touches memory, and
// coordinates are widened to 64 bits (128 for one product) first, so no input can overflow.
#include "platform/graphics.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/font.h"
#include "platform/sjis.h"

namespace pc98 {

namespace {

// A product of two coordinate differences needs 66 bits in the worst case.
__extension__ typedef __int128 Wide;

// The colours the device starts with: the usual sixteen-colour set, with the levels the
// program relies on (4 red at 12, 7 light grey at 11, 15 white).
constexpr Palette kDefaultPalette{{
    {0, 0, 0},     // 0 black
    {0, 0, 12},    // 1 blue
    {0, 12, 0},    // 2 green
    {0, 12, 12},   // 3 cyan
    {12, 0, 0},    // 4 red
    {12, 0, 12},   // 5 magenta
    {12, 6, 0},    // 6 brown
    {11, 11, 11},  // 7 light grey
    {6, 6, 6},     // 8 dark grey
    {6, 6, 15},    // 9 light blue
    {6, 15, 6},    // 10 light green
    {6, 15, 15},   // 11 light cyan
    {15, 6, 6},    // 12 light red
    {15, 6, 15},   // 13 light magenta
    {15, 15, 6},   // 14 yellow
    {15, 15, 15},  // 15 white
}};

// Fill tiles, eight rows of eight pixels, the most significant bit leftmost, anchored at the
// screen origin so that neighbouring bars join without a seam.
constexpr int kPatternCount = 12;
constexpr std::uint8_t kPatterns[kPatternCount][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 0 empty: background only
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 1 solid
    {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // 2 horizontal lines
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // 3 thin diagonals falling right
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},  // 4 thick diagonals falling right
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},  // 5 thick diagonals rising right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // 6 thin diagonals rising right
    {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x80, 0x80, 0x80},  // 7 square hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // 8 diagonal cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // 9 interleave
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},  // 10 wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // 11 close dots
};

constexpr std::size_t kImageHeaderBytes = 4;
constexpr std::int64_t kImageMaxSide = 0xFFFF;

constexpr int colour_number(int colour) {
    return colour & 0x0F;
}

std::int64_t magnitude(std::int64_t value) {
    return value < 0 ? -value : value;
}

struct Span {
    std::int64_t low, high;  // both included; empty when low > high
};

Span clipped(std::int64_t a, std::int64_t b, std::int64_t limit) {
    return {std::max<std::int64_t>(std::min(a, b), 0),
            std::min<std::int64_t>(std::max(a, b), limit - 1)};
}

// The rectangle a saved image covers, normalised, in 64 bits so its size cannot overflow.
struct Box {
    std::int64_t left, top, width, height;
};

Box box_of(int left, int top, int right, int bottom) {
    std::int64_t l = std::min(left, right);
    std::int64_t t = std::min(top, bottom);
    return {l, t, std::int64_t{std::max(left, right)} - l + 1,
            std::int64_t{std::max(top, bottom)} - t + 1};
}

bool storable(const Box& box) {
    return box.width <= kImageMaxSide && box.height <= kImageMaxSide;
}

void write_u16(std::uint8_t* out, std::int64_t value) {
    out[0] = static_cast<std::uint8_t>(value & 0xFF);
    out[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

int read_u16(const std::uint8_t* in) {
    return in[0] | (in[1] << 8);
}

// Walks the major axis of a line from `start` (the end with the smaller major coordinate) and
// calls `plot(major, minor)` for each pixel whose major coordinate lies in [0, limit). Ties in
// rounding go away from the start; because the start is chosen by position, not by argument
// order, a line and its reverse cover the same pixels.
template <typename Plot>
void walk_line(std::int64_t major_start, std::int64_t minor_start, std::int64_t major_end,
               std::int64_t minor_end, std::int64_t limit, Plot plot) {
    const std::int64_t major_delta = major_end - major_start;  // >= 0
    const std::int64_t minor_delta = magnitude(minor_end - minor_start);
    const std::int64_t minor_step = minor_end < minor_start ? -1 : 1;
    const std::int64_t first = std::max<std::int64_t>(major_start, 0);
    const std::int64_t last = std::min<std::int64_t>(major_end, limit - 1);
    if (first > last) {
        return;
    }
    if (major_delta == 0) {
        plot(major_start, minor_start);
        return;
    }
    // The minor offset at distance t along the major axis is round(t * minor / major), kept as
    // a quotient and a remainder over 2 * major so that each step adds without dividing.
    const std::int64_t denominator = 2 * major_delta;
    const Wide numerator =
        Wide{2} * Wide{first - major_start} * Wide{minor_delta} + Wide{major_delta};
    std::int64_t offset = static_cast<std::int64_t>(numerator / denominator);
    std::int64_t remainder = static_cast<std::int64_t>(numerator % denominator);
    for (std::int64_t major = first; major <= last; ++major) {
        plot(major, minor_start + minor_step * offset);
        remainder += 2 * minor_delta;
        if (remainder >= denominator) {
            remainder -= denominator;
            ++offset;
        }
    }
}

}  // namespace

GraphicsDevice::GraphicsDevice() {
    palette_ = kDefaultPalette;
}

void GraphicsDevice::open() {
    for (Page& page : pages_) {
        page.fill(0);
    }
    palette_ = kDefaultPalette;
    open_ = true;
    state_ = DrawingState{};
    shown_texts_.clear();
    for (auto& texts : hidden_texts_) {
        texts.clear();
    }
    ++revision_;
}

namespace {

void keep_text(std::deque<DrawnText>& texts, DrawnText text) {
    if (texts.size() >= GraphicsDevice::kMostTextsWaiting) {
        texts.pop_front();
    }
    texts.push_back(std::move(text));
}

}  // namespace

std::vector<DrawnText> GraphicsDevice::take_shown_texts() {
    std::vector<DrawnText> taken(std::make_move_iterator(shown_texts_.begin()),
                                 std::make_move_iterator(shown_texts_.end()));
    shown_texts_.clear();
    return taken;
}

void GraphicsDevice::set_active_page(int page) {
    if (page == 0 || page == 1) {
        state_.active = page;
    }
}

void GraphicsDevice::set_visual_page(int page) {
    if (page == 0 || page == 1) {
        state_.visual = page;
        // What was drawn on the page while it was hidden comes into view now.
        for (DrawnText& text : hidden_texts_[page]) {
            keep_text(shown_texts_, std::move(text));
        }
        hidden_texts_[page].clear();
        ++revision_;
    }
}

void GraphicsDevice::clear_device() {
    pages_[state_.active].fill(0);
    hidden_texts_[state_.active].clear();
    ++revision_;
}

void GraphicsDevice::set_colour(int colour) {
    state_.colour = colour_number(colour);
}

void GraphicsDevice::set_fill_style(int pattern, int colour) {
    state_.fill_pattern = (pattern >= 0 && pattern < kPatternCount) ? pattern : 1;
    state_.fill_colour = colour_number(colour);
}

void GraphicsDevice::set_rgb_palette(int colour, int red, int green, int blue) {
    if (colour < 0 || colour >= kColourCount) {
        return;
    }
    palette_[colour] =
        Rgb4{static_cast<std::uint8_t>(red & 0x0F), static_cast<std::uint8_t>(green & 0x0F),
             static_cast<std::uint8_t>(blue & 0x0F)};
    ++revision_;
}

void GraphicsDevice::set_text_justify(int horizontal, int vertical) {
    if (horizontal >= 0 && horizontal <= 2) {
        state_.justify_h = horizontal;
    }
    if (vertical >= 0 && vertical <= 2) {
        state_.justify_v = vertical;
    }
}

void GraphicsDevice::plot(int x, int y, int colour) {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) {
        return;
    }
    pages_[state_.active][static_cast<std::size_t>(y) * kScreenWidth + x] =
        static_cast<std::uint8_t>(colour);
}

void GraphicsDevice::line(int x1, int y1, int x2, int y2) {
    ++revision_;
    const std::int64_t ax = x1, ay = y1, bx = x2, by = y2;
    const int colour = state_.colour;
    if (magnitude(bx - ax) >= magnitude(by - ay)) {
        const bool a_first = ax <= bx;
        walk_line(a_first ? ax : bx, a_first ? ay : by, a_first ? bx : ax, a_first ? by : ay,
                  kScreenWidth, [&](std::int64_t x, std::int64_t y) {
                      if (y >= 0 && y < kScreenHeight) {
                          plot(static_cast<int>(x), static_cast<int>(y), colour);
                      }
                  });
    } else {
        const bool a_first = ay <= by;
        walk_line(a_first ? ay : by, a_first ? ax : bx, a_first ? by : ay, a_first ? bx : ax,
                  kScreenHeight, [&](std::int64_t y, std::int64_t x) {
                      if (x >= 0 && x < kScreenWidth) {
                          plot(static_cast<int>(x), static_cast<int>(y), colour);
                      }
                  });
    }
}

void GraphicsDevice::rectangle(int left, int top, int right, int bottom) {
    line(left, top, right, top);
    line(right, top, right, bottom);
    line(right, bottom, left, bottom);
    line(left, bottom, left, top);
}

void GraphicsDevice::bar(int left, int top, int right, int bottom) {
    ++revision_;
    const Span columns = clipped(left, right, kScreenWidth);
    const Span rows = clipped(top, bottom, kScreenHeight);
    const std::uint8_t* tile = kPatterns[state_.fill_pattern];
    const auto fill = static_cast<std::uint8_t>(state_.fill_colour);
    Page& page = pages_[state_.active];
    for (std::int64_t y = rows.low; y <= rows.high; ++y) {
        const std::uint8_t bits = tile[y & 7];
        std::uint8_t* row = page.data() + y * kScreenWidth;
        for (std::int64_t x = columns.low; x <= columns.high; ++x) {
            row[x] = ((bits >> (7 - (x & 7))) & 1) ? fill : 0;
        }
    }
}

void GraphicsDevice::load_page(int index, const Page& pixels) {
    if (index < 0 || index >= kPageCount) {
        return;
    }
    pages_[static_cast<std::size_t>(index)] = pixels;
    ++revision_;
}

void GraphicsDevice::put_pixel(int x, int y, int colour) {
    ++revision_;
    plot(x, y, colour_number(colour));
}

int GraphicsDevice::get_pixel(int x, int y) const {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) {
        return 0;
    }
    return pages_[state_.active][static_cast<std::size_t>(y) * kScreenWidth + x];
}

void GraphicsDevice::draw_text_cell(int x, int y, const std::uint8_t* glyph, int width_px) {
    // A cell that does not fit wholly on the screen is left out rather than cut.
    if (x < 0 || y < 0 || x + width_px > kScreenWidth || y + 16 > kScreenHeight) {
        return;
    }
    const auto colour = static_cast<std::uint8_t>(state_.colour);
    std::uint8_t* origin = pages_[state_.active].data() + y * kScreenWidth + x;
    for_each_glyph_pixel(glyph, width_px, width_px, GlyphPixels::Set, [&](int column, int row) {
        origin[row * kScreenWidth + column] = colour;
    });
}

void GraphicsDevice::out_text(int x, int y, const char* sjis) {
    ++revision_;
    if (sjis == nullptr) {
        return;
    }
    const auto* text = reinterpret_cast<const std::uint8_t*>(sjis);
    const std::int64_t length = static_cast<std::int64_t>(std::strlen(sjis));
    std::int64_t left = x;
    switch (state_.justify_h) {
        case 1:
            left = std::int64_t{x} - 4 * length + 1;
            break;
        case 2:
            left = std::int64_t{x} - 8 * length + 1;
            break;
        default:
            break;
    }
    std::int64_t top = y;
    switch (state_.justify_v) {
        case 0:
            top = std::int64_t{y} - 15;
            break;
        case 1:
            top = std::int64_t{y} - 8;
            break;
        default:
            break;
    }
    if (left < 0 || left >= kScreenWidth || top < 0 || top >= kScreenHeight) {
        // Nothing of it could be whole on the screen; also keeps the cell arithmetic in range.
        return;
    }
    if (length > 0) {
        DrawnText drawn{state_.active, std::string(sjis, static_cast<std::size_t>(length))};
        keep_text(state_.active == state_.visual ? shown_texts_ : hidden_texts_[state_.active],
                  std::move(drawn));
    }
    int cell_x = static_cast<int>(left);
    const int cell_y = static_cast<int>(top);
    for (std::int64_t i = 0; i < length && cell_x < kScreenWidth;) {
        const std::uint8_t byte = text[i];
        if (is_sjis_lead(byte)) {
            const std::uint8_t trail = text[i + 1];  // the NUL at worst
            if (trail != 0 && is_sjis_trail(trail)) {
                draw_text_cell(cell_x, cell_y, glyph_for_sjis(byte, trail).data(), 16);
                cell_x += 16;
                i += 2;
            } else {
                draw_text_cell(cell_x, cell_y, replacement_8x16().data(), 8);
                cell_x += 8;
                i += 1;
            }
        } else {
            draw_text_cell(cell_x, cell_y, glyph_8x16(byte).data(), 8);
            cell_x += 8;
            i += 1;
        }
    }
}

unsigned GraphicsDevice::image_size(int left, int top, int right, int bottom) const {
    const Box box = box_of(left, top, right, bottom);
    if (!storable(box)) {
        return 0;
    }
    return static_cast<unsigned>(kImageHeaderBytes + box.width * box.height);
}

void GraphicsDevice::get_image(int left, int top, int right, int bottom, void* image) const {
    const Box box = box_of(left, top, right, bottom);
    if (image == nullptr || !storable(box)) {
        return;
    }
    auto* out = static_cast<std::uint8_t*>(image);
    write_u16(out, box.width);
    write_u16(out + 2, box.height);
    out += kImageHeaderBytes;
    const Page& page = pages_[state_.active];
    for (std::int64_t row = 0; row < box.height; ++row) {
        const std::int64_t y = box.top + row;
        std::uint8_t* out_row = out + row * box.width;
        if (y < 0 || y >= kScreenHeight) {
            std::memset(out_row, 0, static_cast<std::size_t>(box.width));
            continue;
        }
        for (std::int64_t column = 0; column < box.width; ++column) {
            const std::int64_t x = box.left + column;
            out_row[column] = (x >= 0 && x < kScreenWidth) ? page[y * kScreenWidth + x] : 0;
        }
    }
}

void GraphicsDevice::put_image(int left, int top, const void* image, PutMode mode) {
    ++revision_;
    if (image == nullptr) {
        return;
    }
    const auto* in = static_cast<const std::uint8_t*>(image);
    const std::int64_t width = read_u16(in);
    const std::int64_t height = read_u16(in + 2);
    in += kImageHeaderBytes;
    if (width == 0 || height == 0) {
        return;
    }
    const Span columns = clipped(left, std::int64_t{left} + width - 1, kScreenWidth);
    const Span rows = clipped(top, std::int64_t{top} + height - 1, kScreenHeight);
    Page& page = pages_[state_.active];
    for (std::int64_t y = rows.low; y <= rows.high; ++y) {
        const std::uint8_t* source = in + (y - top) * width;
        std::uint8_t* target = page.data() + y * kScreenWidth;
        for (std::int64_t x = columns.low; x <= columns.high; ++x) {
            const std::uint8_t value = source[x - left] & 0x0F;
            std::uint8_t& pixel = target[x];
            switch (mode) {
                case PutMode::Copy:
                    pixel = value;
                    break;
                case PutMode::Xor:
                    pixel = static_cast<std::uint8_t>(pixel ^ value);
                    break;
                case PutMode::Or:
                    pixel = static_cast<std::uint8_t>(pixel | value);
                    break;
                case PutMode::And:
                    pixel = static_cast<std::uint8_t>(pixel & value);
                    break;
                case PutMode::Not:
                    pixel = static_cast<std::uint8_t>(~value & 0x0F);
                    break;
            }
        }
    }
}

}  // namespace pc98
