// The collision model against values worked out by hand, and the physics it must keep.
#include "zepha/collision_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/libc.h"
#include "platform/machine.h"

namespace {

using zepha::CollisionState;

// A source that hands out prepared draws, to drive the step by hand.
struct Draws {
    std::vector<double> values;
    std::size_t next = 0;
    double operator()() { return values.at(next++); }
};

CollisionState prepared(double mt, double mb, double ut, double vb, double ai_degrees, double ax) {
    return zepha::start_state({mt, mb, ut, vb, ai_degrees, ax});
}

TEST(CollisionModel, SetupTurnsDegreesIntoRadiansAndSetsTheStartVelocity) {
    CollisionState m = prepared(1, 3, 0, 2, 90, 0);
    EXPECT_EQ(m.z, 0.25);
    EXPECT_EQ(m.ai, 3.141592653589793 * 90 / 180.0);
    // cos of the double nearest to pi/2 is a tiny non-zero value, not 0.
    EXPECT_NE(m.vx, 0.0);
    EXPECT_NEAR(m.vx, 2 * 6.123233995736766e-17, 1e-30);
    EXPECT_EQ(m.vy, 2.0);
    EXPECT_EQ(m.x, 0.0);
    EXPECT_EQ(m.y, 0.0);
}

TEST(CollisionModel, NoTraceMassMeansNoChangeButThePush) {
    CollisionState m = prepared(0, 5, 3, 2, 0, 0.5);
    ASSERT_EQ(m.z, 0.0);
    Draws draws{{0.3, 0.7, 0.1, 0.9}};
    zepha::collide(m, draws);
    EXPECT_EQ(m.vx, 2.5);
    EXPECT_EQ(m.vy, 0.0);
    EXPECT_EQ(m.x, 2.5);
    zepha::collide(m, draws);
    EXPECT_EQ(m.vx, 3.0);
    EXPECT_EQ(m.x, 5.5);
    EXPECT_EQ(m.tempx, 2.5);
    EXPECT_EQ(m.tempvx, 2.5);
}

TEST(CollisionModel, TraceAtRestLeavesOnlyTheScatteringAngleRandom) {
    CollisionState m = prepared(1, 1, 0, 2, 0, 0);
    Draws draws{{0.4, 0.25}};
    zepha::collide(m, draws);
    EXPECT_EQ(m.ux, 0.0);
    EXPECT_EQ(m.uy, 0.0);
    EXPECT_EQ(m.wx, 2.0);
    EXPECT_EQ(m.wy, 0.0);
    // A quarter turn of (2, 0) is (0, 2); half of the change goes to the large molecule.
    EXPECT_NEAR(m.vx, 1.0, 1e-15);
    EXPECT_NEAR(m.vy, 1.0, 1e-15);
}

TEST(CollisionModel, StartAtRestIgnoresTheAngle) {
    CollisionState m = prepared(1, 1, 1, 0, 37, 0);
    EXPECT_EQ(m.vx, 0.0);
    EXPECT_EQ(m.vy, 0.0);
}

TEST(CollisionModel, FirstDrawZeroGivesTheTraceMoleculeVelocityAlongX) {
    CollisionState m = prepared(1, 1, 3, 0, 0, 0);
    Draws draws{{0.0, 0.5}};
    zepha::collide(m, draws);
    EXPECT_EQ(m.an, 0.0);
    EXPECT_EQ(m.ux, 3.0);
    EXPECT_EQ(m.uy, 0.0);
    // A half turn reverses the relative velocity (-3, 0): the molecule takes (3, 0) * z.
    EXPECT_NEAR(m.vx, 3.0, 1e-15);
    EXPECT_NEAR(m.vy, 0.0, 1e-15);
}

TEST(CollisionModel, SecondDrawZeroGivesNoTurnAndOnlyThePushActs) {
    CollisionState m = prepared(2, 3, 4, 1.5, 30, 0.25);
    const double vx = m.vx, vy = m.vy;
    Draws draws{{0.6, 0.0}};
    zepha::collide(m, draws);
    EXPECT_EQ(m.c, 1.0);
    EXPECT_EQ(m.s, 0.0);
    EXPECT_EQ(m.vx, vx + 0.25);
    EXPECT_EQ(m.vy, vy);
}

TEST(CollisionModel, DistanceAfterTheFirstCollisionIsTheSpeed) {
    CollisionState m = prepared(1, 2, 5, 1, 45, 0.1);
    Draws draws{{0.123, 0.456}};
    zepha::collide(m, draws);
    EXPECT_EQ(m.x, m.vx);
    EXPECT_EQ(m.y, m.vy);
    EXPECT_EQ(m.r, std::sqrt(m.vx * m.vx + m.vy * m.vy));
}

TEST(CollisionModel, EveryCollisionIsElastic) {
    // The small molecule's velocity after the collision follows from momentum; with it, the
    // kinetic energy of the pair must come out as it went in.
    for (double draw_pair : {0.05, 0.31, 0.5, 0.77, 0.93}) {
        SCOPED_TRACE(draw_pair);
        CollisionState m = prepared(1.5, 7, 3, 2, 20, 0);
        Draws draws{{draw_pair, 1 - draw_pair}};
        const double vx = m.vx, vy = m.vy;
        zepha::collide(m, draws);
        double ux_after = m.ux - m.mb / m.mt * (m.vx - vx);
        double uy_after = m.uy - m.mb / m.mt * (m.vy - vy);
        double before = m.mb * (vx * vx + vy * vy) + m.mt * (m.ux * m.ux + m.uy * m.uy);
        double after =
            m.mb * (m.vx * m.vx + m.vy * m.vy) + m.mt * (ux_after * ux_after + uy_after * uy_after);
        EXPECT_NEAR(after, before, 1e-12 * before);
    }
}

TEST(CollisionModel, DrawsTwiceInOrderFromTheMachineGenerator) {
    pc98::NullHost host;
    pc98::Machine machine(host);
    machine.make_current();
    pc98::srand(1);
    // The C standard's example generator from seed 1 starts 16838, 5758.
    EXPECT_EQ(zepha::randf(), 16838 / 32767.1);
    EXPECT_EQ(zepha::randf(), 5758 / 32767.1);

    pc98::srand(1);
    CollisionState m = prepared(1, 4, 2, 1, 10, 0);
    zepha::collide(m);
    EXPECT_EQ(m.an, 6.283185307179586 * (16838 / 32767.1));
    EXPECT_EQ(m.ac, 6.283185307179586 * (5758 / 32767.1));
    EXPECT_EQ(pc98::rand(), 10113);  // the third number: exactly two were used
}

TEST(CollisionModel, RandfNeverReachesOne) {
    EXPECT_LT(32767 / 32767.1, 1.0);
    EXPECT_GT(32767 / 32767.1, 0.99999);
}

TEST(CollisionModel, ASeedGivesTheSameRunBitForBit) {
    auto run = [](unsigned seed) {
        pc98::NullHost host;
        pc98::Machine machine(host);
        machine.make_current();
        pc98::srand(seed);
        CollisionState m = prepared(1, 10, 5, 1, 33, 0.01);
        for (int k = 0; k < 5000; ++k) {
            zepha::collide(m);
        }
        return m;
    };
    CollisionState a = run(4242), b = run(4242), c = run(4243);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_NE(std::memcmp(&a, &c, sizeof a), 0);
}

}  // namespace
