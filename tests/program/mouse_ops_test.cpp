// The program's mouse operations over the machine's driver: the state word, the register
// blocks they share, and the two port writes.
#include <gtest/gtest.h>

#include "mouse.h"
#include "platform/machine.h"
#include "zepha/program.h"

namespace {

pc98::MachineOptions options_for(pc98::MouseDriver driver) {
    pc98::MachineOptions options;
    options.mouse = driver;
    return options;
}

// The operations under test take no machine argument, so each test builds its own machine and
// makes it the current one before calling them. The host is declared ahead of the machine because
// members are built in declaration order and the machine is constructed from the host.
class MouseOps : public ::testing::Test {
protected:
    // The default argument lets the plain fixture run with a driver installed, while a derived
    // fixture can ask for a missing one.
    explicit MouseOps(pc98::MouseDriver driver = pc98::MouseDriver::Installed)
        : machine(host, options_for(driver)) {
        machine.make_current();
        // The register blocks are program globals that outlive a test, so the state is reset
        // before each one.
        zepha::reset_program_state();
    }
    pc98::NullHost host;
    pc98::Machine machine;
};

TEST_F(MouseOps, StateWordForEveryButtonCombination) {
    struct Case {
        bool left, right;
        int word;
    };
    // The left button contributes 0x100 and the right button 1, so both together give 0x101.
    const Case cases[] = {
        {false, false, 0}, {false, true, 1}, {true, false, 0x100}, {true, true, 0x101}};
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // The position changes with each case, so coordinates left over from the previous case
        // would not pass.
        machine.mouse().move_to(100 + k, 200 + k);
        machine.mouse().set_button(pc98::MouseButton::Left, c.left);
        machine.mouse().set_button(pc98::MouseButton::Right, c.right);
        // Neither -1 is a position on the screen, so the checks below hold only if the call fills
        // in both values.
        int x = -1, y = -1;
        EXPECT_EQ(zepha::ms_get_cpos(&x, &y), c.word);
        EXPECT_EQ(x, 100 + k);
        EXPECT_EQ(y, 200 + k);
        EXPECT_EQ(zepha::outregs.x.ax, c.word);
        // Callers look only at the left button.
        EXPECT_EQ(zepha::ms_get_cpos(&x, &y) >> 8, c.left ? 1 : 0);
        ++k;
    }
}

TEST_F(MouseOps, CheckShowHideAndPlace) {
    EXPECT_NE(zepha::ms_check(), 0);
    EXPECT_FALSE(machine.mouse().pointer_visible());
    zepha::ms_csr_on();
    zepha::ms_csr_on();  // shows are not counted: one hide hides
    zepha::ms_csr_off();
    EXPECT_FALSE(machine.mouse().pointer_visible());
    zepha::ms_set_cpos(639, 0);
    zepha::ms_csr_on();
    EXPECT_TRUE(machine.mouse().pointer_visible());
    int x = 0, y = 0;
    zepha::ms_get_cpos(&x, &y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);
    // Positions stay on the screen.
    zepha::ms_set_cpos(5000, -20);
    zepha::ms_get_cpos(&x, &y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);
}

TEST_F(MouseOps, OperationsSetOnlyTheFieldsTheyNeed) {
    zepha::ms_set_cpos(12, 34);
    zepha::ms_csr_on();
    // Showing the pointer puts 1 in ax and leaves cx and dx as the placement before it set them,
    // 12 and 34.
    EXPECT_EQ(zepha::inregs.x.ax, 1);
    EXPECT_EQ(zepha::inregs.x.cx, 12);
    EXPECT_EQ(zepha::inregs.x.dx, 34);
    zepha::ms_set_cds(7);
    EXPECT_EQ(zepha::inregs.x.bx, 7);
    // Setting bx to 7 has not disturbed cx, which still holds the column from the first call.
    EXPECT_EQ(zepha::inregs.x.cx, 12);
}

TEST_F(MouseOps, ButtonRecordsAndRanges) {
    machine.mouse().move_to(40, 50);
    // Press, release, press: two presses and one release are recorded, and the button ends up
    // held.
    machine.mouse().set_button(pc98::MouseButton::Left, true);
    machine.mouse().set_button(pc98::MouseButton::Left, false);
    machine.mouse().set_button(pc98::MouseButton::Left, true);
    int n = 0, x = 0, y = 0;
    EXPECT_NE(zepha::ms_get_lbton(&n, &x, &y), 0);  // held now
    EXPECT_EQ(n, 2);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
    zepha::ms_get_lbton(&n, &x, &y);
    EXPECT_EQ(n, 0);  // the count restarts after each report
    zepha::ms_get_lbtoff(&n, &x, &y);
    // Releases have their own count, so the two reads of the press record have not used up the
    // single release.
    EXPECT_EQ(n, 1);

    zepha::ms_set_mcx(100, 200);
    zepha::ms_set_mcy(10, 20);
    // Both coordinates lie outside the new ranges: 0 is below the smallest x and is raised to 100,
    // 399 is above the largest y and is lowered to 20.
    machine.mouse().move_to(0, 399);
    EXPECT_EQ(machine.mouse().x(), 100);
    EXPECT_EQ(machine.mouse().y(), 20);
}

TEST_F(MouseOps, PortWritesGoToTheBus) {
    zepha::ms_set_tm(0x1234);
    zepha::ms_set_int(1);
    zepha::ms_set_int(2);
    // Only the low byte of 0x1234 is written, 0x34. The arguments 1 and 2 become 0x0F and 0x0E on
    // the second port. The whole list is compared, so an extra write or a different order fails
    // too.
    const std::vector<pc98::PortWrite> expected = {{0xBFDB, 0x34}, {0x7FDF, 0x0F}, {0x7FDF, 0x0E}};
    EXPECT_EQ(machine.ports().writes(), expected);
}

class NoMouseDriver : public MouseOps {
protected:
    NoMouseDriver() : MouseOps(pc98::MouseDriver::Missing) {}
};

TEST_F(NoMouseDriver, CheckAnswersZero) {
    EXPECT_EQ(zepha::ms_check(), 0);
}

TEST_F(NoMouseDriver, NothingElseAnswers) {
    zepha::ms_csr_on();
    EXPECT_FALSE(machine.mouse().pointer_visible());
    zepha::ms_set_cpos(5, 6);
    // The requested column 5 never reaches the mouse, which stays at 0.
    EXPECT_EQ(machine.mouse().x(), 0);
}

}  // namespace
