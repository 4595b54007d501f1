// What the collision model gives on average: the exact expectations of the velocity, its second
// moments and R squared after every collision, worked out from the collision rule by recursions
// in the number of collisions (docs/theory.md derives them).
#pragma once

#include <complex>
#include <vector>

#include "zepha/collision_model.h"

namespace zepha::ensemble {

// The ensemble's runs are made from the program's own parameter set; named here as well so
// that code using this namespace reads it as one of the ensemble's names.
using zepha::ModelParameters;

// The averages of e^(i a) and e^(2 i a) over the angle a = 2 pi x draw of one random draw.
struct AngleMoments {
    std::complex<double> first;
    std::complex<double> second;
};

// An angle uniform on the circle: both averages vanish.
AngleMoments uniform_angles();
// The program's draws, k / 32767.1 for k = 0 to 32767, each equally likely: they never reach 1,
// so the angles crowd a little towards 0 and both averages are about 0.9 / 32768.
AngleMoments generator_angles();

// Expectations after n collisions (n = 0 is the start: the initial velocity, at the origin).
struct Expectation {
    double vx = 0, vy = 0;              // mean velocity
    double v2 = 0;                      // mean squared speed
    double vx2 = 0, vy2 = 0, vxvy = 0;  // second moments of the velocity
    double x = 0, y = 0;                // mean position
    double r2 = 0;                      // mean squared distance from the start
};

// How the mean of R squared grows over the first collisions, the push aside (docs/theory.md,
// "How R squared starts").
enum class EarlyGrowth {
    None,                   // nothing relaxes (z = 0), or nothing moves the particle (vb = ut = 0)
    Quick,                  // the velocity forgets its start within a few collisions (1/z below 10)
    FromRest,               // like n^3, the velocity itself wandering, until about 1/z collisions
    Straight,               // like n^2, the initial velocity carrying the particle, until about 1/z
    StraightThenWandering,  // like n^2 until `wander_from`, then like n^3 until about 1/z
};

struct EarlyGrowthFacts {
    EarlyGrowth kind = EarlyGrowth::None;
    double memory = 0;       // 1/z: the collisions after which R^2 grows along a straight line
    double wander_from = 0;  // StraightThenWandering: where n^3 overtakes n^2
};

class Theory {
public:
    // Expectations for n = 0 to `collisions`, computed in O(collisions). The start velocity and
    // the mass share come from the model's own set-up, so they are the very doubles a run uses.
    Theory(const ModelParameters& parameters, AngleMoments angles, long collisions);

    long collisions() const { return static_cast<long>(at_.size()) - 1; }
    const Expectation& at(long n) const { return at_[static_cast<std::size_t>(n)]; }

    // E[v_j . v_k] for 0 <= j <= k <= collisions(): the velocity correlation that E[R_n^2] sums
    // over j, k = 1 to n. O(k - j); for checking the recursion against its definition.
    double velocity_correlation(long j, long k) const;

    // The mass share z = mt / (mb + mt), and the factor by which the mean velocity's distance
    // from the drift shrinks at every collision (1 - z for uniform angles).
    double mass_share() const { return z_; }
    std::complex<double> relaxation() const { return relaxation_; }
    // The mean velocity the runs relax to: (ax / z, 0) for uniform angles. Infinite when z = 0
    // and there is a push (the velocity then grows without bound).
    std::complex<double> drift_velocity() const;

    // The mean squared speed the runs tend to where nothing pushes: (mt / mb) ut^2, the
    // Brownian particle's equal share of the energy. NaN with a push, or with no Brownian mass.
    double stationary_v2() const;
    // With a push and 0 < z < 1: the collision count after which the drift's part of R squared,
    // (ax / z)^2 n^2, overtakes the diffusion's, D n, where D = s (2 - z) / z and s is the
    // velocity's spread about the drift, (mt / mb) ut^2 + ax^2 / (2 z (1 - z)). NaN without a
    // push, or when the drift outweighs the diffusion from the first collisions on (z n <= 1).
    double drift_overtakes_at() const;

    // The stretches E[R^2] grows through before about 1/z collisions. For n small against 1/z,
    // E[R_n^2] = vb^2 n^2 + w n^3 + ..., w = z (2 z ut^2 - 3 vb^2) / 3: n^2 while the initial
    // velocity leads, n^3 from n = vb^2 / w on where w > 0. A stretch is named when it spans at
    // least a factor of ten in n.
    EarlyGrowthFacts early_growth() const;

private:
    ModelParameters parameters_;
    double z_ = 0;
    std::complex<double> relaxation_;  // E[1 - z + z e^(i ac)]
    std::complex<double> offset_;      // what every collision adds to the mean velocity
    std::vector<Expectation> at_;
    std::vector<std::complex<double>> mean_velocity_;  // as complex numbers vx + i vy
};

}  // namespace zepha::ensemble
