// A fresh emulated machine for each test, and pixel checks that name the pixel that differs and
// its expected and actual colour numbers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <sstream>
#include <vector>

#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace test_support {

// A pixel and the colour number it must hold.
struct PixelFact {
    int x;
    int y;
    int colour;
};

// A rectangle of pixels, both corners included.
struct Area {
    int left;
    int top;
    int right;
    int bottom;
};

inline constexpr Area kWholeScreen{0, 0, pc98::kScreenWidth - 1, pc98::kScreenHeight - 1};

// Every pixel of a page set to one colour number.
inline void fill_page(pc98::GraphicsDevice& device, int page, std::uint8_t colour) {
    pc98::Page pixels;
    pixels.fill(colour);
    device.load_page(page, pixels);
}

// A screen's colour numbers, row by row: a page, or a page read back from an indexed PNG.
using ColourNumbers = std::span<const std::uint8_t>;

inline int pixel(ColourNumbers page, int x, int y) {
    return page[static_cast<std::size_t>(y) * pc98::kScreenWidth + static_cast<std::size_t>(x)];
}

inline ::testing::AssertionResult has_pixels(const pc98::Page& page,
                                             std::initializer_list<PixelFact> facts) {
    std::ostringstream out;
    int wrong = 0;
    for (const PixelFact& fact : facts) {
        const int actual = pixel(page, fact.x, fact.y);
        if (actual != fact.colour) {
            out << "\n  (" << fact.x << ", " << fact.y << "): expected colour " << fact.colour
                << ", actual " << actual;
            ++wrong;
        }
    }
    if (wrong == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << wrong << " pixel(s) differ:" << out.str();
}

// Every pixel of `area` equal; otherwise names the first one that differs (row by row) and how
// many do. The one comparison of screens for every test.
inline ::testing::AssertionResult same_pixels(ColourNumbers expected, ColourNumbers actual,
                                              Area area = kWholeScreen) {
    const std::size_t screen = std::size_t{pc98::kScreenWidth} * pc98::kScreenHeight;
    if (expected.size() != screen || actual.size() != screen) {
        return ::testing::AssertionFailure() << "not whole screens: " << expected.size() << " and "
                                             << actual.size() << " pixels, not " << screen;
    }
    int differing = 0;
    int first_x = 0;
    int first_y = 0;
    for (int y = area.top; y <= area.bottom; ++y) {
        for (int x = area.left; x <= area.right; ++x) {
            if (pixel(expected, x, y) != pixel(actual, x, y)) {
                if (differing == 0) {
                    first_x = x;
                    first_y = y;
                }
                ++differing;
            }
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << differing << " pixel(s) differ in (" << area.left << ", " << area.top << ")-("
           << area.right << ", " << area.bottom << "); first at (" << first_x << ", " << first_y
           << "): expected colour " << pixel(expected, first_x, first_y) << ", actual "
           << pixel(actual, first_x, first_y);
}

// Every pixel of `area` in one colour.
inline ::testing::AssertionResult all_pixels(const pc98::Page& page, Area area, int colour) {
    for (int y = area.top; y <= area.bottom; ++y) {
        for (int x = area.left; x <= area.right; ++x) {
            if (pixel(page, x, y) != colour) {
                return ::testing::AssertionFailure()
                       << "(" << x << ", " << y << "): expected colour " << colour << ", actual "
                       << pixel(page, x, y);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A device of its own, open, on which a test draws what a region should look like (a text on
// its background, say) without touching the machine under test.
inline std::unique_ptr<pc98::GraphicsDevice> scratch_device(int background) {
    auto device = std::make_unique<pc98::GraphicsDevice>();
    device->open();
    device->set_fill_style(1, background);
    device->bar(0, 0, pc98::kScreenWidth - 1, pc98::kScreenHeight - 1);
    return device;
}

// Every pixel equal except inside the listed areas, where the routine under test may draw.
inline ::testing::AssertionResult same_pixels_except(const pc98::Page& expected,
                                                     const pc98::Page& actual,
                                                     const std::vector<Area>& drawn) {
    for (int y = 0; y < pc98::kScreenHeight; ++y) {
        for (int x = 0; x < pc98::kScreenWidth; ++x) {
            bool allowed = false;
            for (const Area& area : drawn) {
                allowed = allowed ||
                          (area.left <= x && x <= area.right && area.top <= y && y <= area.bottom);
            }
            if (!allowed && pixel(expected, x, y) != pixel(actual, x, y)) {
                return ::testing::AssertionFailure()
                       << "(" << x << ", " << y << ") changed: expected colour "
                       << pixel(expected, x, y) << ", actual " << pixel(actual, x, y);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The cells of a text written at (x, y) under left/top justification look as the device draws
// that text alone in `colour` on `background`: 8 pixels a byte, 16 rows.
inline ::testing::AssertionResult has_text(const pc98::Page& page, int x, int y, const char* text,
                                           int colour, int background) {
    auto expected = scratch_device(background);
    expected->set_colour(colour);
    expected->out_text(x, y, text);
    const int width = 8 * static_cast<int>(std::strlen(text));
    ::testing::AssertionResult same =
        same_pixels(expected->page(0), page, Area{x, y, x + width - 1, y + 15});
    if (!same) {
        return same << " (text \"" << text << "\" at " << x << ", " << y << ")";
    }
    return same;
}

// A machine made current for the length of a test, with no host behind it: keys a test wants
// read must be pressed into the keyboard before the program waits for them.
class MachineTest : public ::testing::Test {
protected:
    explicit MachineTest(pc98::MachineOptions options = {}) : machine_(host_, options) {
        machine_.make_current();
    }

    pc98::Machine& machine() { return machine_; }
    pc98::GraphicsDevice& graphics() { return machine_.graphics(); }
    const pc98::Page& page(int index) const { return machine_.graphics().page(index); }

    pc98::NullHost host_;
    pc98::Machine machine_;
};

}  // namespace test_support
