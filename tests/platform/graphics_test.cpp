// Pixel facts for every drawing primitive of the graphics device, on small areas of a page
// whose every other pixel must stay untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "machine_fixture.h"
#include "platform/graphics.h"

namespace {

using test_support::fill_page;
using test_support::pixel;
using test_support::same_pixels;

using pc98::GraphicsDevice;
using pc98::kScreenHeight;
using pc98::kScreenWidth;
using pc98::Page;
using pc98::PutMode;
using pc98::Rgb4;

using Point = std::pair<int, int>;

// Writes straight into the page array without a bounds check, so expected pictures must be given
// in on-screen coordinates. It goes around the device on purpose of comparison: the expected page
// does not depend on the drawing code under test.
void set(Page& page, int x, int y, int colour) {
    page[y * kScreenWidth + x] = static_cast<std::uint8_t>(colour);
}

// A page of colour 0 with the given pixels in `colour`.
Page page_with(const std::vector<Point>& points, int colour) {
    // Value initialisation zeroes the page, which is colour 0. A point listed twice does no harm,
    // since it is written with the same colour both times.
    Page page{};
    for (auto [x, y] : points) {
        set(page, x, y, colour);
    }
    return page;
}

// A page of `background` with a picture whose top-left is (left, top): '.' keeps the
// background, a hexadecimal digit is that colour.
Page page_with_picture(int left, int top, const std::vector<std::string>& rows, int background) {
    Page page{};
    page.fill(static_cast<std::uint8_t>(background));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        for (int column = 0; column < static_cast<int>(rows[row].size()); ++column) {
            const char c = rows[row][column];
            // A '0' is not the same as a '.': it writes colour 0 over the background. Tests on a
            // page filled with colour 5 rely on this to show that a bar really wrote colour 0.
            if (c != '.') {
                set(page, left + column, top + row, std::stoi(std::string(1, c), nullptr, 16));
            }
        }
    }
    return page;
}

// Both ends are included, so span_x(1, 5, 2) gives five points. If x1 is greater than x2 the list
// is empty.
std::vector<Point> span_x(int x1, int x2, int y) {
    std::vector<Point> points;
    for (int x = x1; x <= x2; ++x) {
        points.push_back({x, y});
    }
    return points;
}

// The vertical counterpart, again with both ends included: span_y(3, 395, 399) gives the five
// lowest pixels of column 3.
std::vector<Point> span_y(int x, int y1, int y2) {
    std::vector<Point> points;
    for (int y = y1; y <= y2; ++y) {
        points.push_back({x, y});
    }
    return points;
}

class Device : public ::testing::Test {
protected:
    // Opening before each test gives the known start that many tests use without setting it:
    // drawing colour 15, page 0 active and both pages blank.
    void SetUp() override { device.open(); }
    // Returns a reference to the live page, not a snapshot. A test that wants to compare before
    // and after must copy it into a Page first.
    const Page& active() const { return device.page(device.active_page()); }
    GraphicsDevice device;
};

TEST_F(Device, StateAfterOpen) {
    // Each setting is moved away from its default and a pixel is drawn on page 1, so the second
    // open() has something to undo. Without this, an open() that reset nothing could still pass.
    device.set_colour(3);
    device.set_fill_style(9, 4);
    device.set_text_justify(1, 1);
    device.set_active_page(1);
    device.set_visual_page(1);
    device.put_pixel(5, 5, 9);
    device.set_rgb_palette(7, 1, 2, 3);
    device.open();

    EXPECT_TRUE(device.is_open());
    EXPECT_EQ(device.palette()[0], (Rgb4{0, 0, 0}));
    EXPECT_EQ(device.palette()[4], (Rgb4{12, 0, 0}));
    EXPECT_EQ(device.palette()[7], (Rgb4{11, 11, 11}));
    EXPECT_EQ(device.palette()[15], (Rgb4{15, 15, 15}));
    EXPECT_EQ(device.colour(), 15);
    EXPECT_EQ(device.fill_pattern(), 1);
    EXPECT_EQ(device.fill_colour(), 15);
    EXPECT_EQ(device.text_horizontal(), 0);
    EXPECT_EQ(device.text_vertical(), 2);
    EXPECT_EQ(device.active_page(), 0);
    EXPECT_EQ(device.visual_page(), 0);
    EXPECT_TRUE(same_pixels(Page{}, device.page(0)));
    EXPECT_TRUE(same_pixels(Page{}, device.page(1)));
}

