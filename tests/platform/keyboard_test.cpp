// The type-ahead buffer: keys come out in the order pressed, a full buffer drops new keys
// instead of old ones, and every key taken is counted (the headless host syncs on that count).
#include "platform/keyboard.h"

#include <gtest/gtest.h>

namespace {

TEST(Keyboard, KeysComeOutInOrderAcrossTheRingsEnd) {
    pc98::Keyboard keyboard;
    int next_in = 0, next_out = 0;
    // Interleave presses and takes so the ring wraps several times.
    for (int round = 0; round < 10; ++round) {
        for (int k = 0; k < 200; ++k) {
            ASSERT_TRUE(keyboard.press(next_in++ % 256));
        }
        for (int k = 0; k < 200; ++k) {
            ASSERT_EQ(keyboard.take(), next_out++ % 256);
        }
    }
    EXPECT_TRUE(keyboard.empty());
    EXPECT_EQ(keyboard.taken(), 2000u);
}

TEST(Keyboard, AFullBufferDropsTheNewKey) {
    pc98::Keyboard keyboard;
    for (std::size_t k = 0; k < pc98::Keyboard::kCapacity; ++k) {
        ASSERT_TRUE(keyboard.press('a'));
    }
    EXPECT_FALSE(keyboard.press('b'));
    EXPECT_EQ(keyboard.size(), pc98::Keyboard::kCapacity);
    for (std::size_t k = 0; k < pc98::Keyboard::kCapacity; ++k) {
        ASSERT_EQ(keyboard.take(), 'a');
    }
}

TEST(Keyboard, CodesAreBytes) {
    pc98::Keyboard keyboard;
    keyboard.press(0x1C);
    keyboard.press(0xFC);
    EXPECT_EQ(keyboard.take(), 28);
    EXPECT_EQ(keyboard.take(), 0xFC);
}

}  // namespace
