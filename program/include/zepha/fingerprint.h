// A run's fingerprint: the bits of x, y, vx and vy after every collision folded into one number,
// so that two builds, or two platforms, can show that a seed gives them the same run bit for bit.
#pragma once

#include <cstdint>

#include "zepha/collision_model.h"

namespace zepha {

// The run the program makes with parameters `entered` (as typed: `ai` in degrees) after
// srand(`seed`), for `collisions` collisions, on a machine of its own: the current machine, if
// any, is left as it was. FNV-1a over each collision's four doubles, in the order x, y, vx, vy,
// each as its 8 bytes from the least significant.
std::uint64_t run_fingerprint(const ModelParameters& entered, unsigned seed, long collisions);

}  // namespace zepha