// The pixel list holds only what is visible after clipping, so an empty list means the line must
// leave the page untouched.
struct LineCase {
    const char* name;
    int x1, y1, x2, y2;
    std::vector<Point> pixels;
};

// Lines whose pixels admit only one answer, whatever the line algorithm: horizontal, vertical and
// exact diagonals, both ends included, and the clipped parts of such lines.
std::vector<LineCase> exact_lines() {
    // The cases with int extremes span more than an int can hold, so end-to-start differences need
    // a wider type. The anti-diagonal from (INT_MIN, INT_MAX) keeps x + y = -1, so its two
    // coordinates are never both on the screen. The line entering from the left keeps x + y = 7
    // and therefore first appears at (0, 7).
    return {
        {"single point", 3, 3, 3, 3, {{3, 3}}},
        {"horizontal", 1, 2, 5, 2, span_x(1, 5, 2)},
        {"vertical", 2, 1, 2, 4, span_y(2, 1, 4)},
        {"diagonal down right", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        // The arrowhead sides at (bx, by) = (2, 1): (bx+6, by)-(bx+3, by+3) and
        // (bx+5, by+1)-(bx+4, by+2).
        {"arrowhead long side", 8, 1, 5, 4, {{8, 1}, {7, 2}, {6, 3}, {5, 4}}},
        {"arrowhead short side", 7, 2, 6, 3, {{7, 2}, {6, 3}}},
        {"arrowhead pointing up", 8, 10, 5, 7, {{8, 10}, {7, 9}, {6, 8}, {5, 7}}},
        {"left edge", -5, 3, 5, 3, span_x(0, 5, 3)},
        {"right edge", 635, 3, 645, 3, span_x(635, 639, 3)},
        {"top edge", 3, -5, 3, 2, span_y(3, 0, 2)},
        {"bottom edge", 3, 395, 3, 405, span_y(3, 395, 399)},
        {"through top left corner", -2, -2, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
        {"through bottom right corner", 637, 397, 642, 402, {{637, 397}, {638, 398}, {639, 399}}},
        {"diagonal entering from the left", -3, 10, 2, 5, {{0, 7}, {1, 6}, {2, 5}}},
        {"wholly left", -10, -10, -1, -100, {}},
        {"wholly right", 640, 0, 700, 399, {}},
        {"wholly below", 0, 400, 639, 400, {}},
        {"int extremes row", INT_MIN, 5, INT_MAX, 5, span_x(0, 639, 5)},
        {"int extremes column", 5, INT_MIN, 5, INT_MAX, span_y(5, 0, 399)},
        {"int extremes diagonal", INT_MIN, INT_MIN, INT_MAX, INT_MAX,
         [] {
             std::vector<Point> points;
             // On this diagonal x equals y, and the screen is 400 rows high but 640 columns wide,
             // so the visible part ends at (399, 399).
             for (int i = 0; i < 400; ++i) {
                 points.push_back({i, i});
             }
             return points;
         }()},
        {"int extremes anti-diagonal misses the screen", INT_MIN, INT_MAX, INT_MAX, INT_MIN, {}},
        // Rises one pixel over INT_MAX columns: no visible pixel leaves row 0.
        {"very shallow", 0, 0, INT_MAX, 1, span_x(0, 639, 0)},
        {"int extremes both off", INT_MIN, INT_MIN, INT_MIN, INT_MAX, {}},
    };
}

TEST_F(Device, LinesCoverExactlyTheirPixelsInEitherDirection) {
    for (const LineCase& c : exact_lines()) {
        // Swapping the ends must not change the pixels, so each case is drawn both ways against
        // the same expected list.
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reversed ? " (reversed)" : ""));
            device.clear_device();
            device.set_colour(4);
            if (reversed) {
                device.line(c.x2, c.y2, c.x1, c.y1);
            } else {
                device.line(c.x1, c.y1, c.x2, c.y2);
            }
            // The whole page is compared, so a stray pixel anywhere fails just as a missing one
            // does.
            EXPECT_TRUE(same_pixels(page_with(c.pixels, 4), active()));
        }
    }
}

