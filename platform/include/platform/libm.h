// Sine and cosine of the machine's C library, the same to the last bit on every platform and
// build: the argument is reduced by pi/2 in three exact-product parts (or, beyond 1e5, with
// integer arithmetic against 1216 bits of 2/pi) and the result comes from fixed polynomials in
// plain double arithmetic (no fused multiply-add, no host library), so a seed gives the same run
// natively and in a web page. Error below one unit in the last place for every finite argument.
#pragma once

#include <bit>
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

// Beyond this the two-part reduction loses bits; such arguments take the reduction by integer
// arithmetic below, which is exact for every finite double.
inline constexpr double kReductionLimit = 1.0e5;

// The bits of 2/pi after the binary point, 32 to a word, most significant first: the window of
// 256 bits the largest exponent needs ends with the last word.
inline constexpr int kTwoOverPiWords = 38;
inline constexpr std::uint32_t kTwoOverPiBits[kTwoOverPiWords] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB};

// pi/2 times 2^127, rounded down, least significant word first.
inline constexpr std::uint32_t kPio2Fixed[4] = {0x80DC1CD1, 0xC4C6628B, 0x2168C234, 0xC90FDAA2};

// How many words of 2/pi are multiplied by the argument's 53 bits. Of the 256 bits below the
// binary point at least 170 are exact, and no double lies closer than 2^-61 to a multiple of
// pi/2 (the nearest, 6381956970095103 2^797, is 4.7e-19 off), so the reduced argument keeps more
// than 100 good bits even there.
inline constexpr int kWindowWords = 8;
inline constexpr int kLargestExponent = 2046 - 1075;  // of the last bit of the largest double
static_assert((kLargestExponent - 2) / 32 + kWindowWords == kTwoOverPiWords);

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

// out = a * b, numbers of 32-bit words, least significant first; out has na + nb words.
inline void multiply_words(const std::uint32_t* a, int na, const std::uint32_t* b, int nb,
                           std::uint32_t* out) {
    for (int i = 0; i < na + nb; ++i) {
        out[i] = 0;
    }
    for (int i = 0; i < na; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < nb; ++j) {
            // At most (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1: never overflows.
            const std::uint64_t t = std::uint64_t{a[i]} * b[j] + out[i + j] + carry;
            out[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        out[i + nb] = static_cast<std::uint32_t>(carry);
    }
}

// The 32 bits of a number (words least significant first) from bit `position` up; bits outside
// the words are zero, on either side.
inline std::uint32_t bits_at(const std::uint32_t* words, int count, int position) {
    const int index = position >> 5;
    const int shift = position & 31;
    const auto word = [&](int i) { return i >= 0 && i < count ? std::uint64_t{words[i]} : 0; };
    return static_cast<std::uint32_t>(((word(index + 1) << 32) | word(index)) >> shift);
}

inline double power_of_two(int exponent) {  // a normal one
    const std::uint64_t bits = static_cast<std::uint64_t>(exponent + 1023) << 52;
    double result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// The reduction for |x| > kReductionLimit (Payne and Hanek's): x = m 2^e with m an integer of
// 53 bits, so x 2/pi modulo 4 needs only the bits of 2/pi from 2^(1-e) down, the higher ones
// giving multiples of 4. The product is taken in integers, its fraction times pi/2 as well, and
// only the result is turned into two doubles, so nothing depends on how a platform rounds.
inline Reduced reduce_large(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1075;
    const std::uint64_t mantissa = (bits & 0xFFFFFFFFFFFFFull) | (std::uint64_t{1} << 52);

    // The first word of 2/pi whose last bit, times m 2^e, still counts below 4.
    const int first = exponent >= 2 ? (exponent - 2) / 32 : 0;
    std::uint32_t window[kWindowWords];
    for (int i = 0; i < kWindowWords; ++i) {
        window[i] = kTwoOverPiBits[first + kWindowWords - 1 - i];
    }
    const std::uint32_t m[2] = {static_cast<std::uint32_t>(mantissa),
                                static_cast<std::uint32_t>(mantissa >> 32)};
    std::uint32_t product[kWindowWords + 2];
    multiply_words(m, 2, window, kWindowWords, product);
    // Bits of the product below its binary point: 223 to 292.
    const int point = 32 * (first + kWindowWords) - exponent;

    unsigned quadrant = bits_at(product, kWindowWords + 2, point) & 3;
    std::uint32_t fraction[8];
    for (int i = 0; i < 8; ++i) {
        fraction[i] = bits_at(product, kWindowWords + 2, point - 256 + 32 * i);
    }
    // Round to the nearest quadrant: a fraction of a half or more counts back from the next one.
    const bool below = (fraction[7] >> 31) != 0;
    if (below) {
        ++quadrant;
        std::uint64_t carry = 1;
        for (std::uint32_t& word : fraction) {
            const std::uint64_t t = std::uint64_t{~word} + carry;
            word = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
    }
    int top = 7;
    while (top >= 0 && fraction[top] == 0) {
        --top;
    }
    double head = 0.0;
    double tail = 0.0;
    if (top >= 0) {
        // The fraction's 128 leading bits from its first one, times pi/2: r = g 2^(-127-zeros).
        const int zeros = 32 * (7 - top) + std::countl_zero(fraction[top]);
        std::uint32_t lead[4];
        for (int i = 0; i < 4; ++i) {
            lead[i] = bits_at(fraction, 8, 128 - zeros + 32 * i);
        }
        std::uint32_t scaled[8];
        multiply_words(lead, 4, kPio2Fixed, 4, scaled);
        const std::uint64_t g_high = (std::uint64_t{scaled[7]} << 32) | scaled[6];
        const std::uint64_t g_low = (std::uint64_t{scaled[5]} << 32) | scaled[4];
        // Bits 75-127 of g, then 22-74: both integers a double holds exactly.
        const std::uint64_t high = g_high >> 11;
        const std::uint64_t low = ((g_high << 42) | (g_low >> 22)) & 0x1FFFFFFFFFFFFFull;
        const double h = static_cast<double>(high) * power_of_two(-52 - zeros);
        const double t = static_cast<double>(low) * power_of_two(-105 - zeros);
        head = h + t;
        tail = t - (head - h);
    }
    if (below != negative) {
        head = -head;
        tail = -tail;
    }
    if (negative) {
        quadrant = 0u - quadrant;
    }
    return Reduced{static_cast<int>(quadrant & 3), head, tail};
}

// The reduction for |x| <= kReductionLimit.
inline Reduced reduce(double x) {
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

// sin and cos of n pi/2 + head + tail from the reduced argument.
inline double sin_reduced(const Reduced& r) {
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

inline double cos_reduced(const Reduced& r) {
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

// Out of line, so that the rare large argument costs the common small one nothing but a compare.
[[gnu::noinline]] inline double sin_large(double x) {
    return sin_reduced(reduce_large(x));
}
[[gnu::noinline]] inline double cos_large(double x) {
    return cos_reduced(reduce_large(x));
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
    if (std::fabs(x) > kReductionLimit) {
        return sin_large(x);
    }
    return sin_reduced(reduce(x));
}

inline double cos(double x) {
    using namespace libm_detail;
    if (!std::isfinite(x)) {
        return x - x;
    }
    if (std::fabs(x) < 0x1p-27) {
        return 1.0;
    }
    if (std::fabs(x) > kReductionLimit) {
        return cos_large(x);
    }
    return cos_reduced(reduce(x));
}

}  // namespace pc98
