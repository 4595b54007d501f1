// Start-up and backdrop: the device opened, the mouse driver checked and the pointer parked,
// the text plane and page cleared, the interleave backdrop and the main window over it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "machine_fixture.h"
#include "routines.h"

namespace {

using test_support::all_pixels;
using test_support::Area;
using test_support::has_pixels;
using test_support::pixel;
using test_support::same_pixels;

// Colour 7 where (x div 2) + y is even, colour 0 where it is odd.
int backdrop_colour(int x, int y) {
    // Halving x pairs the columns: in row 0 columns 0 and 1 are colour 7 and columns 2 and 3
    // colour 0, and each further row swaps the two.
    return (x / 2 + y) % 2 == 0 ? 7 : 0;
}

// Accepts only half-width spaces. A full-width blank takes a lead and a trail cell and counts as
// text here.
bool text_plane_blank(const pc98::Console& console) {
    for (int row = 0; row < pc98::Console::kRows; ++row) {
        for (int column = 0; column < pc98::Console::kColumns; ++column) {
            const pc98::Cell& cell = console.cell(column, row);
            if (cell.kind != pc98::CellKind::Single || cell.bytes[0] != ' ') {
                return false;
            }
        }
    }
    return true;
}

class StartupTest : public test_support::MachineTest {};

TEST_F(StartupTest, GinitOpensTheDeviceOnPageZero) {
    EXPECT_EQ(zepha::ginit(), 0);
    EXPECT_TRUE(graphics().is_open());
    EXPECT_EQ(graphics().active_page(), 0);
    EXPECT_EQ(graphics().visual_page(), 0);
}

TEST_F(StartupTest, PointerIsShownAtTheTopRightAfterInitAndEveryClear) {
    zepha::ginit();
    zepha::ms_point_init();
    EXPECT_TRUE(machine().mouse().pointer_visible());
    EXPECT_EQ(machine().mouse().x(), 639);
    EXPECT_EQ(machine().mouse().y(), 0);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "ms_clr " << round + 1);
        // The pointer is moved away and hidden before each call, so ms_clr itself has to both park
        // it and show it again.
        machine().mouse().move_to(100 + round, 200);
        zepha::ms_csr_off();
        zepha::ms_clr();
        EXPECT_TRUE(machine().mouse().pointer_visible());
        EXPECT_EQ(machine().mouse().x(), 639);
        EXPECT_EQ(machine().mouse().y(), 0);
    }
}

// A device that does not open ends the program with status 1 and says why in one line.
TEST(StartupWithoutGraphics, SaysWhyAndEndsWithStatusOne) {
    pc98::NullHost host;
    pc98::MachineOptions options;
    options.graphics_fail = true;
    pc98::Machine machine(host, options);
    machine.make_current();
    // No exit gives -1, so a ginit that simply returned would fail the status check.
    int status = -1;
    ::testing::internal::CaptureStderr();
    try {
        zepha::ginit();
    } catch (const pc98::ProgramExit& end) {
        status = end.status;
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find("graphics device did not open"), std::string::npos) << said;
    // The first newline must also be the last character, which makes the message exactly one line.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_FALSE(machine.graphics().is_open());
}