// For any slope: one pixel per step along the longer axis, both ends drawn, each pixel
// touching the previous one, and the same pixels whichever end comes first.
TEST_F(Device, SlopedLinesAreSolidOnePixelAndSymmetric) {
    // The list mixes flat and steep slopes in both directions. The last two cross the left and
    // right edges, so clipping must not bend the part that stays visible.
    const int cases[][4] = {{0, 0, 7, 2},  {10, 10, 3, 12},     {5, 5, 6, 15}, {20, 3, 17, 30},
                            {0, 0, 4, 1},  {100, 50, 90, 47},   {1, 1, 2, 2},  {30, 30, 31, 32},
                            {-7, 2, 9, 5}, {635, 390, 645, 395}};
    for (const auto& c : cases) {
        SCOPED_TRACE("line (" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ")-(" +
                     std::to_string(c[2]) + ", " + std::to_string(c[3]) + ")");
        device.clear_device();
        device.line(c[0], c[1], c[2], c[3]);
        // This has to be a copy: active() refers to the page itself, which is cleared and redrawn
        // just below.
        const Page forward = active();
        device.clear_device();
        device.line(c[2], c[3], c[0], c[1]);
        EXPECT_TRUE(same_pixels(forward, active()));

        // The longer axis is the one with exactly one pixel per step. For (0, 0)-(7, 2) it is x,
        // walked from 0 to 7; for (5, 5)-(6, 15) it is y, from 5 to 15. Equal lengths count as x.
        const bool x_major = std::abs(c[2] - c[0]) >= std::abs(c[3] - c[1]);
        const int from = x_major ? std::min(c[0], c[2]) : std::min(c[1], c[3]);
        const int to = x_major ? std::max(c[0], c[2]) : std::max(c[1], c[3]);
        const int major_limit = x_major ? kScreenWidth : kScreenHeight;
        const int minor_limit = x_major ? kScreenHeight : kScreenWidth;
        int previous_minor = INT_MIN;
        // The walk is cut to the screen, so the line from x = -7 to 9 is examined from 0 to 9
        // only.
        for (int major = std::max(from, 0); major <= std::min(to, major_limit - 1); ++major) {
            std::vector<int> minors;
            // The full width or height is searched at each step rather than the neighbourhood of
            // the line, so a second pixel far away is found too.
            for (int minor = 0; minor < minor_limit; ++minor) {
                if (x_major ? pixel(forward, major, minor) : pixel(forward, minor, major)) {
                    minors.push_back(minor);
                }
            }
            ASSERT_EQ(minors.size(), 1u) << "at major coordinate " << major;
            // INT_MIN marks the first step, which has no predecessor. The test also keeps the
            // subtraction from overflowing on that value.
            if (previous_minor != INT_MIN) {
                EXPECT_LE(std::abs(minors[0] - previous_minor), 1) << "gap at " << major;
            }
            previous_minor = minors[0];
        }
        for (int end = 0; end < 2; ++end) {
            // End 0 reads c[0] and c[1], end 1 reads c[2] and c[3].
            const int x = c[2 * end], y = c[2 * end + 1];
            // An end outside the screen has no pixel to look for, such as (-7, 2) or (645, 395).
            if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
                // No colour was set in this test, so the lines carry the opening colour, 15.
                EXPECT_EQ(pixel(forward, x, y), 15) << "end (" << x << ", " << y << ") missing";
            }
        }
    }
}

TEST_F(Device, RectangleIsFourLinesThroughItsCorners) {
    const Page expected = page_with_picture(1, 1,
                                            {
                                                "CCCC",
                                                "C..C",
                                                "CCCC",
                                            },
                                            0);
    // The same two opposite corners in all four ways of naming them, so the device has to sort x
    // and y independently.
    const int corners[][4] = {{1, 1, 4, 3}, {4, 3, 1, 1}, {4, 1, 1, 3}, {1, 3, 4, 1}};
    device.set_colour(12);
    for (const auto& c : corners) {
        SCOPED_TRACE("corners given as " + std::to_string(c[0]) + "," + std::to_string(c[1]));
        device.clear_device();
        device.rectangle(c[0], c[1], c[2], c[3]);
        EXPECT_TRUE(same_pixels(expected, active()));
    }

    // Left and right edges on one column draw that column alone.
    device.clear_device();
    // With both sides in column 2 the top and bottom edges shrink to single pixels of that column,
    // leaving rows 1 to 4.
    device.rectangle(2, 1, 2, 4);
    EXPECT_TRUE(same_pixels(page_with(span_y(2, 1, 4), 12), active()));
}

