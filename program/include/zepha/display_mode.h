// The display mode the form's `ch` chooses, and the one rule by which every part reads it: 1 is
// real-time movement, every other value the X/Y split, whose run is always 550 collisions.
#pragma once

namespace zepha {

enum class DisplayMode { Movement, Split };

constexpr DisplayMode display_mode(int ch) {
    return ch == 1 ? DisplayMode::Movement : DisplayMode::Split;
}

// The collisions of every X/Y split run, whatever `no` was; the form does not ask for them.
inline constexpr double kSplitCollisions = 550.0;

}  // namespace zepha
