// The machine's mouse driver, one request at a time: for every function it has, what the pointer
// and buttons did before, the request's registers, and the answer's registers after. Registers a
// function does not answer in come back as they went in.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/mouse_service.h"

namespace {

using pc98::MouseButton;
using pc98::MouseService;

// The driver's "yes": in ax it says the driver is there (function 0) or the left button is held,
// in bx that the right one is held.
constexpr std::uint16_t kTrue = 0xFFFF;

// The defaults differ from one another and from zero, so a register that is cleared, swapped or
// overwritten by mistake shows up in the answer.
pc98::REGS request(std::uint16_t ax, std::uint16_t bx = 0x1111, std::uint16_t cx = 0x2222,
                   std::uint16_t dx = 0x3333) {
    pc98::REGS in{};
    in.x.ax = ax;
    in.x.bx = bx;
    in.x.cx = cx;
    in.x.dx = dx;
    in.x.si = 0x4444;
    in.x.di = 0x5555;
    return in;
}

// Gives the 16-bit pattern a register holds for a negative number: -5 becomes 0xFFFB.
std::uint16_t word(int value) {
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

// Leaves one press and one release recorded at the same place, with the button up again.
void click(MouseService& mouse, MouseButton button, int x, int y) {
    mouse.move_to(x, y);
    mouse.set_button(button, true);
    mouse.set_button(button, false);
}

struct Case {
    std::string name;
    // Runs on a fresh driver and may itself send requests, for instance to show the pointer.
    std::function<void(MouseService&)> before;  // what the user did first
    pc98::REGS in;
    // These list the four registers in full, including those the function should leave as the
    // request had them.
    std::uint16_t ax, bx, cx, dx;  // the answer
    // What the driver holds afterwards: the position and the pointer's visibility.
    int x, y;
    bool visible;
};

const auto kNothing = [](MouseService&) {};

// Expected positions are the driver's state, which can differ from the registers: function 4
// called with (-5, 700) returns those numbers unchanged while the pointer stops at (0, 399).
std::vector<Case> installed_cases() {
    return {
        {"0: there, two buttons, pointer hidden",
         [](MouseService& m) {
             // Shows the pointer first, so that finding it hidden afterwards is the work of
             // function 0 and not the starting state.
             pc98::REGS out{};
             m.handle(request(1), out, nullptr);
         },
         request(0), kTrue, 2, 0x2222, 0x3333, 0, 0, false},
        {"1: pointer shown", kNothing, request(1), 1, 0x1111, 0x2222, 0x3333, 0, 0, true},
        {"2: pointer hidden after being shown twice",
         [](MouseService& m) {
             // Two shows are undone by one hide, so calls to show the pointer do not add up.
             pc98::REGS out{};
             m.handle(request(1), out, nullptr);
             m.handle(request(1), out, nullptr);
         },
         request(2), 2, 0x1111, 0x2222, 0x3333, 0, 0, false},
        {"3: left held at (100, 200)",
         [](MouseService& m) {
             m.move_to(100, 200);
             m.set_button(MouseButton::Left, true);
         },
         request(3), kTrue, 0, 100, 200, 100, 200, false},
        {"3: right held alone at the bottom right corner",
         [](MouseService& m) {
             m.move_to(639, 399);
             m.set_button(MouseButton::Right, true);
         },
         request(3), 0, kTrue, 639, 399, 639, 399, false},
        {"4: placed at the top right corner", kNothing, request(4, 0, 639, 0), 4, 0, 639, 0, 639, 0,
         false},
        {"4: placed off the screen, kept on it", kNothing, request(4, 0, word(-5), 700), 4, 0,
         word(-5), 700, 0, 399, false},
        {"5: left presses counted, the last one's place",
         [](MouseService& m) {
             // The answer gives the place of the last press, (30, 40), while the pointer has
             // already moved on to (50, 60).
             click(m, MouseButton::Left, 10, 20);
             click(m, MouseButton::Left, 30, 40);
             m.move_to(50, 60);
         },
         request(5), 0, 2, 30, 40, 50, 60, false},
        {"6: left releases while held again",
         [](MouseService& m) {
             // The click supplies the one release, at (10, 20). The second press has no release
             // yet, so it sets ax, the state now, without changing the count or the place.
             click(m, MouseButton::Left, 10, 20);
             m.move_to(70, 80);
             m.set_button(MouseButton::Left, true);
         },
         request(6), kTrue, 1, 10, 20, 70, 80, false},
        {"7: right presses",
         [](MouseService& m) {
             click(m, MouseButton::Right, 5, 6);
             click(m, MouseButton::Right, 7, 8);
             click(m, MouseButton::Right, 9, 10);
         },
         request(7), 0, 3, 9, 10, 9, 10, false},
        {"8: right releases, none yet", kNothing, request(8), 0, 0, 0, 0, 0, 0, false},
        {"9: pointer shape accepted", kNothing, request(9, 3, 4, 0x100), 9, 3, 4, 0x100, 0, 0,
         false},
        {"0Bh: motion in mickeys, 8 across and 16 down per 8 pixels",
         [](MouseService& m) { m.move_to(80, 16); }, request(0x0B), 0x0B, 0x1111, 80, 32, 80, 16,
         false},
        {"0Bh: motion to the left and up is negative",
         [](MouseService& m) {
             // Reading the motion starts it again from zero. After this query the move from (100,
             // 100) to (90, 96) is -10 pixels across, -10 mickeys, and -4 down, which at 16
             // mickeys per 8 pixels is -8.
             m.move_to(100, 100);
             pc98::REGS out{};
             m.handle(request(0x0B), out, nullptr);
             m.move_to(90, 96);
         },
         request(0x0B), 0x0B, 0x1111, word(-10), word(-8), 90, 96, false},
        {"0Ch: handler accepted", kNothing, request(0x0C, 0, 0x1F, 0x1234), 0x0C, 0, 0x1F, 0x1234,
         0, 0, false},
        {"0Fh: mickeys per 8 pixels accepted", kNothing, request(0x0F, 0, 16, 32), 0x0F, 0, 16, 32,
         0, 0, false},
        {"10h: range across, corners given either way round, pointer kept inside",
         [](MouseService& m) { m.move_to(500, 10); }, request(0x10, 0, 300, 100), 0x10, 0, 300, 100,
         300, 10, false},
        {"11h: range down, beyond the screen cut to it", kNothing, request(0x11, 0, 50, 1000), 0x11,
         0, 50, 1000, 0, 50, false},
        {"12h: accepted", kNothing, request(0x12, 7), 0x12, 7, 0x2222, 0x3333, 0, 0, false},
        {"13h: the answer's bx is the request's", kNothing, request(0x13, 1), 0x13, 1, 0x2222,
         0x3333, 0, 0, false},
        {"0Ah: no such function", kNothing, request(0x0A), 0x0A, 0x1111, 0x2222, 0x3333, 0, 0,
         false},
        {"0Dh: no such function", kNothing, request(0x0D), 0x0D, 0x1111, 0x2222, 0x3333, 0, 0,
         false},
        {"0Eh: no such function", kNothing, request(0x0E), 0x0E, 0x1111, 0x2222, 0x3333, 0, 0,
         false},
        {"FFFFh: no such function", kNothing, request(0xFFFF), 0xFFFF, 0x1111, 0x2222, 0x3333, 0, 0,
         false},
    };
}

// The answer starts zeroed, so a register equal to the request's shows that handle() copied it
// over. Segment registers are passed here, while the other calls pass nullptr.
void expect_answer(MouseService& mouse, const Case& c) {
    SCOPED_TRACE(c.name);
    c.before(mouse);
    pc98::REGS out{};
    pc98::SREGS segments{0x1800, 0, 0, 0};
    mouse.handle(c.in, out, &segments);
    EXPECT_EQ(out.x.ax, c.ax);
    EXPECT_EQ(out.x.bx, c.bx);
    EXPECT_EQ(out.x.cx, c.cx);
    EXPECT_EQ(out.x.dx, c.dx);
    EXPECT_EQ(out.x.si, c.in.x.si);
    EXPECT_EQ(out.x.di, c.in.x.di);
    EXPECT_EQ(mouse.x(), c.x);
    EXPECT_EQ(mouse.y(), c.y);
    EXPECT_EQ(mouse.pointer_visible(), c.visible);
}

TEST(MouseService, EveryFunctionAnswersItsRequest) {
    for (const Case& c : installed_cases()) {
        // A new driver for each case keeps counts, ranges and visibility from leaking into the
        // next one.
        MouseService mouse(true);
        expect_answer(mouse, c);
    }
}

TEST(MouseService, ButtonRecordsAreClearedByTheirQuery) {
    MouseService mouse(true);
    click(mouse, MouseButton::Left, 10, 20);
    click(mouse, MouseButton::Right, 30, 40);
    // The two clicks leave one record for each of the four functions. Querying one must clear that
    // record alone: if function 5 also cleared the releases, function 6 would find 0 on its first
    // call.
    for (std::uint16_t function : {5, 6, 7, 8}) {
        SCOPED_TRACE(function);
        pc98::REGS out{};
        mouse.handle(request(function), out, nullptr);
        EXPECT_EQ(out.x.bx, 1);
        mouse.handle(request(function), out, nullptr);
        EXPECT_EQ(out.x.bx, 0) << "the count starts again after it was read";
    }
}

TEST(MouseService, MickeyRatioAndRangesShapeLaterMoves) {
    MouseService mouse(true);
    pc98::REGS out{};
    mouse.handle(request(0x0F, 0, 16, 32), out, nullptr);  // twice the motion per pixel
    // 10 pixels across at 16 mickeys per 8 pixels make 20, and 5 down at 32 per 8 make 20 as well.
    mouse.move_to(10, 5);
    mouse.handle(request(0x0B), out, nullptr);
    EXPECT_EQ(out.x.cx, 20);
    EXPECT_EQ(out.x.dx, 20);

    mouse.handle(request(0x10, 0, 100, 200), out, nullptr);
    mouse.handle(request(0x11, 0, 150, 50), out, nullptr);
    // Moves by the user are held to the ranges: 0 rises to 100 and 399 falls to 150, the larger
    // corner although it was given first.
    mouse.move_to(0, 399);
    EXPECT_EQ(mouse.x(), 100);
    EXPECT_EQ(mouse.y(), 150);
    // Placing the pointer by request obeys the same ranges, so (639, 0) ends at (200, 50).
    mouse.handle(request(4, 0, 639, 0), out, nullptr);
    EXPECT_EQ(mouse.x(), 200);
    EXPECT_EQ(mouse.y(), 50);

    // The installation check puts the whole screen and the ratio back.
    mouse.handle(request(0), out, nullptr);
    mouse.move_to(639, 399);
    EXPECT_EQ(mouse.x(), 639);
    EXPECT_EQ(mouse.y(), 399);
}

TEST(MouseService, WithoutADriverOnlyTheInstallationCheckAnswers) {
    for (std::uint16_t function = 0; function <= 0x13; ++function) {
        SCOPED_TRACE(function);
        MouseService mouse(false);
        // Gives the driver a position and a held button that functions 3 and 5 would otherwise
        // report, so unchanged registers show that nothing answered.
        mouse.move_to(100, 200);
        mouse.set_button(MouseButton::Left, true);
        const pc98::REGS in = request(function, 0x1111, 0x2222, 0x3333);
        pc98::REGS out{};
        mouse.handle(in, out, nullptr);
        EXPECT_EQ(out.x.ax, function == 0 ? 0 : function);
        // Function 0 leaves bx alone too, where an installed driver would put the number of
        // buttons.
        EXPECT_EQ(out.x.bx, 0x1111);
        EXPECT_EQ(out.x.cx, 0x2222);
        EXPECT_EQ(out.x.dx, 0x3333);
        // Covers function 1 in particular, which must not show a pointer when there is no driver.
        EXPECT_FALSE(mouse.pointer_visible());
    }
}

}  // namespace
