// The graph frames: the axes, ticks and labels of the three plots, over the main window, and
// nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine_fixture.h"
#include "routines.h"

namespace {

using test_support::all_pixels;
using test_support::Area;
using test_support::has_pixels;
using test_support::has_text;
using test_support::pixel;
using test_support::same_pixels_except;

class GraphFramesTest : public test_support::MachineTest {
protected:
    void SetUp() override {
        zepha::ginit();
        zepha::init_window("");
    }
};

TEST_F(GraphFramesTest, Flame1DrawsTheTwoAxesAndNothingElse) {
    const pc98::Page window = page(0);
    ASSERT_TRUE(has_pixels(window, {{13, 220, 0}, {626, 220, 0}, {319, 386, 0}, {319, 53, 0}}));

    EXPECT_EQ(zepha::flame1(), 0);
    EXPECT_TRUE(all_pixels(page(0), Area{13, 220, 626, 220}, 1));
    EXPECT_TRUE(all_pixels(page(0), Area{319, 54, 319, 386}, 1));
    // The ends turn three pixels of the frame's inner outline navy; the top end stays below the
    // menu bar's outline.
    EXPECT_TRUE(has_pixels(page(0), {{13, 220, 1},
                                     {626, 220, 1},
                                     {319, 386, 1},
                                     {319, 54, 1},
                                     {319, 53, 0},
                                     {12, 220, 7},
                                     {627, 220, 7},
                                     {319, 387, 7}}));
    EXPECT_TRUE(same_pixels_except(window, page(0), {{13, 220, 626, 220}, {319, 54, 319, 386}}));
    EXPECT_EQ(graphics().colour(), 1);
}

TEST_F(GraphFramesTest, Flame2DrawsTheCommonAxisTheZeroLinesAndTheirLetters) {
    const pc98::Page window = page(0);
    EXPECT_EQ(zepha::flame2(), 0);

    EXPECT_TRUE(all_pixels(page(0), Area{30, 150, 30, 370}, 1));
    EXPECT_TRUE(all_pixels(page(0), Area{30, 220, 600, 220}, 1));
    EXPECT_TRUE(all_pixels(page(0), Area{30, 320, 600, 320}, 1));
    // The zero lines end at column 600, short of the client area's edge.
    EXPECT_TRUE(has_pixels(
        page(0), {{601, 220, 15}, {601, 320, 15}, {29, 220, 15}, {30, 149, 15}, {30, 371, 15}}));
    EXPECT_TRUE(has_text(page(0), 18, 212, "X", 0, 15));
    EXPECT_TRUE(has_text(page(0), 18, 312, "Y", 0, 15));
    EXPECT_TRUE(same_pixels_except(window, page(0),
                                   {{30, 150, 30, 370},
                                    {30, 220, 600, 220},
                                    {30, 320, 600, 320},
                                    {18, 212, 25, 227},
                                    {18, 312, 25, 327}}));
    EXPECT_EQ(graphics().colour(), 0);
}

struct Label {
    const char* text;
    int x;
    int y;
};

constexpr Label kFlame3Labels[] = {
    {"0", 30, 360},    {"200", 138, 360},  {"400", 238, 360},    {"600", 338, 360},
    {"800", 438, 360}, {"1000", 533, 360}, {"(Time)", 570, 360}, {"400", 18, 141},
    {"300", 18, 191},  {"200", 18, 241},   {"100", 18, 291},     {"(R)", 20, 90},
};

// On the R page, as at the start of a run.
class Flame3Test : public test_support::MachineTest {
protected:
    void SetUp() override {
        zepha::ginit();
        zepha::init_window("");
        pc98::setactivepage(1);
        zepha::init_window("");
    }
};

TEST_F(Flame3Test, DrawsTheAxesFiveTimeTicksAndFourRTicks) {
    const pc98::Page window = page(1);
    const pc98::Page other = page(0);
    EXPECT_EQ(zepha::flame3(), 0);

    EXPECT_TRUE(all_pixels(page(1), Area{50, 100, 50, 350}, 1));
    EXPECT_TRUE(all_pixels(page(1), Area{50, 350, 600, 350}, 1));
    for (int i : {150, 250, 350, 450, 550}) {
        SCOPED_TRACE(testing::Message() << "time tick at " << i);
        EXPECT_TRUE(all_pixels(page(1), Area{i, 345, i, 355}, 1));
    }
    for (int i : {150, 200, 250, 300}) {
        SCOPED_TRACE(testing::Message() << "R tick at " << i);
        EXPECT_TRUE(all_pixels(page(1), Area{45, i, 55, i}, 1));
    }
    // Below the time axis and left of the R axis only the ticks show: none at the corner, none
    // at the R axis's top, none at the time axis's end.
    std::vector<int> time_ticks;
    for (int x = 40; x <= 620; ++x) {
        if (pixel(page(1), x, 355) == 1) {
            time_ticks.push_back(x);
        }
    }
    EXPECT_EQ(time_ticks, (std::vector<int>{150, 250, 350, 450, 550}));
    std::vector<int> r_ticks;
    for (int y = 60; y <= 380; ++y) {
        if (pixel(page(1), 45, y) == 1) {
            r_ticks.push_back(y);
        }
    }
    EXPECT_EQ(r_ticks, (std::vector<int>{150, 200, 250, 300}));
    EXPECT_TRUE(has_pixels(page(1), {{50, 99, 15}, {601, 350, 15}, {50, 351, 15}}));

    std::vector<Area> drawn = {{50, 100, 50, 350}, {50, 350, 600, 350}};
    for (int i = 150; i <= 550; i += 100) {
        drawn.push_back({i, 345, i, 355});
    }
    for (int i = 150; i < 350; i += 50) {
        drawn.push_back({45, i, 55, i});
    }
    for (const Label& label : kFlame3Labels) {
        const int width = 8 * static_cast<int>(std::char_traits<char>::length(label.text));
        drawn.push_back({label.x, label.y, label.x + width - 1, label.y + 15});
    }
    EXPECT_TRUE(same_pixels_except(window, page(1), drawn));
    EXPECT_TRUE(test_support::same_pixels(other, page(0)));
}

// Black, although the colour on entry is the dark grey the window renderer leaves.
TEST_F(Flame3Test, LabelsAreBlackAtTheirPlaces) {
    ASSERT_EQ(graphics().colour(), 12);
    zepha::flame3();
    for (const Label& label : kFlame3Labels) {
        SCOPED_TRACE(label.text);
        EXPECT_TRUE(has_text(page(1), label.x, label.y, label.text, 0, 15));
    }
    EXPECT_EQ(graphics().colour(), 0);
    EXPECT_EQ(graphics().active_page(), 1);
}

}  // namespace
