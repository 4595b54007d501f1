// The graphics calls as the program makes them: registering the built-in driver, opening the
// device, and each call reaching the current machine's device.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/bgi.h"
#include "platform/machine.h"

namespace {

// The pc98 calls take no machine argument, so each test's machine is made current before its body
// runs. The host is declared ahead of the machine because members are built in that order and the
// machine's constructor is given the host.
class Bgi : public ::testing::Test {
protected:
    Bgi() : machine(host) { machine.make_current(); }
    pc98::NullHost host;
    pc98::Machine machine;
};

// A real function that is not the built-in driver, so its refusal shows that more than a null
// pointer is turned away.
void other_driver() {}

TEST_F(Bgi, OnlyTheBuiltInDriverRegisters) {
    EXPECT_GE(pc98::registerbgidriver(pc98::PC98_driver), 0);
    EXPECT_EQ(pc98::graphresult(), pc98::grOk);
    EXPECT_LT(pc98::registerbgidriver(nullptr), 0);
    EXPECT_EQ(pc98::graphresult(), pc98::grInvalidDriver);
    EXPECT_EQ(pc98::graphresult(), pc98::grOk) << "reading the result resets it";
    EXPECT_LT(pc98::registerbgidriver(other_driver), 0);
}

TEST_F(Bgi, InitgraphWithDetectOpensTheDevice) {
    // Leaves a mark from before the opening, so that the zero read back later proves the clearing.
    machine.graphics().put_pixel(3, 3, 9);
    ASSERT_GE(pc98::registerbgidriver(pc98::PC98_driver), 0);
    int driver = pc98::DETECT;
    // An impossible mode, so that a value of 0 or more can only have come from initgraph.
    int mode = -1;
    pc98::initgraph(&driver, &mode, "..");
    EXPECT_EQ(pc98::graphresult(), pc98::grOk);
    EXPECT_EQ(driver, pc98::PC98);
    EXPECT_GE(mode, 0);
    EXPECT_TRUE(machine.graphics().is_open());
    EXPECT_EQ(pc98::getpixel(3, 3), 0u) << "opening clears the pages";
    EXPECT_EQ(pc98::getcolor(), 15);
}

TEST_F(Bgi, CallsReachTheCurrentMachine) {
    int driver = pc98::DETECT, mode = 0;
    pc98::initgraph(&driver, &mode, "..");
    auto& device = machine.graphics();

    pc98::setactivepage(1);
    pc98::setcolor(4);
    pc98::line(0, 0, 2, 0);
    pc98::setfillstyle(pc98::SOLID_FILL, 7);
    pc98::bar(0, 1, 1, 2);
    pc98::putpixel(5, 5, 12);
    pc98::setvisualpage(1);
    pc98::setrgbpalette(1, 0, 0, 10);
    pc98::settextjustify(1, 1);
    EXPECT_EQ(device.active_page(), 1);
    EXPECT_EQ(device.visual_page(), 1);
    EXPECT_EQ(device.page(1)[2], 4);
    // Pages are stored row by row, 640 pixels each, so this is x 1, y 2: the bar's far corner,
    // which belongs to the bar.
    EXPECT_EQ(device.page(1)[640 * 2 + 1], 7);
    EXPECT_EQ(pc98::getpixel(5, 5), 12u);
    EXPECT_EQ(device.palette()[1], (pc98::Rgb4{0, 0, 10}));
    EXPECT_EQ(device.text_horizontal(), 1);
    EXPECT_EQ(device.text_vertical(), 1);

    // The corners are inclusive, so the image covers 6 by 6 pixels and contains the one at (5, 5).
    // getimage gets only a pointer, so the buffer must have the size imagesize gives.
    const unsigned size = pc98::imagesize(0, 0, 5, 5);
    std::vector<std::uint8_t> image(size);
    pc98::getimage(0, 0, 5, 5, image.data());
    pc98::cleardevice();
    EXPECT_EQ(pc98::getpixel(5, 5), 0u);
    pc98::putimage(0, 0, image.data(), pc98::COPY_PUT);
    EXPECT_EQ(pc98::getpixel(5, 5), 12u);
    pc98::putimage(0, 0, image.data(), pc98::XOR_PUT);
    EXPECT_EQ(pc98::getpixel(5, 5), 0u) << "XOR of a pixel with itself";
    EXPECT_EQ(device.page(0)[2], 0) << "page 0 untouched";
}

}  // namespace
