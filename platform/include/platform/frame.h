// Composes the frame a host shows: the visible page through the palette, the text plane over
// it (only glyph pixels; reverse cells filled), the blinking text cursor and the mouse pointer
// on top. Nothing here writes into a page.
#pragma once

#include <cstdint>
#include <span>

#include "platform/graphics.h"

namespace pc98 {

class Machine;

inline constexpr int kFrameWidth = 640;
inline constexpr int kFrameHeight = 400;

enum class CursorPhase { Shown, Hidden };

// A pixel of a composed frame is 0x00RRGGBB, a byte a channel. Every native writer and reader of
// frames packs and unpacks it here, so the layout is written once.
struct PixelBytes {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

constexpr std::uint32_t frame_pixel(PixelBytes bytes) {
    return (std::uint32_t{bytes.red} << 16) | (std::uint32_t{bytes.green} << 8) | bytes.blue;
}

constexpr PixelBytes pixel_bytes(std::uint32_t pixel) {
    return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
            static_cast<std::uint8_t>(pixel)};
}

// `rgb` holds 640 x 400 pixels as frame pixels.
void compose_frame(const Machine& machine, CursorPhase cursor, std::span<std::uint32_t> rgb);

// Scales a composed frame by a whole number into `out` (640*scale x 400*scale).
void scale_frame(std::span<const std::uint32_t> frame, int scale, std::span<std::uint32_t> out);

}  // namespace pc98
