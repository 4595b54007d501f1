// The result windows over either page: drawn on the page on view, the rectangle put back pixel
// for pixel after the key, the other page untouched; the image handed over by the closing-menu
// window; no image held when none could be allocated. And the page flip.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>

#include "machine_fixture.h"
#include "routines.h"

namespace {

using test_support::Area;
using test_support::has_pixels;
using test_support::same_pixels;

using TextPlane = std::array<pc98::Cell, pc98::Console::kColumns * pc98::Console::kRows>;

TextPlane text_plane(const pc98::Console& console) {
    TextPlane cells;
    for (int row = 0; row < pc98::Console::kRows; ++row) {
        for (int column = 0; column < pc98::Console::kColumns; ++column) {
            cells[row * pc98::Console::kColumns + column] = console.cell(column, row);
        }
    }
    return cells;
}

bool in_echo_area(int column, int row) {
    return 7 <= row && row <= 13 && 8 <= column && column <= 51;
}

// A blank, half-width or full-width.
bool blank(const pc98::Cell& cell) {
    if (cell.kind == pc98::CellKind::Lead) {
        return cell.bytes[0] == 0x81 && cell.bytes[1] == 0x40;
    }
    return cell.kind == pc98::CellKind::Single && cell.bytes[0] == ' ';
}

bool full_width_blank_or_blank(const pc98::Console& console, int column, int row) {
    const pc98::Cell& cell = console.cell(column, row);
    if (cell.kind == pc98::CellKind::Trail) {
        return blank(console.cell(column - 1, row));
    }
    return blank(cell);
}

// Looks at the machine whenever the program waits for a key, then presses one.
class LookThenKeyHost final : public pc98::Host {
public:
    void on_wait(pc98::WaitKind kind, bool) override {
        if (kind != pc98::WaitKind::KeyRead) {
            return;
        }
        ++key_waits;
        pages[0] = std::make_unique<pc98::Page>(machine->graphics().page(0));
        pages[1] = std::make_unique<pc98::Page>(machine->graphics().page(1));
        active_page = machine->graphics().active_page();
        echo_row_7 = machine->console().cell(8, 7);
        machine->keyboard().press(' ');
    }
    void on_bell() override {}

    pc98::Machine* machine = nullptr;
    int key_waits = 0;
    std::unique_ptr<pc98::Page> pages[2];
    int active_page = -1;
    pc98::Cell echo_row_7;
};

// A machine in the middle of a run: the plot page with its axes and a red track on page 0, the
// R page on page 1, the collision figures at column 65.
struct RunningMachine {
    explicit RunningMachine(pc98::MachineOptions options = {}) : machine(host, options) {
        host.machine = &machine;
        machine.make_current();
        zepha::reset_program_state();
        zepha::ginit();
        pc98::setactivepage(1);
        zepha::init_window(SJIS("Ｒ 関数"));
        zepha::flame3();
        pc98::setcolor(4);
        for (int x = 60; x < 500; x += 3) {
            pc98::putpixel(x, 340 - x / 3, 4);
        }
        pc98::setactivepage(0);
        zepha::init_window(SJIS("データ処理 Ｗｉｎｄｏｗ"));
        zepha::flame1();
        pc98::setcolor(4);
        pc98::line(40, 70, 580, 360);
        zepha::locate(65, 4);
        pc98::printf("No. %5.0lf", 120.0);
        zepha::locate(65, 5);
        pc98::printf("R  = %7.3lf", 12.5);
        before[0] = std::make_unique<pc98::Page>(machine.graphics().page(0));
        before[1] = std::make_unique<pc98::Page>(machine.graphics().page(1));
        text_before = text_plane(machine.console());
    }

    const pc98::Page& page(int index) const { return machine.graphics().page(index); }

