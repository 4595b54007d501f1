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

// `rgb` holds 640 x 400 pixels as 0x00RRGGBB.
void compose_frame(const Machine& machine, CursorPhase cursor, std::span<std::uint32_t> rgb);

// Scales a composed frame by a whole number into `out` (640*scale x 400*scale).
void scale_frame(std::span<const std::uint32_t> frame, int scale, std::span<std::uint32_t> out);

}  // namespace pc98
