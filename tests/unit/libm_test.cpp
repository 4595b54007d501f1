// The machine's own sine and cosine: within one unit in the last place of the true value
// everywhere the program takes them, odd and even as they must be, and NaN for what has none.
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
// the true value.
void expect_faithful(double x) {
    const double true_sin = static_cast<double>(std::sin(static_cast<long double>(x)));
    const double true_cos = static_cast<double>(std::cos(static_cast<long double>(x)));
    ASSERT_LE(ulps(pc98::sin(x), true_sin), 1) << "sin " << x;
    ASSERT_LE(ulps(pc98::cos(x), true_cos), 1) << "cos " << x;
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
