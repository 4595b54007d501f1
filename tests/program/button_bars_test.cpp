// The two button bars: faces, outlines, bevels and captions; hit tests at every boundary; the
// pressed look and the raised look covering the same pixels.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "routines.h"

namespace {

using test_support::all_pixels;
using test_support::Area;
using test_support::has_pixels;
using test_support::same_pixels;
using test_support::same_pixels_except;

// One bar: button k spans from left + pitch * k to that plus width.
struct Bar {
    const char* name;
    int left;
    int pitch;
    int width;
    const char* caption;
    int caption_x;  // the dark copy; the light copy is one pixel right and down
    void (*draw)();
    // Takes no button number, so one call has to bring back the raised look whichever of the three
    // buttons was pressed.
    int (*raise)();
    // Indexed from 0, while the hit test numbers the buttons from 1: press[0] belongs to the
    // button that hit reports as 1.
    void (*press[3])();
    // Returns 1 to 3 for a button and 0 for none. A hit also draws that button's pressed look, so
    // a test that goes on comparing pixels has to call raise first.
    int (*hit)(int, int);

    // Left outline column of button k, counted from 0. For the confirmation bar the three are 90,
    // 230 and 370.
    int l(int k) const { return left + pitch * k; }
    // Right outline column, itself part of the button: 190, 330 and 470 for the confirmation bar.
    int r(int k) const { return l(k) + width; }
};

// Gives Bar::draw a function of exactly the type void(); any result of the call is dropped.
void put_yn2() {
    zepha::put_yn2();
}

// Buttons at columns 90-190, 230-330 and 370-470. One string carries all three labels, and its
// blanks place each label on its own button, so changing their number moves the labels after them.
const Bar kConfirmation{"confirmation bar",
                        90,
                        140,
                        100,
                        SJIS(" ＯＫ (Y)         再入力 (N)    　  終了 (X)"),
                        100,
                        zepha::put_yn,
                        zepha::put_yn_pull,
                        {zepha::put_yn_n1, zepha::put_yn_n2, zepha::put_yn_n3},
                        zepha::select_box};
// Buttons at columns 80-170, 185-275 and 290-380, narrower and closer together than those of the
// confirmation bar.
const Bar kResultMenu{"result-menu bar",
                      80,
                      105,
                      90,
                      "Graph (G)    R Func (R)    End (X)",
                      90,
                      put_yn2,
                      zepha::put_yn_pull2,
                      {zepha::put_yn_n12, zepha::put_yn_n22, zepha::put_yn_n32},
                      zepha::select_box2};

class ButtonBarTest : public test_support::MachineTest, public testing::WithParamInterface<Bar> {
protected:
    // The bar is drawn over an open window, as a base whose pixels must survive outside the
    // buttons.
    void SetUp() override {
        zepha::ginit();
        zepha::gwindow(50, 60, 500, 300, 1, SJIS("スタート"));
    }
};

TEST_P(ButtonBarTest, DrawsFacesOutlinesAndRaisedBevels) {
    const Bar& bar = GetParam();
    // A copy of the page taken before the bar is drawn, for the comparison outside the buttons at
    // the end.
    const pc98::Page window = page(0);
    bar.draw();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(testing::Message() << "button " << k + 1);
        const int l = bar.l(k);
        const int r = bar.r(k);
        // A column halfway along the button, well away from the corners, where the horizontal
        // bevel lines can be probed without meeting the vertical ones.
        const int m = (l + r) / 2;
        EXPECT_TRUE(all_pixels(page(0), Area{l, 250, r, 250}, 0));
        EXPECT_TRUE(all_pixels(page(0), Area{l, 280, r, 280}, 0));
        EXPECT_TRUE(all_pixels(page(0), Area{l, 250, l, 280}, 0));
        EXPECT_TRUE(all_pixels(page(0), Area{r, 250, r, 280}, 0));
        // The outline takes one pixel and the bevel two, so the face starts three pixels in. Only
        // strips above and below the label are checked here; the label has its own test.
        EXPECT_TRUE(all_pixels(page(0), Area{l + 3, 253, r - 3, 257}, 7));
        EXPECT_TRUE(all_pixels(page(0), Area{l + 3, 276, r - 3, 277}, 7));
        // Light on the left and top, shade on the right and bottom; where they meet, the shade,
        // drawn later.
        EXPECT_TRUE(has_pixels(page(0), {{l + 1, 251, 15},
                                         {m, 251, 15},
                                         {m, 252, 15},
                                         {l + 1, 265, 15},
                                         {l + 2, 265, 15},
                                         {l + 2, 252, 15},
                                         {l + 1, 252, 15},
                                         {m, 279, 12},
                                         {m, 278, 12},
                                         {r - 1, 265, 12},
                                         {r - 2, 265, 12},
                                         {r - 1, 251, 12},
                                         {l + 1, 279, 12},
                                         {r - 2, 252, 12},
                                         {l + 2, 278, 12},
                                         {r - 1, 279, 12}}));
    }
    // The bar draws inside its buttons only; the blanks between the labels draw nothing.
    std::vector<Area> buttons;
    for (int k = 0; k < 3; ++k) {
        buttons.push_back({bar.l(k), 250, bar.r(k), 280});
    }
    EXPECT_TRUE(same_pixels_except(window, page(0), buttons));
    // The drawing state the bar leaves behind is pinned as well, because later drawing that does
    // not set its own colour or fill would inherit it.
    EXPECT_EQ(graphics().colour(), 0);
    EXPECT_EQ(graphics().fill_pattern(), 1);
    EXPECT_EQ(graphics().fill_colour(), 7);
}

