// The drawing of one collision: truncation toward zero, the bounds tests and their order, and
// the two trace recipes, with coordinates worked out from the display formulas.
#include "zepha/run_displays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/bgi.h"
#include "platform/machine.h"
#include "routines.h"

namespace {

using zepha::CollisionState;
using zepha::DisplayMode;

// Gives each test an open graphics device on a fresh machine, with helpers that read pixels and
// text cells back. Plot colour 4 serves as the marker: on a cleared page, the number of pixels in
// that colour is the number the display drew.
class RunDisplays : public ::testing::Test {
protected:
    RunDisplays() : machine(host) {
        machine.make_current();
        machine.graphics().open();
        // Lines take the current colour, which the run sets to the plot colour before it starts.
        machine.graphics().set_colour(4);
    }
    // A page is stored row by row, 640 pixels to a row.
    int pixel(int page, int x, int y) const { return machine.graphics().page(page)[y * 640 + x]; }
    int count_colour(int page, int colour) const {
        int n = 0;
        for (auto p : machine.graphics().page(page)) {
            n += p == colour;
        }
        return n;
    }
    // Takes the first byte of each cell, which is enough for the half-width figures read here.
    std::string text_at(int column, int row, int length) const {
        std::string s;
        for (int c = column; c < column + length; ++c) {
            s += static_cast<char>(machine.console().cell(c, row).bytes[0]);
        }
        return s;
    }
    pc98::NullHost host;
    pc98::Machine machine;
};

// Builds a collision that moves from (tempx, tempy) to (x, y), with r as the distance of the new
// position from the origin. The velocities keep their defaults.
CollisionState moved(double tempx, double tempy, double x, double y) {
    CollisionState m;
    m.tempx = tempx, m.tempy = tempy, m.x = x, m.y = y;
    m.r = std::sqrt(x * x + y * y);
    return m;
}

TEST_F(RunDisplays, FiguresGoToColumn65AndPage1IsLeftActive) {
    // Page 0 is made active first, so finding page 1 active at the end shows that data_out
    // switched it.
    pc98::setactivepage(0);
    zepha::data_out(1, 2.5);
    // The number is padded to five places and the R value to seven with three decimals, so text
    // left at column 65 lines up from one collision to the next.
    EXPECT_EQ(text_at(65, 4, 9), "No.     1");
    EXPECT_EQ(text_at(65, 5, 12), "R  =   2.500");
    EXPECT_EQ(machine.graphics().active_page(), 1);
}

TEST_F(RunDisplays, TrackStartsAtTheAxesCrossingAndEndsWithADot) {
    zepha::run_displays(moved(0, 0, 5.9, -3.9), 1, DisplayMode::Movement);
    // (5.9, -3.9) truncates to (5, -3) and halves to (2, -1): screen (321, 219).
    EXPECT_EQ(pixel(0, 319, 220), 4);
    EXPECT_EQ(pixel(0, 321, 219), 4);
    EXPECT_EQ(machine.graphics().active_page(), 0);
}

TEST_F(RunDisplays, PositionsTruncateTowardZero) {
    // x = -1 and x = 1 both land on column 319; -2 is the first to reach 318.
    zepha::run_displays(moved(-1.9, 40, 1.9, 40), 1, DisplayMode::Movement);
    // Both -1.9 and 1.9 truncate to a whole number that halves to 0, giving column 319. The y of
    // 40 halves to 20, giving row 240. The segment is therefore a single pixel.
    EXPECT_EQ(pixel(0, 319, 240), 4);
    EXPECT_EQ(count_colour(0, 4), 1);
    zepha::run_displays(moved(-2, 40, -2, 40), 2, DisplayMode::Movement);
    EXPECT_EQ(pixel(0, 318, 240), 4);
}

// The column is 319 plus half of x and the row 220 plus half of y, both truncated toward zero. For
// example, -613 halves to -306 and gives column 13, while -614 halves to -307 and gives column 12.
// One end outside the box is enough to drop the whole segment; it is not clipped at the edge.
TEST_F(RunDisplays, TrackSegmentWithAnEndOutsideTheBoxIsSkippedWhole) {
    struct Case {
        const char* name;
        CollisionState m;
        bool drawn;
    };
    // Box: columns 13 to 626, rows 54 to 386, bounds included.
    const Case cases[] = {
        {"left bound", moved(-612, 0, -613, 0), true},  // column 13
        {"past left", moved(0, 0, -614, 0), false},     // column 12
        {"right bound", moved(0, 0, 615, 0), true},     // column 626
        {"past right", moved(615, 0, 616, 0), false},   // column 627
        {"top bound", moved(0, -332, 0, -333), true},   // row 54
        {"past top", moved(0, 0, 0, -334), false},      // row 53
        {"bottom bound", moved(0, 0, 0, 333), true},    // row 386
        {"past bottom", moved(0, 0, 0, 334), false},    // row 387
        {"start outside", moved(2000, 0, 0, 0), false},
        {"not finite", moved(0, 0, std::nan(""), 0), false},
        {"infinite", moved(0, 0, 0, -INFINITY), false},
        {"huge", moved(0, 0, 1e300, 1e300), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing acts on the active page, so page 0 is selected again before each case.
        machine.graphics().set_active_page(0);
        machine.graphics().clear_device();
        zepha::run_displays(c.m, 1, DisplayMode::Movement);
        EXPECT_EQ(count_colour(0, 4) > 0, c.drawn);
    }
}

TEST_F(RunDisplays, TraceEndsFollowTheirTwoRecipes) {
    struct Case {
        double before, after;
        int first_row, last_row;
    };
    // The old end halves the truncated value; the new end truncates 220 - v / 2.
    const Case cases[] = {
        {3.0, 3.0, 219, 218},
        {-3.0, -3.0, 221, 221},
        {0.0, 0.0, 220, 220},
        {10.0, -10.0, 215, 225},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        machine.graphics().set_active_page(0);
        machine.graphics().clear_device();
        CollisionState m;
        // Both velocity components get the same values, so the Y trace must be the X trace moved
        // down by 100 rows.
        m.tempvx = c.before, m.vx = c.after;
        m.tempvy = c.before, m.vy = c.after;
        zepha::run_displays(m, 1, DisplayMode::Split);
        int top = std::min(c.first_row, c.last_row), bottom = std::max(c.first_row, c.last_row);
        for (int row = 0; row < 400; ++row) {
            bool x_trace = row >= top && row <= bottom;
            bool y_trace = row >= top + 100 && row <= bottom + 100;
            ASSERT_EQ(pixel(0, 31, row) == 4, x_trace || y_trace) << "row " << row;
        }
        // The tallest span here is 11 rows, so traces 100 rows apart cannot overlap and the total
        // is twice one span. An equal total also rules out pixels in other columns.
        EXPECT_EQ(count_colour(0, 4), 2 * (bottom - top + 1));
    }
}

TEST_F(RunDisplays, TracesFillColumns31To580) {
    CollisionState m;
    zepha::run_displays(m, 1, DisplayMode::Split);
    // The column is 30 plus the collision number: 1 gives 31 and 550 gives 580.
    zepha::run_displays(m, 550, DisplayMode::Split);
    EXPECT_EQ(pixel(0, 31, 220), 4);
    EXPECT_EQ(pixel(0, 580, 320), 4);
}

TEST_F(RunDisplays, TraceFarOutsideTheFrameIsClippedAndNotFiniteIsNotDrawn) {
    CollisionState m;
    // The new end works out at row 220 + 2500 = 2720, so the trace is cut at the last row, 399.
    m.tempvx = 0, m.vx = -5000;  // new end far below the screen
    m.tempvy = std::nan(""), m.vy = INFINITY;
    zepha::run_displays(m, 1, DisplayMode::Split);
    // Rows 220 to 399 of the X trace, and nothing of the Y trace.
    EXPECT_EQ(pixel(0, 31, 220), 4);
    EXPECT_EQ(pixel(0, 31, 399), 4);
    // Rows 220 to 399 make 180 pixels, all from the X trace, so the Y trace has added none.
    EXPECT_EQ(count_colour(0, 4), 180);
}

TEST_F(RunDisplays, RDotScaleAndLimits) {
    struct Case {
        double i, r;
        int x, y;  // -1: no dot
    };
    // The column is 50 plus half the collision number and the row 350 minus half of the truncated
    // r. So 1151 gives column 625, and 1152, which would give 626, draws no dot. Likewise 673
    // gives row 14, and 674, which would give 13, draws none. An r of 3.9 becomes 3, then 1, and
    // gives row 349.
    const Case cases[] = {
        {1, 0, 50, 350},   {2, 3.9, 51, 349}, {1151, 0, 625, 350},        {1152, 0, -1, -1},
        {10, 673, 55, 14}, {10, 674, -1, -1}, {10, std::nan(""), -1, -1}, {10, INFINITY, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "i " << c.i << " r " << c.r);
        // The R dot belongs to page 1, so that page is the one cleared and counted.
        machine.graphics().set_active_page(1);
        machine.graphics().clear_device();
        CollisionState m;
        m.r = c.r;
        zepha::run_displays(m, c.i, DisplayMode::Split);
        if (c.x < 0) {
            EXPECT_EQ(count_colour(1, 4), 0);
        } else {
            EXPECT_EQ(count_colour(1, 4), 1);
            EXPECT_EQ(pixel(1, c.x, c.y), 4);
        }
    }
}

}  // namespace
