// The drawing primitives with arbitrary coordinates, int extremes included: a line, a rectangle,
// a bar or a pixel changes nothing outside its own shape clipped to the screen, and draws its
// ends and corners when they are on it; getimage changes nothing and putimage only its own
// rectangle, which in copy mode receives exactly the pixels that were saved.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "graphics_support.h"

namespace {

using zepha::fuzz::check_changes;
using zepha::fuzz::Snapshot;

// Saved images larger than this are not made; the device's limits are checked elsewhere.
constexpr unsigned kLargestImage = 1u << 22;

enum class Operation { Line, Rectangle, Bar, Pixel, Image, State, Count };

bool on_screen(long long x, long long y) {
    return x >= 0 && x < pc98::kScreenWidth && y >= 0 && y < pc98::kScreenHeight;
}

bool between(long long value, long long a, long long b) {
    return value >= std::min(a, b) && value <= std::max(a, b);
}

int pixel(const pc98::GraphicsDevice& device, int x, int y) {
    return device.page(device.active_page())[static_cast<std::size_t>(y) * pc98::kScreenWidth + x];
}

void check_drawn(const pc98::GraphicsDevice& device, long long x, long long y, int colour,
                 const char* what) {
    if (on_screen(x, y)) {
        const int actual = pixel(device, static_cast<int>(x), static_cast<int>(y));
        ZEPHA_FUZZ_CHECK(actual == colour, "%s left its end (%lld, %lld) colour %d, not %d", what,
                         x, y, actual, colour);
    }
}

}  // namespace