// Dark text with a light copy one pixel right of and below it, on the grey faces.
TEST_P(ButtonBarTest, CaptionIsDarkOverItsLightCopy) {
    const Bar& bar = GetParam();
    bar.draw();
    // The caption is drawn again on a separate page of plain face colour, so the expected pixels
    // come from the font and hold for any glyph shapes.
    auto expected = test_support::scratch_device(7);
    // The light copy goes first, so that the dark text wins wherever the two overlap.
    expected->set_colour(15);
    expected->out_text(bar.caption_x + 1, 259, bar.caption);
    expected->set_colour(0);
    expected->out_text(bar.caption_x, 258, bar.caption);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(testing::Message() << "button " << k + 1);
        // Only the faces are compared, since the scratch page has no outlines, bevels or window.
        EXPECT_TRUE(
            same_pixels(expected->page(0), page(0), Area{bar.l(k) + 3, 253, bar.r(k) - 3, 277}));
        // Without this check a label missing from a button would pass unseen if the caption string
        // had only blanks there.
        EXPECT_FALSE(all_pixels(page(0), Area{bar.l(k) + 3, 253, bar.r(k) - 3, 277}, 7))
            << "each button carries its label";
    }
}

TEST_P(ButtonBarTest, PressedLookSwapsTheBevelColoursOfThatButtonOnly) {
    const Bar& bar = GetParam();
    bar.draw();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(testing::Message() << "button " << k + 1);
        // Taken anew for each button, after the previous one was raised again, so each press is
        // compared with the state just before it.
        const pc98::Page raised = page(0);
        bar.press[k]();
        const int l = bar.l(k);
        const int r = bar.r(k);
        const int m = (l + r) / 2;
        // Colours 12 and 15 change places, but not the drawing order: the right and bottom lines
        // still win at the shared corners, so (r - 1, 251) and (l + 1, 279) are now 15.
        EXPECT_TRUE(has_pixels(page(0), {{m, 251, 12},
                                         {m, 252, 12},
                                         {l + 1, 265, 12},
                                         {l + 2, 265, 12},
                                         {l + 1, 251, 12},
                                         {m, 279, 15},
                                         {m, 278, 15},
                                         {r - 1, 265, 15},
                                         {r - 2, 265, 15},
                                         {r - 1, 251, 15},
                                         {l + 1, 279, 15},
                                         {r - 2, 252, 15},
                                         {l + 2, 278, 15}}));
        // Only the bevel ring inside the outline changes.
        EXPECT_TRUE(same_pixels_except(raised, page(0),
                                       {{l + 1, 251, r - 1, 252},
                                        {l + 1, 278, r - 1, 279},
                                        {l + 1, 251, l + 2, 279},
                                        {r - 2, 251, r - 1, 279}}));
        // The right and bottom lines are drawn last, and in the pressed look they are light. After
        // raising, the last ones are the shade, hence 12 below.
        EXPECT_EQ(graphics().colour(), 15);
        bar.raise();
        // The whole page is compared, so raising must neither miss part of the bevel nor touch the
        // label or the other buttons.
        EXPECT_TRUE(same_pixels(raised, page(0)));
        EXPECT_EQ(graphics().colour(), 12);
    }
}

struct Probe {
    int x;
    int y;
};