TEST_F(Device, RectanglesAtTheScreenEdgeAndBeyond) {
    device.rectangle(0, 0, 639, 399);
    // The four corner pixels appear in two spans each, which is harmless because the expected page
    // simply writes them twice.
    std::vector<Point> border = span_x(0, 639, 0);
    for (auto points : {span_x(0, 639, 399), span_y(0, 0, 399), span_y(639, 0, 399)}) {
        border.insert(border.end(), points.begin(), points.end());
    }
    EXPECT_TRUE(same_pixels(page_with(border, 15), active()));

    device.clear_device();
    // All four edges lie one pixel outside the screen, so nothing may appear. Clamping the corners
    // to the screen instead of clipping each edge would wrongly draw the border.
    device.rectangle(-1, -1, 640, 400);
    device.rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_TRUE(same_pixels(Page{}, active()));
}

TEST_F(Device, BarFillsBetweenCornersInEitherOrderWithoutOutline) {
    const Page expected = page_with_picture(2, 1,
                                            {
                                                "444",
                                                "444",
                                            },
                                            0);
    const int corners[][4] = {{2, 1, 4, 2}, {4, 2, 2, 1}, {4, 1, 2, 2}, {2, 2, 4, 1}};
    // The drawing colour differs from the fill colour on purpose of the check: an outline, if the
    // bar drew one, would show up in colour 9.
    device.set_colour(9);
    device.set_fill_style(1, 4);
    for (const auto& c : corners) {
        SCOPED_TRACE("corners given as " + std::to_string(c[0]) + "," + std::to_string(c[1]));
        device.clear_device();
        device.bar(c[0], c[1], c[2], c[3]);
        EXPECT_TRUE(same_pixels(expected, active()));
    }
}

TEST_F(Device, BarReplacesWhatWasThere) {
    fill_page(device, 0, 5);
    device.set_fill_style(0, 15);  // empty: background colour
    // The page starts as colour 5, so leaving a pixel alone would be visible. The empty pattern
    // clears columns 1 and 2, and a solid fill in colour 0 clears column 3, which together give
    // "000".
    device.bar(1, 1, 2, 1);
    device.set_fill_style(1, 0);
    device.bar(3, 1, 3, 1);
    EXPECT_TRUE(same_pixels(page_with_picture(1, 1, {"000"}, 5), active()));
}

TEST_F(Device, BarClipsAtEveryEdgeAndAtIntExtremes) {
    device.set_fill_style(1, 6);
    // Only columns 0 and 1 of row 0 are left of this bar, and only a 2 x 2 block in the far corner
    // of the next one.
    device.bar(-3, -3, 1, 0);
    device.bar(638, 398, 700, 500);
    EXPECT_TRUE(same_pixels(
        page_with({{0, 0}, {1, 0}, {638, 398}, {639, 398}, {638, 399}, {639, 399}}, 6), active()));

    // The width of this bar does not fit in an int, so it must be clipped before any size is
    // worked out from the corners.
    device.bar(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    Page full{};
    full.fill(6);
    EXPECT_TRUE(same_pixels(full, active()));

    device.clear_device();
    device.bar(INT_MIN, 0, -1, 399);
    device.bar(640, 0, INT_MAX, 399);
    // The y values come in reverse and cover rows 400 and below, one row past the last visible
    // one. The two bars before it stop just outside the left and right edges in the same way.
    device.bar(0, INT_MAX, 639, 400);
    EXPECT_TRUE(same_pixels(Page{}, active()));
}

TEST_F(Device, InterleavePatternOverTheWholeScreen) {
    device.set_fill_style(9, 7);
    device.bar(0, 0, 639, 399);
    // A few hand-picked pixels come first, so the whole-page check that follows does not rest on
    // its formula alone.
    const std::pair<Point, int> facts[] = {{{0, 0}, 7}, {{1, 0}, 7}, {{2, 1}, 7},
                                           {{2, 0}, 0}, {{3, 0}, 0}, {{0, 1}, 0}};
    for (auto [point, colour] : facts) {
        EXPECT_EQ(pixel(active(), point.first, point.second), colour)
            << "pixel (" << point.first << ", " << point.second << ")";
    }
    Page expected{};
    // Columns go in pairs and each row shifts the pairs by one step. Pixel (2, 1) gives 1 + 1 = 2,
    // even, so colour 7; pixel (2, 0) gives 1 + 0 = 1, odd, so colour 0.
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            set(expected, x, y, ((x / 2) + y) % 2 == 0 ? 7 : 0);
        }
    }
    EXPECT_TRUE(same_pixels(expected, active()));
}