// Input: up to 24 operations, each an operation byte, four int32 coordinates and a parameter
// byte; an image operation has two more int32 for where the image is put back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zepha::fuzz::Reader reader(data, size);
    pc98::GraphicsDevice& device = zepha::fuzz::patterned_device();
    auto before = std::make_unique<Snapshot>();
    for (int step = 0; step < 24 && !reader.empty(); ++step) {
        const auto operation =
            static_cast<Operation>(reader.byte() % static_cast<int>(Operation::Count));
        const long long x1 = reader.int32();
        const long long y1 = reader.int32();
        const long long x2 = reader.int32();
        const long long y2 = reader.int32();
        const int parameter = reader.byte();
        const int a = static_cast<int>(x1), b = static_cast<int>(y1);
        const int c = static_cast<int>(x2), d = static_cast<int>(y2);
        before->take(device);
        const int colour = device.colour();

        switch (operation) {
            case Operation::Line:
                device.line(a, b, c, d);
                check_changes(device, *before, "line", [&](int x, int y, int value) {
                    return value == colour && between(x, x1, x2) && between(y, y1, y2);
                });
                check_drawn(device, x1, y1, colour, "line");
                check_drawn(device, x2, y2, colour, "line");
                break;
            case Operation::Rectangle:
                device.rectangle(a, b, c, d);
                check_changes(device, *before, "rectangle", [&](int x, int y, int value) {
                    const bool side = (x == x1 || x == x2) && between(y, y1, y2);
                    const bool top_or_bottom = (y == y1 || y == y2) && between(x, x1, x2);
                    return value == colour && (side || top_or_bottom);
                });
                check_drawn(device, x1, y1, colour, "rectangle");
                check_drawn(device, x2, y1, colour, "rectangle");
                check_drawn(device, x1, y2, colour, "rectangle");
                check_drawn(device, x2, y2, colour, "rectangle");
                break;
            case Operation::Bar: {
                device.bar(a, b, c, d);
                const int fill = device.fill_colour();
                const int pattern = device.fill_pattern();
                check_changes(device, *before, "bar", [&](int x, int y, int value) {
                    return between(x, x1, x2) && between(y, y1, y2) &&
                           (value == fill || value == 0);
                });
                // Every pixel of the clipped bar takes the fill style: solid is the fill colour
                // throughout, pattern 9 reads 11001100 on even rows and 00110011 on odd ones.
                const long long left = std::max(std::min(x1, x2), 0LL);
                const long long right = std::min(std::max(x1, x2), pc98::kScreenWidth - 1LL);
                const long long top = std::max(std::min(y1, y2), 0LL);
                const long long bottom = std::min(std::max(y1, y2), pc98::kScreenHeight - 1LL);
                for (long long y = top; y <= bottom && (pattern == 1 || pattern == 9); ++y) {
                    for (long long x = left; x <= right; ++x) {
                        const int row_bits = y % 8 % 2 == 0 ? 0xCC : 0x33;
                        const bool set = pattern == 1 || ((row_bits >> (7 - x % 8)) & 1) != 0;
                        const int expected = set ? fill : 0;
                        const int actual = pixel(device, static_cast<int>(x), static_cast<int>(y));
                        ZEPHA_FUZZ_CHECK(actual == expected,
                                         "bar with pattern %d: pixel (%lld, %lld) is colour %d, "
                                         "expected %d",
                                         pattern, x, y, actual, expected);
                    }
                }
                break;
            }
            case Operation::Pixel:
                device.put_pixel(a, b, parameter);
                check_changes(device, *before, "putpixel",
                              [&](int x, int y, int) { return x == x1 && y == y1; });
                if (parameter < pc98::kColourCount) {
                    check_drawn(device, x1, y1, parameter, "putpixel");
                }
                break;
            case Operation::Image: {
                const long long put_x = reader.int32();
                const long long put_y = reader.int32();
                const unsigned bytes = device.image_size(a, b, c, d);
                if (bytes == 0 || bytes > kLargestImage) {
                    break;
                }
                // Exactly the size asked for, so that a write past it is caught.
                std::vector<std::uint8_t> image(bytes);
                device.get_image(a, b, c, d, image.data());
                check_changes(device, *before, "getimage", [](int, int, int) { return false; });
                const auto mode = static_cast<pc98::PutMode>(parameter % 5);
                device.put_image(static_cast<int>(put_x), static_cast<int>(put_y), image.data(),
                                 mode);
                const long long width = std::max(x1, x2) - std::min(x1, x2) + 1;
                const long long height = std::max(y1, y2) - std::min(y1, y2) + 1;
                const int active = device.active_page();
                check_changes(device, *before, "putimage", [&](int x, int y, int value) {
                    if (x < put_x || x >= put_x + width || y < put_y || y >= put_y + height) {
                        return false;
                    }
                    if (mode != pc98::PutMode::Copy) {
                        return value < pc98::kColourCount;
                    }
                    // In copy mode a pixel whose source was on the screen gets exactly it.
                    const long long source_x = std::min(x1, x2) + (x - put_x);
                    const long long source_y = std::min(y1, y2) + (y - put_y);
                    if (!on_screen(source_x, source_y)) {
                        return true;
                    }
                    return value == before->pages[active][static_cast<std::size_t>(source_y) *
                                                              pc98::kScreenWidth +
                                                          static_cast<std::size_t>(source_x)];
                });
                if (mode != pc98::PutMode::Copy) {
                    break;
                }
                // Copy mode also leaves no pixel of the rectangle as it was, where it differs.
                for (long long y = std::max(put_y, 0LL);
                     y < std::min(put_y + height, static_cast<long long>(pc98::kScreenHeight));
                     ++y) {
                    for (long long x = std::max(put_x, 0LL);
                         x < std::min(put_x + width, static_cast<long long>(pc98::kScreenWidth));
                         ++x) {
                        const long long source_x = std::min(x1, x2) + (x - put_x);
                        const long long source_y = std::min(y1, y2) + (y - put_y);
                        if (!on_screen(source_x, source_y)) {
                            continue;
                        }
                        const int expected =
                            before->pages[active]
                                         [static_cast<std::size_t>(source_y) * pc98::kScreenWidth +
                                          static_cast<std::size_t>(source_x)];
                        const int actual = pixel(device, static_cast<int>(x), static_cast<int>(y));
                        ZEPHA_FUZZ_CHECK(actual == expected,
                                         "putimage: pixel (%lld, %lld) is colour %d, saved %d", x,
                                         y, actual, expected);
                    }
                }
                break;
            }
            case Operation::State:
                // The device's own state: a colour, a fill style, a page (any int it is given).
                device.set_colour(a);
                device.set_fill_style(b, c);
                device.set_active_page(d);
                check_changes(device, *before, "a state change",
                              [](int, int, int) { return false; });
                break;
            case Operation::Count:
                break;
        }
    }
    return 0;
}
