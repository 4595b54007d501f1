// PNG files of what the machine shows: a graphics page as an indexed image whose pixel values
// are the colour numbers, a composed frame as RGB, and reading either back for comparisons.
// Failures come back as one line, "PATH: reason"; no input crashes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace zepha::hosts {

// An indexed image as read back: one byte per pixel (the palette index), rows top to bottom,
// and the palette as frame pixels (0x00RRGGBB, platform/frame.h).
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint32_t> palette;
};

// An RGB image as read back: frame pixels (0x00RRGGBB), rows top to bottom.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Each returns the empty string on success.

// 640 x 400, 8-bit palette type: pixel value = colour number, the 16 palette entries with
// each 0-15 level scaled by 17.
[[nodiscard]] std::string write_page_png(const std::string& path, const pc98::Page& page,
                                         const pc98::Palette& palette);
[[nodiscard]] std::string write_page_png(const std::string& path,
                                         const pc98::GraphicsDevice& device, int page);

// `rgb` holds width x height frame pixels (0x00RRGGBB), rows top to bottom.
[[nodiscard]] std::string write_rgb_png(const std::string& path, std::span<const std::uint32_t> rgb,
                                        int width, int height);

// Reads a palette-type PNG of any bit depth into one index per pixel. Other colour types are
// refused, so a comparison never silently reads colours as numbers.
[[nodiscard]] std::string read_indexed_png(const std::string& path, IndexedImage& image);

// Reads an RGB PNG of 8 bits a channel, as write_rgb_png writes, into frame pixels; other types
// are refused. A refused file leaves no image.
[[nodiscard]] std::string read_rgb_png(const std::string& path, RgbImage& image);

}  // namespace zepha::hosts