TEST_F(Device, InterleaveTileIsAnchoredAtTheScreenNotTheBar) {
    fill_page(device, 0, 5);
    device.set_fill_style(9, 7);
    // The bar starts at an odd column, in the middle of a pair. Pixel (3, 5) gives 1 + 5 = 6,
    // even, so colour 7, and (4, 5) gives 2 + 5 = 7, odd, so colour 0. A tile starting at the
    // bar's own corner would begin with a pair of equal pixels instead.
    device.bar(3, 5, 10, 7);
    // Rows 5 and 7 are odd (00110011 from column 0), row 6 even (11001100).
    const Page expected = page_with_picture(3, 5,
                                            {
                                                "70077007",
                                                "07700770",
                                                "70077007",
                                            },
                                            5);
    EXPECT_TRUE(same_pixels(expected, active()));
}

TEST_F(Device, PixelsOnAndOffTheScreen) {
    device.put_pixel(0, 0, 4);
    device.put_pixel(639, 399, 12);
    for (auto [x, y] : std::vector<Point>{
             {-1, 0}, {0, -1}, {640, 0}, {0, 400}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}}) {
        // Off the screen, a write is dropped and a read gives 0. Without a check on x, (640, 0)
        // would land on (0, 1), the start of the next row, which the page comparison below would
        // reveal.
        device.put_pixel(x, y, 9);
        EXPECT_EQ(device.get_pixel(x, y), 0) << "(" << x << ", " << y << ")";
    }
    EXPECT_EQ(device.get_pixel(0, 0), 4);
    EXPECT_EQ(device.get_pixel(639, 399), 12);
    // page_with() takes one colour only, so the second pixel is first checked by itself and then
    // blanked in a copy; the device's page stays as it was.
    EXPECT_TRUE(same_pixels(page_with({{0, 0}}, 4), [&] {
        Page p = active();
        set(p, 639, 399, 0);
        return p;
    }()));
}

TEST_F(Device, PagesKeepTheirOwnContent) {
    device.set_active_page(1);
    device.set_colour(4);
    device.line(0, 0, 3, 0);
    device.set_active_page(0);
    device.put_pixel(5, 5, 7);
    EXPECT_TRUE(same_pixels(page_with(span_x(0, 3, 0), 4), device.page(1)));
    EXPECT_TRUE(same_pixels(page_with({{5, 5}}, 7), device.page(0)));
    // Drawing on page 1 made it active but must not have made it visible, since the two selections
    // are independent.
    EXPECT_EQ(device.visual_page(), 0);

    device.set_visual_page(1);
    EXPECT_EQ(device.visual_page(), 1);
    EXPECT_EQ(device.active_page(), 0);

    // A page number other than 0 or 1 is ignored and the earlier selection stays. The visible page
    // is 1 at this point, so falling back to page 0 would be noticed.
    for (int bad : {-1, 2, INT_MAX}) {
        device.set_active_page(bad);
        device.set_visual_page(bad);
        EXPECT_EQ(device.active_page(), 0);
        EXPECT_EQ(device.visual_page(), 1);
    }
}

TEST_F(Device, ClearDeviceClearsTheActivePageOnly) {
    device.set_fill_style(1, 7);
    device.bar(0, 0, 639, 399);
    device.set_active_page(1);
    // Both pages are full of colour 7 before the clear, so clearing the wrong one, or both, fails
    // one of the two comparisons.
    device.bar(0, 0, 639, 399);
    device.clear_device();
    Page grey{};
    grey.fill(7);
    EXPECT_TRUE(same_pixels(Page{}, device.page(1)));
    EXPECT_TRUE(same_pixels(grey, device.page(0)));
}