// Strict on all four sides: the outline and the gaps hit nothing and draw nothing.
TEST_P(ButtonBarTest, HitTestCountsOnlyTheInsideOfAButton) {
    const Bar& bar = GetParam();
    bar.draw();
    const pc98::Page drawn = page(0);
    for (int k = 0; k < 3; ++k) {
        const int l = bar.l(k);
        const int r = bar.r(k);
        const int m = (l + r) / 2;
        // One pixel inside each side, then two opposite corners. For the first confirmation button
        // the outermost hits are columns 91 and 189 and rows 251 and 279.
        for (const Probe& hit : {Probe{l + 1, 265}, Probe{r - 1, 265}, Probe{m, 251}, Probe{m, 279},
                                 Probe{l + 1, 251}, Probe{r - 1, 279}}) {
            SCOPED_TRACE(testing::Message() << "(" << hit.x << ", " << hit.y << ")");
            EXPECT_EQ(bar.hit(hit.x, hit.y), k + 1);
            // Undoes the pressed look the hit has drawn; otherwise the comparisons with the
            // freshly drawn bar below would fail.
            bar.raise();
        }
        // Points on the outline itself, then one pixel beyond it on each side, then two outline
        // corners.
        for (const Probe& miss :
             {Probe{l, 265}, Probe{r, 265}, Probe{m, 250}, Probe{m, 280}, Probe{l - 1, 265},
              Probe{r + 1, 265}, Probe{m, 249}, Probe{m, 281}, Probe{l, 250}, Probe{r, 280}}) {
            SCOPED_TRACE(testing::Message() << "(" << miss.x << ", " << miss.y << ")");
            EXPECT_EQ(bar.hit(miss.x, miss.y), 0);
            EXPECT_TRUE(same_pixels(drawn, page(0)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bars, ButtonBarTest, testing::Values(kConfirmation, kResultMenu),
                         [](const testing::TestParamInfo<Bar>& info) {
                             // Names are given by position, so they must follow the order of the
                             // values above. Bar::name cannot serve, since its blanks and hyphens
                             // are not allowed in a test name.
                             return info.index == 0 ? std::string("Confirmation")
                                                    : std::string("ResultMenu");
                         });

// A point and the button each bar should report there. At (180, 265) the confirmation bar's first
// button, 90-190, is hit, while the result menu has its gap between 170 and 185, so the pair is 1
// and 0.
struct Case {
    int p;
    int q;
    int confirmation;
    int result_menu;
};

// The two bars side by side over the same points, the gaps included.
constexpr Case kCases[] = {
    {180, 265, 1, 0}, {300, 265, 2, 3}, {190, 265, 0, 2}, {210, 265, 0, 2}, {230, 265, 0, 2},
    {330, 265, 0, 3}, {350, 265, 0, 3}, {370, 265, 0, 3}, {170, 265, 1, 0}, {177, 265, 1, 0},
    {185, 265, 1, 0}, {275, 265, 2, 0}, {282, 265, 2, 0}, {290, 265, 2, 0}, {91, 265, 1, 1},
    {469, 265, 3, 0}, {379, 265, 3, 3}, {380, 265, 3, 0}, {300, 251, 2, 3}, {300, 280, 0, 0},
};

class BothBarsTest : public test_support::MachineTest {};

TEST_F(BothBarsTest, HitTestsAtTheSamePoints) {
    // Neither bar is drawn here and nothing is raised between points: the answer must follow from
    // the coordinates alone, whatever is on the screen.
    zepha::ginit();
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "(" << c.p << ", " << c.q << ")");
        EXPECT_EQ(zepha::select_box(c.p, c.q), c.confirmation);
        EXPECT_EQ(zepha::select_box2(c.p, c.q), c.result_menu);
    }
}

// Press button 2, raise, and the screen is as it was right after the bar was drawn.
TEST_F(BothBarsTest, PressingButtonTwoThenRaisingRestoresTheBarExactly) {
    zepha::ginit();
    zepha::gwindow(50, 60, 500, 300, 1, SJIS("スタート"));
    zepha::put_yn();
    const pc98::Page confirmation = page(0);
    EXPECT_EQ(zepha::select_box(280, 265), 2);
    // Makes sure the press drew something; otherwise the check after raising would pass without
    // proving anything.
    EXPECT_FALSE(same_pixels(confirmation, page(0)));
    zepha::put_yn_pull();
    EXPECT_TRUE(same_pixels(confirmation, page(0)));

    // The second window is opened over what the first part left on the page, so the reference copy
    // for the result menu is taken only after its own bar is drawn.
    zepha::gwindow(50, 60, 400, 300, 1, SJIS("表示データ"));
    zepha::put_yn2();
    const pc98::Page result_menu = page(0);
    // Column 230 is inside the result menu's second button, 185-275, though on the confirmation
    // bar it is an outline and hits nothing.
    EXPECT_EQ(zepha::select_box2(230, 265), 2);
    EXPECT_FALSE(same_pixels(result_menu, page(0)));
    zepha::put_yn_pull2();
    EXPECT_TRUE(same_pixels(result_menu, page(0)));
}

}  // namespace
