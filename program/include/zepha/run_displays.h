// The drawing of one collision: the figures on the text plane, the R dot on page 1 and the
// track segment or the two trace segments on page 0. Reads the model's state, changes nothing.
#pragma once

#include <optional>

#include "zepha/collision_model.h"
#include "zepha/display_mode.h"

namespace zepha {

// Where a run draws, for whatever is drawn over its pages: the R page's origin (R = 0 at
// collision 0) and the bounds its dots stay inside (column < kRRightBound, row > kRTopBound),
// one pixel for 2 in collisions and in R; the movement page's origin, one pixel for 2 in x and
// y, and the box its track stays inside.
namespace run_plot {
inline constexpr int kRZeroColumn = 50;
inline constexpr int kRZeroRow = 350;
inline constexpr int kRRightBound = 626;
inline constexpr int kRTopBound = 13;
inline constexpr int kTrackOriginColumn = 319;
inline constexpr int kTrackOriginRow = 220;
inline constexpr int kTrackLeft = 13, kTrackRight = 626, kTrackTop = 54, kTrackBottom = 386;
}  // namespace run_plot

// Truncation toward zero, or nothing when the value is not finite or leaves the int range
// (such a coordinate is not drawn).
std::optional<int> truncate_to_int(double value);

void run_displays(const CollisionState& m, double i, DisplayMode mode);

// The figures alone: collision number `i` and `r` echoed on the text plane, as the run does.
void data_out(double i, double r);

}  // namespace zepha