TEST_F(Device, PaletteIsSharedByBothPages) {
    device.put_pixel(1, 1, 1);
    device.set_active_page(1);
    device.put_pixel(2, 2, 1);
    // The revision is read after the pixels are drawn, so the increase checked below can come only
    // from the palette calls.
    const auto before = device.revision();
    device.set_rgb_palette(1, 0, 0, 10);
    device.set_rgb_palette(12, 6, 6, 6);
    EXPECT_GT(device.revision(), before);
    EXPECT_EQ(device.palette()[1], (Rgb4{0, 0, 10}));
    EXPECT_EQ(device.palette()[12], (Rgb4{6, 6, 6}));
    // The pages keep colour numbers; what colour 1 looks like is the palette's alone.
    EXPECT_TRUE(same_pixels(page_with({{1, 1}}, 1), device.page(0)));
    EXPECT_TRUE(same_pixels(page_with({{2, 2}}, 1), device.page(1)));
}

class Images : public Device {
protected:
    // Colours that differ from pixel to pixel, so a shifted or mirrored copy shows.
    void paint_pattern(int page) {
        // The painted page stays active afterwards, and the saving and restoring that follow
        // depend on that.
        device.set_active_page(page);
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                // The colour changes by 3 from column to column and by 5 from row to row, modulo
                // 16, so neighbours always differ. The page number shifts the pattern: (1, 2) is
                // colour 13 on page 0 and 14 on page 1.
                device.put_pixel(x, y, (x * 3 + y * 5 + page) % 16);
            }
        }
    }
    // The caller gets the guard bytes along with the image. Comparing two saved images therefore
    // compares the guards as well, which are equal as long as neither save ran over.
    std::vector<std::uint8_t> save(int left, int top, int right, int bottom) {
        const unsigned size = device.image_size(left, top, right, bottom);
        // A guard area after the image catches a write past the size.
        std::vector<std::uint8_t> image(size + 64, 0xAB);
        device.get_image(left, top, right, bottom, image.data());
        for (std::size_t i = size; i < image.size(); ++i) {
            EXPECT_EQ(image[i], 0xAB) << "get_image wrote byte " << i << " past its size";
        }
        return image;
    }
};

TEST_F(Images, RoundTripRestoresThePixelsOnEitherPage) {
    for (int page : {0, 1}) {
        SCOPED_TRACE("page " + std::to_string(page));
        paint_pattern(page);
        const Page original = device.page(page);
        const auto image = save(50, 60, 400, 300);
        // The whole page is painted over first, so the original colours can come back only from
        // the saved image.
        device.set_fill_style(1, 15);
        device.bar(0, 0, 639, 399);
        device.put_image(50, 60, image.data(), PutMode::Copy);
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                // Both corners belong to the image, which makes it 351 pixels wide and 241 high.
                // Everything outside must keep the fill colour, so a put that is one pixel too
                // large fails.
                const bool inside = x >= 50 && x <= 400 && y >= 60 && y <= 300;
                const int expected = inside ? pixel(original, x, y) : 15;
                ASSERT_EQ(pixel(device.page(page), x, y), expected)
                    << "pixel (" << x << ", " << y << ")";
            }
        }
    }
}

TEST_F(Images, CornersInAnyOrderGiveTheSameImage) {
    paint_pattern(0);
    const auto image = save(10, 20, 30, 25);
    // The whole buffers are compared, so whatever is stored besides the pixels must match too, not
    // just the picture.
    EXPECT_EQ(save(30, 25, 10, 20), image);
    EXPECT_EQ(save(30, 20, 10, 25), image);
}