    LookThenKeyHost host;
    pc98::Machine machine;
    std::unique_ptr<pc98::Page> before[2];
    TextPlane text_before;
};

void open_r_window(int v_page) {
    zepha::r_window(0.1, 100.0, 10.0, 0.0, 0.5, 0.0, 1, v_page, SJIS("表示データ"));
}

void open_rr_window(int v_page) {
    zepha::rr_window(0.1, 100.0, 10.0, 0.0, 0.5, 0.0, 1, v_page, SJIS("表示データ"));
}

// The window's own pixels: its corner, its navy title bar, its white client area.
bool shows_window(const pc98::Page& page) {
    return has_pixels(page, {{50, 60, 0}, {400, 300, 0}, {100, 70, 1}, {200, 200, 15}});
}

struct PageCase {
    int v_page;
    int active_on_entry;
    int drawn_on;
};

void PrintTo(const PageCase& c, std::ostream* out) {
    *out << "v_page " << c.v_page << ", page " << c.active_on_entry << " active on entry";
}

class RWindowTest : public testing::TestWithParam<PageCase> {};

TEST_P(RWindowTest, DrawsOnThePageOnViewAndPutsEverythingBack) {
    const PageCase c = GetParam();
    auto run = std::make_unique<RunningMachine>();
    const int other = 1 - c.drawn_on;
    pc98::setvisualpage(c.drawn_on);
    pc98::setactivepage(c.active_on_entry);
    pc98::setcolor(4);

    open_r_window(c.v_page);

    // While the key was awaited: the window on its page, the echo on the text plane.
    ASSERT_EQ(run->host.key_waits, 1);
    EXPECT_EQ(run->host.active_page, c.drawn_on);
    EXPECT_TRUE(shows_window(*run->host.pages[c.drawn_on]));
    EXPECT_TRUE(same_pixels(*run->before[other], *run->host.pages[other]));
    EXPECT_FALSE(blank(run->host.echo_row_7));

    // Afterwards: both pages as they were, the echo area blank, the rest of the text untouched.
    EXPECT_TRUE(same_pixels(*run->before[c.drawn_on], run->page(c.drawn_on)));
    EXPECT_TRUE(same_pixels(*run->before[other], run->page(other)));
    EXPECT_EQ(run->machine.graphics().active_page(), c.drawn_on);
    EXPECT_EQ(run->machine.graphics().visual_page(), c.drawn_on);
    const TextPlane text_after = text_plane(run->machine.console());
    for (int row = 0; row < pc98::Console::kRows; ++row) {
        for (int column = 0; column < pc98::Console::kColumns; ++column) {
            SCOPED_TRACE(testing::Message() << "column " << column << ", row " << row);
            if (in_echo_area(column, row)) {
                EXPECT_TRUE(full_width_blank_or_blank(run->machine.console(), column, row));
            } else {
                EXPECT_EQ(text_after[row * pc98::Console::kColumns + column],
                          run->text_before[row * pc98::Console::kColumns + column]);
            }
        }
    }
    EXPECT_TRUE(run->machine.keyboard().empty());
    EXPECT_EQ(zepha::buffer, nullptr);
    EXPECT_EQ(run->machine.graphics().colour(), 12);
    EXPECT_EQ(run->machine.graphics().fill_pattern(), 1);
    EXPECT_EQ(run->machine.graphics().fill_colour(), 15);
}

INSTANTIATE_TEST_SUITE_P(Pages, RWindowTest,
                         testing::Values(PageCase{0, 1, 0}, PageCase{1, 0, 1}, PageCase{0, 0, 0},
                                         PageCase{1, 1, 1}, PageCase{2, 1, 1}),
                         [](const testing::TestParamInfo<PageCase>& info) {
                             return "VPage" + std::to_string(info.param.v_page) + "ActiveOnEntry" +
                                    std::to_string(info.param.active_on_entry);
                         });

// Without an image block the window still opens, and afterwards stays: nothing is put back and
// nothing freed.
TEST(RWindowWithoutMemory, OpensWithoutSavingAndRestoresNothing) {
    pc98::MachineOptions options;
    options.fail_allocations = true;
    auto run = std::make_unique<RunningMachine>(options);
    pc98::setvisualpage(1);

    open_r_window(1);
    ASSERT_EQ(run->host.key_waits, 1);
    EXPECT_TRUE(shows_window(*run->host.pages[1]));
    EXPECT_TRUE(same_pixels(*run->host.pages[1], run->page(1)));
    EXPECT_TRUE(same_pixels(*run->before[0], run->page(0)));
    EXPECT_EQ(zepha::buffer, nullptr);
    EXPECT_TRUE(full_width_blank_or_blank(run->machine.console(), 8, 7));
}

TEST(RrWindow, LeavesWindowAndBarUpAndHandsTheImageToItsCaller) {
    for (int v_page : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "v_page " << v_page);
        auto run = std::make_unique<RunningMachine>();
        pc98::setvisualpage(v_page);
        pc98::setactivepage(1 - v_page);

        open_rr_window(v_page);
        EXPECT_EQ(run->host.key_waits, 0);
        EXPECT_EQ(run->machine.graphics().active_page(), v_page);
        EXPECT_TRUE(shows_window(run->page(v_page)));
        // The result-menu bar: outlines of buttons 1 and 3, a raised bevel.
        EXPECT_TRUE(has_pixels(run->page(v_page),
                               {{80, 250, 0}, {380, 280, 0}, {81, 251, 15}, {379, 279, 12}}));
        EXPECT_TRUE(same_pixels(*run->before[1 - v_page], run->page(1 - v_page)));
        EXPECT_FALSE(blank(run->machine.console().cell(8, 7)));
        EXPECT_EQ(run->machine.graphics().colour(), 0);
        EXPECT_EQ(run->machine.graphics().fill_pattern(), 1);
        EXPECT_EQ(run->machine.graphics().fill_colour(), 7);

        // What the closing menu does with the image: it puts back exactly what was covered.
        ASSERT_NE(zepha::buffer, nullptr);
        pc98::putimage(50, 60, zepha::buffer, 0);
        pc98::free(zepha::buffer);
        zepha::buffer = nullptr;
        EXPECT_TRUE(same_pixels(*run->before[v_page], run->page(v_page)));
    }
}

TEST(RrWindowWithoutMemory, OpensAndHoldsNoImage) {
    pc98::MachineOptions options;
    options.fail_allocations = true;
    auto run = std::make_unique<RunningMachine>(options);

    open_rr_window(0);
    EXPECT_EQ(zepha::buffer, nullptr);
    EXPECT_TRUE(shows_window(run->page(0)));
    EXPECT_TRUE(has_pixels(run->page(0), {{80, 250, 0}, {380, 280, 0}}));
    EXPECT_TRUE(same_pixels(*run->before[1], run->page(1)));
}

TEST(PageChange, FlipsThePageOnViewAndNamesIt) {
    auto run = std::make_unique<RunningMachine>();
    pc98::setactivepage(1);
    EXPECT_EQ(zepha::page_change(0), 1);
    EXPECT_EQ(run->machine.graphics().visual_page(), 1);
    EXPECT_EQ(zepha::page_change(1), 0);
    EXPECT_EQ(run->machine.graphics().visual_page(), 0);
    EXPECT_EQ(zepha::page_change(zepha::page_change(0)), 0);
    EXPECT_EQ(run->machine.graphics().visual_page(), 0);
    EXPECT_EQ(run->machine.graphics().active_page(), 1);
    EXPECT_TRUE(same_pixels(*run->before[0], run->page(0)));
    EXPECT_TRUE(same_pixels(*run->before[1], run->page(1)));
}

}  // namespace
