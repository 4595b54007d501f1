// The window renderer: the main window's pixels, bevels, arrowheads, menu words by width, the
// title, the palette entries it sets and the state it leaves.
#include <gtest/gtest.h>

#include <cstring>

#include "machine_fixture.h"
#include "platform/frame.h"
#include "routines.h"

namespace {

using test_support::all_pixels;
using test_support::Area;
using test_support::has_pixels;
using test_support::pixel;
using test_support::same_pixels;

class GwinTest : public test_support::MachineTest {
protected:
    void SetUp() override { zepha::ginit(); }
};

// The main window (10, 10, 629, 389): L 13, T 13, R 626, B 386.
TEST_F(GwinTest, MainWindowFrameBarsAndBoxes) {
    EXPECT_EQ(zepha::gwindow(10, 10, 629, 389, 1, ""), 0);
    const pc98::Page& p = page(0);

    // Frame: black on its outer and inner edges, grey between.
    EXPECT_TRUE(
        has_pixels(p, {{10, 10, 0},   {629, 10, 0},  {10, 389, 0},  {629, 389, 0}, {10, 200, 0},
                       {11, 200, 7},  {12, 200, 7},  {13, 200, 0},  {626, 200, 0}, {627, 200, 7},
                       {628, 200, 7}, {629, 200, 0}, {300, 10, 0},  {300, 11, 7},  {300, 12, 7},
                       {300, 13, 0},  {300, 386, 0}, {300, 387, 7}, {300, 388, 7}, {300, 389, 0}}));
    // Title bar: the title colour from L+21 to R-41, rows T+1 to T+19; its bottom outline row
    // T+20 also crosses the side frames.
    EXPECT_TRUE(all_pixels(p, Area{34, 14, 585, 32}, 1));
    EXPECT_TRUE(has_pixels(p, {{33, 20, 0},
                               {586, 20, 0},
                               {11, 33, 0},
                               {12, 33, 0},
                               {627, 33, 0},
                               {628, 33, 0},
                               {300, 33, 0}}));
    // System-menu box (13, 13)-(33, 33): grey, outlined, a white bar with a dark-grey shadow.
    EXPECT_TRUE(has_pixels(
        p, {{13, 20, 0},  {33, 20, 0},  {20, 13, 0},  {20, 33, 0},  {14, 14, 7},  {32, 32, 7},
            {15, 30, 7},  {17, 21, 0},  {29, 21, 0},  {17, 23, 0},  {29, 23, 0},  {18, 22, 15},
            {23, 22, 15}, {28, 22, 15}, {18, 24, 12}, {30, 24, 12}, {30, 22, 12}, {30, 23, 12},
            {17, 24, 7},  {31, 24, 7},  {30, 21, 7},  {16, 22, 7}}));
    // Document-menu box: columns 13 to 31, no outline on its right.
    EXPECT_TRUE(has_pixels(p, {{14, 34, 7},
                               {31, 52, 7},
                               {31, 40, 7},
                               {32, 40, 15},
                               {19, 41, 0},
                               {27, 41, 0},
                               {19, 43, 0},
                               {27, 43, 0},
                               {20, 42, 15},
                               {26, 42, 15},
                               {20, 44, 12},
                               {28, 44, 12},
                               {28, 42, 12},
                               {28, 43, 12},
                               {19, 44, 7},
                               {29, 44, 7},
                               {28, 41, 7}}));
    // Menu bar (13, 33)-(626, 53), white inside away from the words.
    EXPECT_TRUE(has_pixels(p, {{13, 45, 0},
                               {626, 45, 0},
                               {300, 53, 0},
                               {33, 40, 15},
                               {37, 45, 15},
                               {500, 40, 15},
                               {605, 40, 15}}));
    // Minimise (586, 13)-(606, 33), maximise (606, 13)-(626, 33), restore (606, 33)-(626, 53).
    EXPECT_TRUE(has_pixels(p, {{586, 25, 0},
                               {596, 13, 0},
                               {596, 33, 0},
                               {606, 25, 0},
                               {616, 13, 0},
                               {626, 25, 0},
                               {616, 33, 0},
                               {606, 45, 0},
                               {616, 53, 0},
                               {626, 45, 0},
                               {590, 28, 7},
                               {610, 28, 7},
                               {610, 49, 7}}));
    // Client area.
    EXPECT_TRUE(all_pixels(p, Area{14, 54, 625, 385}, 15));
}

struct Button {
    const char* name;
    int q;  // right edge
    int v;  // top edge
};

// Two pixels of white on the left and top, dark grey on the right and bottom; where they meet,
// dark grey, because every highlight is drawn before any shadow.
TEST_F(GwinTest, BevelsEndInDarkGreyWhereHighlightAndShadowMeet) {
    zepha::gwindow(10, 10, 629, 389, 1, "");
    for (const Button& b :
         {Button{"maximise", 626, 13}, Button{"minimise", 606, 13}, Button{"restore", 626, 33}}) {
        SCOPED_TRACE(b.name);
        const int q = b.q;
        const int v = b.v;
        EXPECT_TRUE(has_pixels(
            page(0),
            {{q - 1, v + 1, 12}, {q - 19, v + 19, 12}, {q - 2, v + 2, 12}, {q - 18, v + 18, 12}}));
        EXPECT_TRUE(has_pixels(page(0), {{q - 19, v + 1, 15},
                                         {q - 19, v + 10, 15},
                                         {q - 10, v + 1, 15},
                                         {q - 18, v + 2, 15},
                                         {q - 18, v + 10, 15},
                                         {q - 10, v + 2, 15},
                                         {q - 1, v + 10, 12},
                                         {q - 10, v + 19, 12},
                                         {q - 2, v + 10, 12},
                                         {q - 10, v + 18, 12},
                                         {q - 1, v + 19, 12},
                                         {q - 2, v + 18, 12},
                                         {q - 3, v + 3, 7},
                                         {q - 17, v + 17, 7}}));
    }
}

struct Arrowhead {
    const char* name;
    int bx;
    int by;
    int d;  // +1 down, -1 up
};

// Solid triangles of rows 7, 5, 3 and 1 pixels wide; lines 5 and 6 meet at bx+4, which is
// inside the row above the tip.
TEST_F(GwinTest, ArrowheadsAreSolidTrianglesOnTheirBases) {
    zepha::gwindow(10, 10, 629, 389, 1, "");
    for (const Arrowhead& a :
         {Arrowhead{"minimise", 593, 22, 1}, Arrowhead{"restore, lower", 613, 44, 1},
          Arrowhead{"maximise", 613, 24, -1}, Arrowhead{"restore, upper", 613, 41, -1}}) {
        SCOPED_TRACE(a.name);
        const int bx = a.bx;
        const int by = a.by;
        const int d = a.d;
        EXPECT_TRUE(all_pixels(page(0), Area{bx, by, bx + 6, by}, 0));
        EXPECT_TRUE(all_pixels(page(0), Area{bx + 1, by + d, bx + 5, by + d}, 0));
        EXPECT_TRUE(all_pixels(page(0), Area{bx + 2, by + 2 * d, bx + 4, by + 2 * d}, 0));
        EXPECT_TRUE(has_pixels(page(0), {{bx + 3, by + 3 * d, 0},
                                         {bx + 4, by + 2 * d, 0},
                                         {bx - 1, by, 7},
                                         {bx + 7, by, 7},
                                         {bx, by + d, 7},
                                         {bx + 6, by + d, 7},
                                         {bx + 1, by + 2 * d, 7},
                                         {bx + 5, by + 2 * d, 7},
                                         {bx + 2, by + 3 * d, 7},
                                         {bx + 4, by + 3 * d, 7},
                                         {bx + 3, by + 4 * d, 7},
                                         {bx + 3, by - d, 7}}));
    }
}

struct MenuBand {
    int width;
    const char* text;  // nullptr: no words
};

// The words are the one text that the width selects, with its top left at (L+25, T+23).
TEST_F(GwinTest, MenuWordsAreChosenByWidth) {
    const char* four = SJIS("アイコン(F)  オプション(O)  ウィンドウ(W)  ヘルプ(H)");
    const char* three = SJIS("アイコン(F)  ウィンドウ(W)  ヘルプ(H)");
    const char* two = SJIS("表示(V)  ヘルプ(H)");
    const char* help = SJIS("ヘルプ(H)");
    const char* view = SJIS("表示(V)");
    for (const MenuBand& band :
         {MenuBand{470, four}, MenuBand{469, three}, MenuBand{350, three}, MenuBand{349, two},
          MenuBand{200, two}, MenuBand{199, help}, MenuBand{180, help}, MenuBand{179, view},
          MenuBand{160, view}, MenuBand{159, nullptr}}) {
        SCOPED_TRACE(testing::Message() << "width " << band.width);
        const int x1 = 10;
        const int y1 = 60;
        const int x2 = x1 + band.width;
        const int l = x1 + 3;
        const int t = y1 + 3;
        const int r = x2 - 3;
        graphics().clear_device();
        zepha::gwindow(x1, y1, x2, y1 + 240, 1, "");

        auto expected = test_support::scratch_device(15);
        if (band.text != nullptr) {
            expected->set_colour(0);
            expected->out_text(l + 25, t + 23, band.text);
            ASSERT_FALSE(all_pixels(expected->page(0), Area{l + 25, t + 23, r - 21, t + 38}, 15));
        }
        // Between the document-menu box and the restore button, inside the menu bar's outline.
        EXPECT_TRUE(same_pixels(expected->page(0), page(0), Area{l + 19, t + 21, r - 21, t + 39}));
        // The boxes and buttons stand at every width.
        EXPECT_TRUE(has_pixels(page(0), {{l + 20, t + 10, 0},
                                         {r - 40, t + 10, 0},
                                         {r - 20, t + 10, 0},
                                         {r - 20, t + 30, 0},
                                         {r - 1, t + 1, 12},
                                         {r - 19, t + 21, 15},
                                         {l + 10, t + 35, 7}}));
    }
}

// At the lower bound of each band the text ends left of the restore button: 416, 296 and 144
// pixels from L+25.
TEST_F(GwinTest, MenuWordsEndLeftOfTheRestoreButton) {
    struct End {
        int width;
        int last_column;  // relative to x1
    };
    for (const End& end : {End{470, 443}, End{350, 323}, End{200, 171}}) {
        SCOPED_TRACE(testing::Message() << "width " << end.width);
        graphics().clear_device();
        zepha::gwindow(0, 60, end.width, 300, 1, "");
        EXPECT_TRUE(all_pixels(page(0), Area{end.last_column + 1, 84, end.width - 24, 102}, 15));
        // and the text does reach that far: ink in its last two cells, "H)".
        int last_cells_ink = 0;
        for (int y = 84; y <= 102; ++y) {
            for (int x = end.last_column - 15; x <= end.last_column; ++x) {
                last_cells_ink += pixel(page(0), x, y) == 0 ? 1 : 0;
            }
        }
        EXPECT_GT(last_cells_ink, 0);
    }
}

struct TitleCase {
    int x1, y1, x2, y2;
};

// Centred at ((x1 + x2) / 2, T + 11): the left edge at x - 4n + 1 and the top at y - 8.
TEST_F(GwinTest, TitleIsCentredInWhite) {
    for (const TitleCase& w : {TitleCase{10, 10, 629, 389}, TitleCase{50, 60, 401, 300}}) {
        SCOPED_TRACE(testing::Message() << "window from x " << w.x1 << " to " << w.x2);
        graphics().clear_device();
        zepha::gwindow(w.x1, w.y1, w.x2, w.y2, 1, "Zepha");
        const int x = (w.x1 + w.x2) / 2;
        const int t = w.y1 + 3;
        auto expected = test_support::scratch_device(1);
        expected->set_colour(15);
        expected->out_text(x - 4 * 5 + 1, t + 11 - 8, "Zepha");
        EXPECT_TRUE(
            same_pixels(expected->page(0), page(0), Area{w.x1 + 24, t + 1, w.x2 - 44, t + 19}));
    }
}

// 74 characters, 592 pixels from column 24 to 615: wider than the bar between the boxes, which
// cut it off at both ends.
TEST_F(GwinTest, LongTitleIsOverpaintedByTheBoxes) {
    char title[75];
    std::memset(title, 'M', 74);
    title[74] = '\0';

    pc98::setactivepage(1);
    zepha::gwindow(10, 10, 629, 389, 1, "");
    pc98::setactivepage(0);
    zepha::gwindow(10, 10, 629, 389, 1, title);

    auto expected = test_support::scratch_device(1);
    expected->set_colour(15);
    expected->out_text(24, 16, title);
    EXPECT_TRUE(same_pixels(expected->page(0), page(0), Area{34, 14, 585, 32}));
    // The text reaches under the boxes, and none of it shows there.
    int under_boxes = 0;
    for (int y = 16; y <= 31; ++y) {
        for (int x = 24; x <= 615; ++x) {
            if ((x < 34 || x > 585) && pixel(expected->page(0), x, y) == 15) {
                ++under_boxes;
            }
        }
    }
    EXPECT_GT(under_boxes, 0);
    EXPECT_TRUE(same_pixels(page(1), page(0), Area{10, 10, 33, 389}));
    EXPECT_TRUE(same_pixels(page(1), page(0), Area{586, 10, 629, 389}));
    EXPECT_TRUE(same_pixels(page(1), page(0), Area{34, 10, 585, 13}));
    EXPECT_TRUE(same_pixels(page(1), page(0), Area{34, 33, 585, 389}));
}

TEST_F(GwinTest, ReplacesEveryPixelInsideItsRectangleAndNoneOutside) {
    pc98::setfillstyle(1, 4);
    pc98::bar(0, 0, 639, 399);
    zepha::gwindow(50, 60, 400, 300, 1, SJIS("表示データ"));
    EXPECT_TRUE(all_pixels(page(0), Area{0, 0, 639, 59}, 4));
    EXPECT_TRUE(all_pixels(page(0), Area{0, 301, 639, 399}, 4));
    EXPECT_TRUE(all_pixels(page(0), Area{0, 60, 49, 300}, 4));
    EXPECT_TRUE(all_pixels(page(0), Area{401, 60, 639, 300}, 4));
    for (int y = 60; y <= 300; ++y) {
        for (int x = 50; x <= 400; ++x) {
            ASSERT_NE(pixel(page(0), x, y), 4) << "(" << x << ", " << y << ") kept what was there";
        }
    }
}

// The palette is the device's, not a page's: pixels of colours 1 and 12 already on the other
// page show the new levels too.
TEST_F(GwinTest, PaletteEntriesOneAndTwelveActOnBothPages) {
    pc98::setactivepage(1);
    pc98::putpixel(5, 5, 1);
    pc98::putpixel(6, 5, 12);
    pc98::setactivepage(0);
    zepha::gwindow(50, 60, 400, 300, 1, "");

    EXPECT_EQ(graphics().palette()[1], (pc98::Rgb4{0, 0, 10}));
    EXPECT_EQ(graphics().palette()[12], (pc98::Rgb4{6, 6, 6}));
    EXPECT_EQ(pixel(page(1), 5, 5), 1);
    EXPECT_EQ(pixel(page(1), 6, 5), 12);

    pc98::setvisualpage(1);
    std::vector<std::uint32_t> frame(pc98::kFrameWidth * pc98::kFrameHeight);
    pc98::compose_frame(machine(), pc98::CursorPhase::Hidden, frame);
    EXPECT_EQ(frame[5 * pc98::kFrameWidth + 5], 0x0000AAu);
    EXPECT_EQ(frame[5 * pc98::kFrameWidth + 6], 0x666666u);

    zepha::gwindow(10, 10, 629, 389, 1, "");
    EXPECT_EQ(graphics().palette()[1], (pc98::Rgb4{0, 0, 10}));
    EXPECT_EQ(graphics().palette()[12], (pc98::Rgb4{6, 6, 6}));
}

TEST_F(GwinTest, LeavesColourTwelveSolidWhiteFillAndLeftTopText) {
    pc98::setcolor(4);
    pc98::setfillstyle(9, 4);
    pc98::settextjustify(1, 1);
    zepha::gwindow(50, 60, 500, 300, 1, SJIS("スタート"));
    EXPECT_EQ(graphics().colour(), 12);
    EXPECT_EQ(graphics().fill_pattern(), 1);
    EXPECT_EQ(graphics().fill_colour(), 15);
    EXPECT_EQ(graphics().text_horizontal(), 0);
    EXPECT_EQ(graphics().text_vertical(), 2);
    EXPECT_EQ(graphics().active_page(), 0);
}

TEST_F(GwinTest, ReturnsZeroForEveryInput) {
    EXPECT_EQ(zepha::gwindow(0, 0, 639, 399, 1, "x"), 0);
    EXPECT_EQ(zepha::gwindow(100, 100, 120, 120, 4, ""), 0);
    EXPECT_EQ(zepha::gwindow(600, 380, 900, 700, 1, "off the screen"), 0);
    EXPECT_EQ(zepha::gwindow(400, 300, 50, 60, 1, "reversed"), 0);
}

}  // namespace
