// The collision model: the random source, the set-up done once per run, and the collision
// step done once per collision. The step only changes the state; the displays only read it.
#pragma once

#include <cmath>

#include "platform/libm.h"

namespace zepha {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kHalfCircleDegrees = 180.0;
inline constexpr double kRandDivisor = 32767.1;

// The six values a run is made from, under the names the program gives them, as the form takes
// them: `ai` in degrees. The program, the ensemble and the benchmarks all start from this set.
struct ModelParameters {
    double mt = 0, mb = 0, ut = 0, vb = 0, ai = 0, ax = 0;
};

// The values of one run, under the names the program gives them: its parameters, whose `ai`
// holds degrees until set-up and radians after, and the state the collisions change.
struct CollisionState : ModelParameters {
    // The large molecule, and its distance from the start point.
    double z = 0, x = 0, y = 0, vx = 0, vy = 0, r = 0;
    // The state before the last step (start of the drawn segments).
    double tempx = 0, tempy = 0, tempvx = 0, tempvy = 0;
    // Working values of the last step.
    double ra = 0, an = 0, ux = 0, uy = 0, wx = 0, wy = 0, ac = 0, c = 0, s = 0;
};

// The next number of the machine's generator, in [0, 32767 / 32767.1].
double randf();

// z, ai turned into radians, vx and vy. x and y are left as they are.
void model_setup(CollisionState& m);

// The state a run starts from: the parameters as entered, set up as the program sets them up,
// at the start point.
CollisionState start_state(const ModelParameters& parameters);

// One collision, drawing twice from `draw` (approach direction first, scattering angle second).
// Sine and cosine are the machine's, identical on every platform, so a seed gives the same run
// everywhere.
// Generic over the source so that other generators can drive the very same arithmetic.
template <class Draw>
void collide(CollisionState& m, Draw&& draw) {
    m.tempx = m.x;
    m.tempy = m.y;
    m.tempvx = m.vx;
    m.tempvy = m.vy;
    m.ra = draw();
    m.an = kTwoPi * m.ra;
    m.ux = pc98::cos(m.an) * m.ut;
    m.uy = pc98::sin(m.an) * m.ut;
    m.wx = m.vx - m.ux;
    m.wy = m.vy - m.uy;
    m.ra = draw();
    m.ac = kTwoPi * m.ra;
    m.c = pc98::cos(m.ac);
    m.s = pc98::sin(m.ac);
    m.vx = ((m.c - 1) * m.wx - m.wy * m.s) * m.z + m.vx + m.ax;
    m.vy = ((m.c - 1) * m.wy + m.wx * m.s) * m.z + m.vy;
    m.x = m.x + m.vx;
    m.y = m.y + m.vy;
    m.r = std::sqrt(m.x * m.x + m.y * m.y);
}

inline void collide(CollisionState& m) {
    collide(m, randf);
}

}  // namespace zepha
