// The recursions of docs/theory.md, in complex notation: a velocity is V = vx + i vy, the turn by
// the scattering angle a multiplication by e^(i ac). One collision is
//     V' = m V - q U + A,   m = 1 - z + z e^(i ac),   q = z (e^(i ac) - 1),   U = ut e^(i an),
// with A = ax real, and the two angles independent of each other and of the state.
#include "ensemble/theory.h"

#include <cmath>
#include <limits>

#include "zepha/collision_model.h"

namespace zepha::ensemble {

namespace {

constexpr int kDrawValues = 32768;

}  // namespace

AngleMoments uniform_angles() {
    return {};
}

AngleMoments generator_angles() {
    // Summed as the closed geometric series would be, but term by term in the model's own
    // arithmetic (2 pi x (k / 32767.1)), so that the angles are the ones a run turns through.
    std::complex<double> first = 0;
    std::complex<double> second = 0;
    for (int k = 0; k < kDrawValues; ++k) {
        const double angle = kTwoPi * (k / kRandDivisor);
        first += std::polar(1.0, angle);
        second += std::polar(1.0, 2 * angle);
    }
    return {first / static_cast<double>(kDrawValues), second / static_cast<double>(kDrawValues)};
}

Theory::Theory(const ModelParameters& parameters, AngleMoments angles, long collisions)
    : parameters_(parameters) {
    const CollisionState start = start_state(parameters);
    z_ = start.z;

    const double z = z_;
    const double ut = parameters.ut;
    const double push = parameters.ax;
    const std::complex<double> c1 = angles.first;
    const std::complex<double> c2 = angles.second;

    // The averages over one collision's angles that the moments below need.
    const std::complex<double> mean_m = 1 - z + z * c1;
    const std::complex<double> mean_q = z * (c1 - 1.0);
    const double mean_m_squared_norm = (1 - z) * (1 - z) + z * z + 2 * z * (1 - z) * c1.real();
    const double mean_q_squared_norm = z * z * (2 - 2 * c1.real());
    const std::complex<double> mean_m_squared =
        (1 - z) * (1 - z) + 2 * z * (1 - z) * c1 + z * z * c2;
    const std::complex<double> mean_q_squared = z * z * (c2 - 2.0 * c1 + 1.0);
    const std::complex<double> mean_m_conj_q =
        z * ((1 - z) * (std::conj(c1) - 1.0) + z * (1.0 - c1));
    const std::complex<double> mean_m_q = z * ((1 - z) * (c1 - 1.0) + z * (c2 - c1));
    const std::complex<double> mean_u = ut * c1;
    const std::complex<double> mean_u_squared = ut * ut * c2;

    relaxation_ = mean_m;
    offset_ = push - mean_q * mean_u;

    std::complex<double> mean{start.vx, start.vy};  // E[V]
    double squared_norm = std::norm(mean);          // E[|V|^2]
    std::complex<double> square = mean * mean;      // E[V^2]
    std::complex<double> position = 0;              // E[X], X the sum of the velocities so far
    std::complex<double> position_velocity = 0;     // E[conj(X) V]
    double r2 = 0;                                  // E[|X|^2]

    at_.resize(static_cast<std::size_t>(collisions) + 1);
    mean_velocity_.resize(at_.size());
    for (long n = 0;; ++n) {
        Expectation& e = at_[static_cast<std::size_t>(n)];
        e.vx = mean.real();
        e.vy = mean.imag();
        e.v2 = squared_norm;
        e.vx2 = (squared_norm + square.real()) / 2;
        e.vy2 = (squared_norm - square.real()) / 2;
        e.vxvy = square.imag() / 2;
        e.x = position.real();
        e.y = position.imag();
        e.r2 = r2;
        mean_velocity_[static_cast<std::size_t>(n)] = mean;
        if (n == collisions) {
            break;
        }

        // The state's moments before the collision meet the collision's own averages: the
        // angles are independent of the state and of each other.
        const std::complex<double> next_mean = mean_m * mean - mean_q * mean_u + push;
        const double next_squared_norm =
            mean_m_squared_norm * squared_norm + mean_q_squared_norm * ut * ut + push * push -
            2 * (mean_m_conj_q * mean * std::conj(mean_u)).real() +
            2 * push * (mean_m * mean).real() - 2 * push * (mean_q * mean_u).real();
        const std::complex<double> next_square =
            mean_m_squared * square + mean_q_squared * mean_u_squared + push * push -
            2.0 * mean_m_q * mean * mean_u + 2.0 * push * mean_m * mean -
            2.0 * push * mean_q * mean_u;

        // The new velocity given the past is m V + (A - q U) on average, so the position so far
        // meets it as E[conj(X) (relaxation V + offset)].
        const std::complex<double> position_next_velocity =
            relaxation_ * position_velocity + offset_ * std::conj(position);
        r2 = r2 + 2 * position_next_velocity.real() + next_squared_norm;
        position_velocity = position_next_velocity + next_squared_norm;
        position = position + next_mean;
        mean = next_mean;
        squared_norm = next_squared_norm;
        square = next_square;
    }
}

double Theory::velocity_correlation(long j, long k) const {
    // E[V_k | the past up to j] = relaxation^(k-j) V_j + offset (1 + relaxation + ... ), so
    // E[conj(V_j) V_k] = relaxation^(k-j) E|V_j|^2 + offset (...) conj(E[V_j]).
    std::complex<double> power = 1;
    std::complex<double> sum = 0;
    for (long d = 0; d < k - j; ++d) {
        sum += power;
        power *= relaxation_;
    }
    const std::complex<double> mean_j = mean_velocity_[static_cast<std::size_t>(j)];
    return (power * at(j).v2 + offset_ * sum * std::conj(mean_j)).real();
}

std::complex<double> Theory::drift_velocity() const {
    const std::complex<double> rate = 1.0 - relaxation_;
    if (rate == 0.0) {
        return offset_ == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return offset_ / rate;
}

namespace {

// (mt / mb) ut^2, or 0 without a Brownian mass.
double equal_share_v2(const ModelParameters& p) {
    return p.mb > 0 ? p.mt / p.mb * p.ut * p.ut : 0;
}

}  // namespace

double Theory::stationary_v2() const {
    const ModelParameters& p = parameters_;
    return p.ax == 0 && p.mb > 0 ? equal_share_v2(p) : std::numeric_limits<double>::quiet_NaN();
}

double Theory::drift_overtakes_at() const {
    const ModelParameters& p = parameters_;
    const double z = z_;
    if (p.ax == 0 || !(z > 0 && z < 1)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double spread = equal_share_v2(p) + p.ax * p.ax / (2 * z * (1 - z));
    const double bend = spread * (2 - z) * z / (p.ax * p.ax);
    return bend * z <= 1 ? std::numeric_limits<double>::quiet_NaN() : bend;
}

EarlyGrowthFacts Theory::early_growth() const {
    // A stretch is named when it spans at least this factor in n.
    constexpr double kDecade = 10;
    const ModelParameters& p = parameters_;
    const double z = z_;
    EarlyGrowthFacts facts;
    if (!(z > 0) || (p.vb == 0 && p.ut == 0)) {
        return facts;
    }
    facts.memory = 1 / z;
    if (facts.memory < kDecade) {
        facts.kind = EarlyGrowth::Quick;
        return facts;
    }
    if (p.vb == 0) {
        facts.kind = EarlyGrowth::FromRest;
        return facts;
    }
    const double vb2 = p.vb * p.vb;
    const double w = z * (2 * z * p.ut * p.ut - 3 * vb2) / 3;
    if (w > 0 && vb2 / w * kDecade <= facts.memory) {
        facts.kind = EarlyGrowth::StraightThenWandering;
        facts.wander_from = vb2 / w;
        return facts;
    }
    facts.kind = EarlyGrowth::Straight;
    return facts;
}

}  // namespace zepha::ensemble