// The message on the text plane, one key taken, status 1, and nothing drawn after the message.
TEST(StartupWithoutMouse, SaysSoWaitsForOneKeyAndEndsWithStatusOne) {
    // The machine writes its console output to this temporary stream, so the message can be
    // compared byte for byte.
    std::FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    pc98::NullHost host;
    pc98::MachineOptions options;
    options.mouse = pc98::MouseDriver::Missing;
    options.trace = trace;
    pc98::Machine machine(host, options);
    machine.make_current();
    zepha::ginit();
    machine.keyboard().press('a');
    // The second key is there to be left over: one key remaining shows that exactly one was taken.
    machine.keyboard().press('b');
    // The revisions are noted after ginit, so only drawing or pointer changes made by
    // ms_point_init could alter them.
    const auto drawn = machine.graphics().revision();
    const auto pointer = machine.mouse().revision();

    int status = -1;
    try {
        zepha::ms_point_init();
    } catch (const pc98::ProgramExit& end) {
        status = end.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(machine.keyboard().size(), 1u);
    EXPECT_EQ(machine.graphics().revision(), drawn);
    EXPECT_EQ(machine.mouse().revision(), pointer);
    EXPECT_FALSE(machine.mouse().pointer_visible());

    // "mouse.sys をデバイスしてください！\n" in Shift-JIS, and not a byte more.
    const std::string expected =
        "mouse.sys "
        "\x82\xf0\x83\x66\x83\x6f\x83\x43\x83\x58\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2"
        "\x81\x49\n";
    std::fflush(trace);
    // A stream that has been written must be flushed or repositioned before it is read, and
    // reading has to start from the first byte.
    std::rewind(trace);
    std::string written;
    // The byte is kept as an int so that EOF stays distinct from every byte value.
    for (int byte = std::fgetc(trace); byte != EOF; byte = std::fgetc(trace)) {
        written.push_back(static_cast<char>(byte));
    }
    std::fclose(trace);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(machine.console().cell(0, 0).bytes[0], 'm');
    // The newline that ends the message has moved the cursor from row 0 to row 1.
    EXPECT_EQ(machine.console().cursor_row(), 1);
}

TEST_F(StartupTest, ClearEmptiesTheTextPlaneAndTheActivePageOnly) {
    zepha::ginit();
    pc98::printf("some text");
    pc98::setactivepage(1);
    // Both pages are filled with colour 4 and page 0 is left active, so a clear that reached the
    // other page would show as lost colour on page 1.
    pc98::setfillstyle(1, 4);
    pc98::bar(0, 0, 639, 399);
    pc98::setactivepage(0);
    pc98::bar(0, 0, 639, 399);

    zepha::clear();
    EXPECT_TRUE(text_plane_blank(machine().console()));
    EXPECT_TRUE(all_pixels(page(0), test_support::kWholeScreen, 0));
    EXPECT_TRUE(all_pixels(page(1), test_support::kWholeScreen, 4));
}

TEST_F(StartupTest, BackdropIsTheFineInterleaveOverTheWholePage) {
    zepha::ginit();
    zepha::bkfill();
    for (int y = 0; y < pc98::kScreenHeight; ++y) {
        for (int x = 0; x < pc98::kScreenWidth; ++x) {
            // ASSERT stops at the first wrong pixel; otherwise a broken pattern could report a
            // failure for each of the 256,000 pixels.
            ASSERT_EQ(pixel(page(0), x, y), backdrop_colour(x, y)) << "(" << x << ", " << y << ")";
        }
    }
    // The backdrop's fill style stays in force after the call; init_window, tested below, ends
    // with pattern 1 and colour 15 instead.
    EXPECT_EQ(graphics().fill_pattern(), 9);
    EXPECT_EQ(graphics().fill_colour(), 7);
}

TEST_F(StartupTest, InitWindowLeavesTheBackdropAsATenPixelMargin) {
    zepha::ginit();
    // Text already on the screen must be gone once the window is up, which the blank text plane
    // below confirms.
    pc98::printf("left over");
    zepha::init_window(SJIS("プログラム マネージャ - ［ Zepha  Ver.1.0 ］"));

    EXPECT_TRUE(
        has_pixels(page(0), {{0, 0, 7}, {1, 0, 7}, {2, 1, 7}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}}));
    for (int y = 0; y < pc98::kScreenHeight; ++y) {
        for (int x = 0; x < pc98::kScreenWidth; ++x) {
            // The window covers columns 10 to 629 and rows 10 to 389, bounds included, which
            // leaves ten pixels of backdrop on each side.
            if (x < 10 || x > 629 || y < 10 || y > 389) {
                ASSERT_EQ(pixel(page(0), x, y), backdrop_colour(x, y))
                    << "(" << x << ", " << y << ")";
            }
        }
    }
    // The main window (10, 10, 629, 389) stands inside the margin.
    EXPECT_TRUE(has_pixels(page(0), {{10, 10, 0}, {629, 389, 0}, {11, 200, 7}, {40, 20, 1}}));
    EXPECT_TRUE(all_pixels(page(0), Area{14, 54, 625, 385}, 15));
    EXPECT_TRUE(text_plane_blank(machine().console()));
    EXPECT_EQ(graphics().colour(), 12);
    EXPECT_EQ(graphics().fill_pattern(), 1);
    EXPECT_EQ(graphics().fill_colour(), 15);
    // In BGI terms, 0 and 2 mean text placed by its left and top edges.
    EXPECT_EQ(graphics().text_horizontal(), 0);
    EXPECT_EQ(graphics().text_vertical(), 2);
}

TEST_F(StartupTest, InitWindowOnThePageOneLeavesPageZeroAsItWas) {
    zepha::ginit();
    zepha::init_window(SJIS("データ処理 Ｗｉｎｄｏｗ"));
    pc98::setcolor(4);
    // The line gives page 0 content that a stray redraw of its window would wipe out.
    pc98::line(20, 100, 600, 300);
    // This is a copy taken before the second window is drawn; a reference would follow the page
    // and always compare equal.
    const pc98::Page before = page(0);

    pc98::setactivepage(1);
    zepha::init_window(SJIS("Ｒ 関数"));
    EXPECT_TRUE(same_pixels(before, page(0)));
    EXPECT_EQ(graphics().active_page(), 1);
    // Page 1 has its own backdrop corner and title bar, so the second window really was drawn
    // there.
    EXPECT_EQ(pixel(page(1), 0, 0), 7);
    EXPECT_EQ(pixel(page(1), 40, 20), 1);
}

}  // namespace
