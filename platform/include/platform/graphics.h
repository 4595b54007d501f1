// The graphics device: two pages of 640 x 400 colour numbers (0-15), a 16-entry palette of
// 4-bit red, green and blue levels, and the drawing state the program shares through it.
// Nothing is ever written outside a page, whatever the coordinates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace pc98 {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 400;
inline constexpr int kPageCount = 2;
inline constexpr int kColourCount = 16;

struct Rgb4 {
    std::uint8_t red, green, blue;  // 0-15 each
    bool operator==(const Rgb4&) const = default;
};

enum class PutMode { Copy = 0, Xor = 1, Or = 2, And = 3, Not = 4 };

using Page = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;
using Palette = std::array<Rgb4, kColourCount>;

// A level 0-15 as a byte 0-255 of a picture (0 to 0, 15 to 255, evenly): the one scale from the
// device's levels to the colours a frame, a PNG or the page shows.
constexpr std::uint8_t level_to_byte(int level) {
    return static_cast<std::uint8_t>(level * 17);
}

// A text the device drew, as the program gave it (Shift-JIS bytes), and the page it went on.
struct DrawnText {
    int page = 0;
    std::string sjis;
    bool operator==(const DrawnText&) const = default;
};

class GraphicsDevice {
public:
    // At most this many texts wait to be taken, and as many with each hidden page; past that
    // the oldest go.
    static constexpr std::size_t kMostTextsWaiting = 64;

    GraphicsDevice();

    // Resets pages, palette and state to what the device has right after opening.
    void open();
    bool is_open() const { return open_; }

    void set_active_page(int page);
    void set_visual_page(int page);
    int active_page() const { return state_.active; }
    int visual_page() const { return state_.visual; }

    void clear_device();
    void set_colour(int colour);
    int colour() const { return state_.colour; }
    void set_fill_style(int pattern, int colour);
    int fill_pattern() const { return state_.fill_pattern; }
    int fill_colour() const { return state_.fill_colour; }
    void set_rgb_palette(int colour, int red, int green, int blue);
    void set_text_justify(int horizontal, int vertical);
    int text_horizontal() const { return state_.justify_h; }
    int text_vertical() const { return state_.justify_v; }

    void line(int x1, int y1, int x2, int y2);
    void rectangle(int left, int top, int right, int bottom);
    void bar(int left, int top, int right, int bottom);
    void put_pixel(int x, int y, int colour);
    int get_pixel(int x, int y) const;  // active page; 0 off the screen
    // Shift-JIS text at (x, y) under the current justification, in the current colour.
    void out_text(int x, int y, const char* sjis);

    // Saved images: a small header (width, height) and one byte per pixel.
    unsigned image_size(int left, int top, int right, int bottom) const;
    void get_image(int left, int top, int right, int bottom, void* image) const;
    void put_image(int left, int top, const void* image, PutMode mode);

    const Page& page(int index) const { return pages_[index]; }
    // Replaces a page's pixels whole, as when a saved screen comes back (a tool or a test that
    // starts from a painted screen). Out-of-range pages are ignored.
    void load_page(int index, const Page& pixels);
    const Palette& palette() const { return palette_; }

    // The texts that came into view since they were last taken, in the order they appeared: a
    // text drawn on the page on view at once; one drawn on the hidden page when that page is
    // next shown, unless the page was cleared before. Each text comes once; a text that no
    // pixel of could land on the screen, or an empty one, never comes.
    bool has_shown_texts() const { return !shown_texts_.empty(); }
    std::vector<DrawnText> take_shown_texts();

    // Bumped by every call that can change what is shown.
    std::uint64_t revision() const { return revision_; }

private:
    void plot(int x, int y, int colour);
    void draw_text_cell(int x, int y, const std::uint8_t* glyph, int width_px);

    // The drawing state as the device has it right after opening (and before).
    struct DrawingState {
        int active = 0;
        int visual = 0;
        int colour = 15;
        int fill_pattern = 1;
        int fill_colour = 15;
        int justify_h = 0;
        int justify_v = 2;
    };

    std::array<Page, kPageCount> pages_{};
    Palette palette_{};
    bool open_ = false;
    DrawingState state_{};
    std::uint64_t revision_ = 0;
    std::deque<DrawnText> shown_texts_;
    std::array<std::deque<DrawnText>, kPageCount> hidden_texts_;
};

}  // namespace pc98
