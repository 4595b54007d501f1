// Sine and cosine of the machine's C library, the same to the last bit on every platform and
// build: the argument is reduced by pi/2 in three exact-product parts and the result comes from
// fixed polynomials in plain double arithmetic (no fused multiply-add, no host library), so a
// seed gives the same run natively and in a web page. Error below one unit in the last place.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace pc98 {

namespace libm_detail {

// pi/2 split so that n * kPio2Part1 is exact for the n of every argument reduced here.
inline constexpr double kTwoOverPi = 6.36619772367581382433e-01;
inline constexpr double kPio2Part1 = 1.57079632673412561417e+00;
inline constexpr double kPio2Part1Tail = 6.07710050650619224932e-11;
inline constexpr double kPio2Part2 = 6.07710050630396597660e-11;
inline constexpr double kPio2Part2Tail = 2.02226624879595063154e-21;

// Minimax coefficients of sin and cos on [-pi/4, pi/4].
inline constexpr double kS1 = -1.66666666666666324348e-01;
inline constexpr double kS2 = 8.33333333332248946124e-03;
inline constexpr double kS3 = -1.98412698298579493134e-04;
inline constexpr double kS4 = 2.75573137070700676789e-06;
inline constexpr double kS5 = -2.50507602534068634195e-08;
inline constexpr double kS6 = 1.58969099521155010221e-10;
inline constexpr double kC1 = 4.16666666666666019037e-02;
inline constexpr double kC2 = -1.38888888888741095749e-03;
inline constexpr double kC3 = 2.48015872894767294178e-05;
inline constexpr double kC4 = -2.75573143513906633035e-07;
inline constexpr double kC5 = 2.08757232129817482790e-09;
inline constexpr double kC6 = -1.13596475577881948265e-11;

// Beyond this the two-part reduction loses bits; such arguments are first brought into one
// turn by the exact fmod (the result is still the same everywhere).
inline constexpr double kReductionLimit = 1.0e5;

// sin(x + y) for |x| <= pi/4, y the tail of the reduced argument.
inline double kernel_sin(double x, double y) {
    const double z = x * x;
    const double v = z * x;
    const double r = kS2 + z * (kS3 + z * (kS4 + z * (kS5 + z * kS6)));
    return x - ((z * (0.5 * y - v * r) - y) - v * kS1);
}

// cos(x + y) for |x| <= pi/4.
inline double kernel_cos(double x, double y) {
    const double z = x * x;
    const double r = z * (kC1 + z * (kC2 + z * (kC3 + z * (kC4 + z * (kC5 + z * kC6)))));
    const double ax = std::fabs(x);
    if (ax < 0.3) {
        return 1.0 - (0.5 * z - (z * r - x * y));
    }
    // Take a quarter of x (or 0.28125) off exactly first, so the big subtraction loses nothing.
    double qx;
    if (ax > 0.78125) {
        qx = 0.28125;
    } else {
        std::uint64_t bits;
        std::memcpy(&bits, &ax, sizeof bits);
        bits = (bits - (std::uint64_t{2} << 52)) & 0xFFFFFFFF00000000ull;
        std::memcpy(&qx, &bits, sizeof qx);
    }
    const double hz = 0.5 * z - qx;
    const double a = 1.0 - qx;
    return a - (hz - (z * r - x * y));
}

struct Reduced {
    int quadrant;  // 0-3
    double head;
    double tail;
};

inline Reduced reduce(double x) {
    if (std::fabs(x) > kReductionLimit) {
        x = std::fmod(x, 6.283185307179586);
    }
    const double n = std::nearbyint(x * kTwoOverPi);
    const double r = x - n * kPio2Part1;
    double w = n * kPio2Part1Tail;
    double head = r - w;
    double tail = (r - head) - w;
    if (std::fabs(head) < 1e-3) {
        // Near a multiple of pi/2 the first tail is not enough: take the second part too.
        const double t = r - n * kPio2Part2;
        w = n * kPio2Part2Tail - ((r - t) - n * kPio2Part2);
        head = t - w;
        tail = (t - head) - w;
    }
    const long long whole = static_cast<long long>(n);
    return Reduced{static_cast<int>(((whole % 4) + 4) % 4), head, tail};
}

}  // namespace libm_detail

inline double sin(double x) {
    using namespace libm_detail;
    if (!std::isfinite(x)) {
        return x - x;  // NaN
    }
    if (std::fabs(x) < 0x1p-27) {
        return x;
    }
    const Reduced r = reduce(x);
    switch (r.quadrant) {
        case 0:
            return kernel_sin(r.head, r.tail);
        case 1:
            return kernel_cos(r.head, r.tail);
        case 2:
            return -kernel_sin(r.head, r.tail);
        default:
            return -kernel_cos(r.head, r.tail);
    }
}

inline double cos(double x) {
    using namespace libm_detail;
    if (!std::isfinite(x)) {
        return x - x;
    }
    if (std::fabs(x) < 0x1p-27) {
        return 1.0;
    }
    const Reduced r = reduce(x);
    switch (r.quadrant) {
        case 0:
            return kernel_cos(r.head, r.tail);
        case 1:
            return -kernel_sin(r.head, r.tail);
        case 2:
            return -kernel_cos(r.head, r.tail);
        default:
            return kernel_sin(r.head, r.tail);
    }
}

}  // namespace pc98
