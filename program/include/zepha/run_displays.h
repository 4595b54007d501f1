// The drawing of one collision: the figures on the text plane, the R dot on page 1 and the
// track segment or the two trace segments on page 0. Reads the model's state, changes nothing.
#pragma once

#include <optional>

#include "zepha/collision_model.h"
#include "zepha/display_mode.h"

namespace zepha {

// Truncation toward zero, or nothing when the value is not finite or leaves the int range
// (such a coordinate is not drawn).
std::optional<int> truncate_to_int(double value);

void run_displays(const CollisionState& m, double i, DisplayMode mode);

// The figures alone: collision number `i` and `r` echoed on the text plane, as the run does.
void data_out(double i, double r);

}  // namespace zepha
