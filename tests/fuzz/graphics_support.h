// A graphics device for the drawing fuzz targets: on the heap, so that a write past either end
// of its pages lands in AddressSanitizer's guard memory, with both pages painted in a pattern of
// valid colours so that a stray write of another colour shows, and a comparison that finds any
// pixel that changed where nothing may change.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "platform/generator.h"
#include "platform/graphics.h"

namespace zepha::fuzz {

// The device just opened, its pages then painted; the same device serves every run, so that
// a run costs no page-sized allocation.
inline pc98::GraphicsDevice& patterned_device() {
    static const auto patterns = [] {
        auto pages = std::make_unique<pc98::Page[]>(pc98::kPageCount);
        pc98::Generator generator(1);
        for (int page = 0; page < pc98::kPageCount; ++page) {
            for (std::uint8_t& pixel : pages[page]) {
                pixel = static_cast<std::uint8_t>(generator.next() & 0x0F);
            }
        }
        return pages;
    }();
    static const auto device = std::make_unique<pc98::GraphicsDevice>();
    device->open();
    for (int page = 0; page < pc98::kPageCount; ++page) {
        device->load_page(page, patterns[page]);
    }
    return *device;
}

// Both pages and the palette as they were before an operation.
struct Snapshot {
    pc98::Page pages[pc98::kPageCount];
    pc98::Palette palette;

    void take(const pc98::GraphicsDevice& device) {
        for (int page = 0; page < pc98::kPageCount; ++page) {
            pages[page] = device.page(page);
        }
        palette = device.palette();
    }
};

// The inactive page and the palette are exactly as before; on the active page every pixel
// that changed satisfies `allowed(x, y, colour)`.
template <typename Allowed>
void check_changes(const pc98::GraphicsDevice& device, const Snapshot& before, const char* what,
                   Allowed allowed) {
    const int active = device.active_page();
    ZEPHA_FUZZ_CHECK(device.page(1 - active) == before.pages[1 - active],
                     "%s on page %d changed page %d", what, active, 1 - active);
    ZEPHA_FUZZ_CHECK(device.palette() == before.palette, "%s changed the palette", what);
    const pc98::Page& now = device.page(active);
    const pc98::Page& then = before.pages[active];
    for (int y = 0; y < pc98::kScreenHeight; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * pc98::kScreenWidth;
        if (std::memcmp(now.data() + row, then.data() + row, pc98::kScreenWidth) == 0) {
            continue;
        }
        for (int x = 0; x < pc98::kScreenWidth; ++x) {
            if (now[row + x] != then[row + x]) {
                ZEPHA_FUZZ_CHECK(allowed(x, y, static_cast<int>(now[row + x])),
                                 "%s changed pixel (%d, %d) from colour %d to %d", what, x, y,
                                 then[row + x], now[row + x]);
            }
        }
    }
}

}  // namespace zepha::fuzz
