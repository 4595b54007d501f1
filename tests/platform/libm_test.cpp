// The machine's own sine and cosine: within one unit in the last place of the true value for
// every finite argument, odd and even as they must be, and NaN for what has none.
#include "platform/libm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Distance in units in the last place between two doubles of the same sign.
std::int64_t ulps(double a, double b) {
    if (a == b) {
        return 0;
    }
    std::int64_t ia, ib;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    if ((ia < 0) != (ib < 0)) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return ia > ib ? ia - ib : ib - ia;
}

// The long double functions of the host carry more bits than a double; rounded, they stand for
// the true value. Above 1e5 too: they reduce the argument exactly, whereas the host's double sin
// and cos lose relative accuracy near multiples of pi/2 (glibc 2.36 gives
// cos(0x1.69eab0985179bp+246) 1.4e5 units off).
void expect_faithful(double x) {
    const double true_sin = static_cast<double>(std::sin(static_cast<long double>(x)));
    const double true_cos = static_cast<double>(std::cos(static_cast<long double>(x)));
    ASSERT_LE(ulps(pc98::sin(x), true_sin), 1) << "sin " << std::hexfloat << x;
    ASSERT_LE(ulps(pc98::cos(x), true_cos), 1) << "cos " << std::hexfloat << x;
}

TEST(MachineSineCosine, FaithfulForEveryAngleTheGeneratorCanGive) {
    // The model's angles are 2 pi k / 32767.1 for k from 0 to 32767.
    for (int k = 0; k <= 32767; ++k) {
        expect_faithful(6.283185307179586 * (k / 32767.1));
    }
}

TEST(MachineSineCosine, FaithfulOverTheTurnsASetUpAngleCanTake) {
    std::mt19937_64 generator(20261220);
    std::uniform_real_distribution<double> angle(-1000.0, 1000.0);
    for (int k = 0; k < 200000; ++k) {
        expect_faithful(angle(generator));
    }
    for (double x : {1e-300, 1e-20, 1e-8, 0.3, 0.78125, 0.7853981633974483, 1.5707963267948966,
                     3.141592653589793, 4.71238898038469, 6.283185307179586, 99999.0}) {
        expect_faithful(x);
        expect_faithful(-x);
    }
}

struct LargeAngle {
    double x;
    const char* what;
};

// Where the reduction is hardest: the remainder modulo pi/2 is tiny, so all the bits of x 2/pi
// down to 2^-115 decide the result. Up to 2^53 the double nearest a multiple; beyond, of the
// doubles with one binary exponent, the one nearest a multiple.
constexpr LargeAngle kNearMultiplesOfHalfPi[] = {
    {0x1.86a19b470a64ap+16, "nearest 63663 pi/2"},
    {0x1.7f7f10a07f45ep+20, "nearest 1000003 pi/2"},
    {0x1.921fb5571c4e0p+30, "nearest 1073741827 pi/2"},
    {0x1.6dbac1cfc8286p+40, "nearest 1000000000039 pi/2"},
    {0x1.921fb54442d1fp+50, "nearest 1125899906842625 pi/2"},
    {0x1.0000000000000p+53, "nearest 5734161139222659 pi/2"},
    {0x1.56a4aa740a5a7p+53, "6027843377079719 2^1, 6.9e-17 from a multiple"},
    {0x1.23dba9de98322p+62, "5134421303329570 2^10, 7.3e-16 from a multiple"},
    {0x1.e0664dbedfec5p+82, "8451279557623493 2^30, 2.4e-17 from a multiple"},
    {0x1.0a68eca9141aap+112, "4686731841454506 2^60, 1.9e-15 from a multiple"},
    {0x1.b930d680374c2p+152, "7761510160102594 2^100, 7.1e-17 from a multiple"},
    {0x1.51856420e8c52p+252, "5937733265427538 2^200, 2.1e-16 from a multiple"},
    {0x1.325723c7dde0bp+352, "5389197128883723 2^300, 4.3e-16 from a multiple"},
    {0x1.1bc285fdf5532p+452, "4991956197266738 2^400, 5.8e-17 from a multiple"},
    {0x1.22e6cf95d097ep+552, "5117595155761534 2^500, 2.8e-16 from a multiple"},
    {0x1.29888128e5d23p+652, "5234259775085859 2^600, 4.9e-16 from a multiple"},
    {0x1.1b21e01142fb4p+752, "4980916540944308 2^700, 1.2e-16 from a multiple"},
    {0x1.6ac5b262ca1ffp+849, "6381956970095103 2^797, 4.7e-19 from a multiple: the nearest of all"},
    {0x1.e1987122b7e06p+952, "8472317217439238 2^900, 1.9e-17 from a multiple"},
    {0x1.61a3db8c8d129p+1023, "6221301883130153 2^971, 2.6e-17 from a multiple"},
    // The angles a user types, in degrees, turned into radians as the model does.
    {(3.141592653589793 * 1e7) / 180, "1e7 degrees"},
    {(3.141592653589793 * 1e20) / 180, "1e20 degrees"},
    {(3.141592653589793 * 1e300) / 180, "1e300 degrees"},
    {0x1.fffffffffffffp+1023, "the largest double"},
};

TEST(MachineSineCosine, FaithfulNearMultiplesOfHalfPiUpToTheLargestDouble) {
    for (const LargeAngle& angle : kNearMultiplesOfHalfPi) {
        SCOPED_TRACE(angle.what);
        // The neighbours have remainders one unit of x away: no longer small, but as far out.
        for (double x :
             {angle.x, std::nextafter(angle.x, 0.0), std::nextafter(angle.x, HUGE_VAL)}) {
            expect_faithful(x);
            expect_faithful(-x);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST(MachineSineCosine, FaithfulForEveryBinaryExponentFrom1e5Up) {
    std::mt19937_64 generator(20260113);
    for (int exponent = 16; exponent <= 1023; ++exponent) {
        SCOPED_TRACE(exponent);
        for (int k = 0; k < 200; ++k) {
            const double x =
                std::ldexp(1.0 + static_cast<double>(generator() >> 12) * 0x1p-52, exponent);
            if (x > 1e5) {
                expect_faithful(x);
                expect_faithful(-x);
            }
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST(MachineSineCosine, KnownValuesAndSymmetry) {
    EXPECT_EQ(pc98::sin(0.0), 0.0);
    EXPECT_EQ(pc98::cos(0.0), 1.0);
    // cos of the double nearest pi/2 is the small remainder of pi/2, not 0.
    EXPECT_EQ(pc98::cos(1.5707963267948966), 6.123233995736766e-17);
    EXPECT_EQ(pc98::sin(3.141592653589793), 1.2246467991473532e-16);
    for (double x : {0.1, 0.5, 1.0, 2.0, 3.0, 10.0, 123.456}) {
        EXPECT_EQ(pc98::sin(-x), -pc98::sin(x)) << x;
        EXPECT_EQ(pc98::cos(-x), pc98::cos(x)) << x;
    }
}

TEST(MachineSineCosine, NoValueForWhatHasNone) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(pc98::sin(inf)));
    EXPECT_TRUE(std::isnan(pc98::cos(-inf)));
    EXPECT_TRUE(std::isnan(pc98::sin(std::nan(""))));
    // Huge arguments still give a value in range, the same on every platform.
    for (double x : {1e22, 1e300, -1e308}) {
        EXPECT_LE(std::fabs(pc98::sin(x)), 1.0) << x;
        EXPECT_LE(std::fabs(pc98::cos(x)), 1.0) << x;
    }
}

}  // namespace
