// Shift-JIS pairs against their JIS X 0208 row and cell, at the edges of every byte range.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>

#include "platform/sjis.h"

namespace {

struct ValidPair {
    std::uint8_t lead;
    std::uint8_t trail;
    pc98::JisCode code;
};

TEST(SjisToJis, KnownPairsGiveTheirRowAndCell) {
    const ValidPair pairs[] = {
        {0x81, 0x40, {1, 1}},    // ideographic space, the first character of all
        {0x81, 0x7E, {1, 63}},   // last trail before the 7Fh gap
        {0x81, 0x80, {1, 64}},   // first trail after the gap
        {0x81, 0x9E, {1, 94}},   // last trail of the odd row
        {0x81, 0x9F, {2, 1}},    // first trail of the even row
        {0x81, 0xFC, {2, 94}},   // last trail of all
        {0x82, 0x40, {3, 1}},    // the next lead starts the next odd row
        {0x88, 0x9F, {16, 1}},   // first kanji of level 1
        {0x9F, 0xFC, {62, 94}},  // last pair below the gap in lead bytes
        {0xE0, 0x40, {63, 1}},   // first pair above it
        {0xEA, 0xA4, {84, 6}},   // last character of JIS X 0208
        {0xEF, 0xFC, {94, 94}},  // last row and cell the encoding can reach inside JIS X 0208
    };
    for (const ValidPair& pair : pairs) {
        SCOPED_TRACE(testing::Message() << std::hex << "lead " << int{pair.lead} << "h trail "
                                        << int{pair.trail} << "h");
        const std::optional<pc98::JisCode> code = pc98::sjis_to_jis(pair.lead, pair.trail);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(code->row, pair.code.row);
        EXPECT_EQ(code->cell, pair.code.cell);
    }
}

TEST(SjisToJis, PairsOutsideTheRangesAreRefused) {
    const std::pair<std::uint8_t, std::uint8_t> pairs[] = {
        {0x81, 0x7F},                // the gap in trail bytes
        {0x81, 0x3F},                // below the trail range
        {0x81, 0xFD},                // above it
        {0x81, 0x00}, {0x80, 0x40},  // below the lead range
        {0xA0, 0x40},                // between the two lead ranges
        {0xDF, 0x9F},                // half-width katakana is no lead
        {0xF0, 0x40},                // row 95: a lead of the encoding but beyond JIS X 0208
        {0xFC, 0xFC}, {0xFD, 0x40},  // above the lead range
        {0x41, 0x41},                // ASCII
    };
    for (const auto& [lead, trail] : pairs) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << "lead " << int{lead} << "h trail " << int{trail} << "h");
        EXPECT_FALSE(pc98::sjis_to_jis(lead, trail).has_value());
    }
}

// Over the whole byte space every row and cell of JIS X 0208 is reached exactly once, so no two
// pairs collide and none of the 94 x 94 codes is left out.
TEST(SjisToJis, EveryRowAndCellComesFromExactlyOnePair) {
    std::set<std::pair<int, int>> seen;
    int valid = 0;
    for (int lead = 0; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            const std::optional<pc98::JisCode> code = pc98::sjis_to_jis(
                static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
            if (!code) {
                continue;
            }
            ++valid;
            ASSERT_GE(code->row, 1);
            ASSERT_LE(code->row, 94);
            ASSERT_GE(code->cell, 1);
            ASSERT_LE(code->cell, 94);
            EXPECT_TRUE(seen.insert({code->row, code->cell}).second)
                << "row " << code->row << " cell " << code->cell << " reached twice";
        }
    }
    EXPECT_EQ(valid, 94 * 94);
    EXPECT_EQ(seen.size(), std::size_t{94 * 94});
}

}  // namespace