TEST_F(Images, PartlyOffScreenSaveAndRestoreClip) {
    paint_pattern(0);
    const Page original = device.page(0);
    // A 6 x 6 image whose top-left 2 x 2 lies off the screen.
    const auto image = save(-2, -2, 3, 3);
    device.clear_device();
    device.put_image(-2, -2, image.data(), PutMode::Copy);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            // The image starts at -2, so its pixel (2, 2) belongs at (0, 0) and only columns and
            // rows 0 to 3 are visible. The part saved from off the screen must leave no trace.
            const int expected = (x <= 3 && y <= 3) ? pixel(original, x, y) : 0;
            ASSERT_EQ(pixel(device.page(0), x, y), expected) << "pixel (" << x << ", " << y << ")";
        }
    }

    // Put near the bottom right corner: only the 3 x 3 that fits lands, nothing wraps round.
    paint_pattern(0);
    const auto source = save(0, 0, 5, 5);
    device.clear_device();
    device.put_image(637, 397, source.data(), PutMode::Copy);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            // From 637 there are three columns left before 640, and from 397 three rows before
            // 400, so half of the source fits in each direction.
            const bool inside = x >= 637 && y >= 397;
            const int expected = inside ? pixel(original, x - 637, y - 397) : 0;
            ASSERT_EQ(pixel(device.page(0), x, y), expected) << "pixel (" << x << ", " << y << ")";
        }
    }

    // Wholly off the screen and at the int extremes: nothing is drawn, nothing crashes.
    device.clear_device();
    // The source is 6 pixels wide, so at x = -6 it ends in column -1, just off the screen. At
    // INT_MAX, position plus width does not fit in an int.
    for (auto [x, y] : std::vector<Point>{
             {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {640, 0}, {0, 400}, {-6, 0}, {INT_MAX, 0}}) {
        device.put_image(x, y, source.data(), PutMode::Copy);
    }
    EXPECT_TRUE(same_pixels(Page{}, device.page(0)));
    // The corners span just four pixels each way, so the buffer stays small while the coordinates
    // sit at the end of the int range. The guard check inside save() also covers these calls.
    EXPECT_NO_FATAL_FAILURE(save(INT_MAX - 3, INT_MAX - 3, INT_MAX, INT_MAX));
    EXPECT_NO_FATAL_FAILURE(save(INT_MIN, 0, INT_MIN + 3, 2));
}

TEST_F(Images, PutModesCombineWithWhatIsThere) {
    device.put_pixel(0, 0, 0b1100);
    // A 1 x 1 image holding 1100 is enough, because each mode works on the bits of a single pixel.
    const auto image = save(0, 0, 0, 0);
    struct ModeCase {
        PutMode mode;
        int expected;
    };
    // The source is 1100 and the pixel underneath 1010. Xor gives 0110, Or 1110 and And 1000. Not
    // ignores what is underneath and inverts the source within four bits, giving 0011.
    const ModeCase cases[] = {{PutMode::Copy, 0b1100},
                              {PutMode::Xor, 0b0110},
                              {PutMode::Or, 0b1110},
                              {PutMode::And, 0b1000},
                              {PutMode::Not, 0b0011}};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)));
        // The target is set again for each mode, since the previous put has changed it.
        device.put_pixel(5, 5, 0b1010);
        device.put_image(5, 5, image.data(), c.mode);
        EXPECT_EQ(device.get_pixel(5, 5), c.expected);
    }
}

TEST_F(Device, EveryVisibleChangeBumpsTheRevision) {
    // The calls run in this order on one device, each on the state the earlier ones left. The
    // visible page is switched to 1 while page 0 stays active, so the later put_image draws on the
    // hidden page and must still raise the revision.
    std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"line", [&] { device.line(0, 0, 1, 1); }},
        {"rectangle", [&] { device.rectangle(0, 0, 2, 2); }},
        {"bar", [&] { device.bar(0, 0, 2, 2); }},
        {"put_pixel", [&] { device.put_pixel(1, 1, 3); }},
        {"out_text", [&] { device.out_text(0, 0, "A"); }},
        {"clear_device", [&] { device.clear_device(); }},
        {"set_visual_page", [&] { device.set_visual_page(1); }},
        {"set_rgb_palette", [&] { device.set_rgb_palette(3, 1, 1, 1); }},
        {"put_image",
         [&] {
             // The buffer is sized by the device itself for a 2 x 2 area and filled by get_image,
             // so put_image receives a well-formed image.
             std::vector<std::uint8_t> image(device.image_size(0, 0, 1, 1));
             device.get_image(0, 0, 1, 1, image.data());
             device.put_image(3, 3, image.data(), PutMode::Copy);
         }},
        {"open", [&] { device.open(); }},
    };
    for (auto& [name, call] : calls) {
        // Read afresh before each call, so one call's increase cannot hide another that changes
        // nothing. Only growth is required, not a particular step.
        const auto before = device.revision();
        call();
        EXPECT_GT(device.revision(), before) << name;
    }
}

}  // namespace
