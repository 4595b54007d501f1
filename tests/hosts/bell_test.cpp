// The bell on the window host's sound buffer: each bell is a tone of its own, a bell that comes
// while another sounds follows it after a silence, and a flood stays a few bells long.
#include "shared/bell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tone_bursts.h"

namespace zepha::hosts {
namespace {

constexpr int kRateHz = 48000;
constexpr std::int64_t kSamplesPerMs = kRateHz / 1000;
constexpr std::int16_t kLevel = 6000;
// What the bell is: an 80 ms tone of 2 kHz, then 40 ms of silence before the next may start.
constexpr std::int64_t kToneMs = 80;
constexpr std::int64_t kPeriodMs = 80 + 40;
constexpr std::size_t kDeviceBuffer = 1024;  // the window host's buffer, in samples

// Plays bells into samples as the window's sound device does: a buffer at a time, each bell
// rung between two buffers at the sample the next buffer starts with.
std::vector<std::int16_t> play(const std::vector<std::int64_t>& rings_at_sample,
                               std::int64_t total_samples) {
    BellSound bell(kRateHz, kLevel);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(total_samples), 0);
    std::size_t filled = 0;
    auto fill_to = [&](std::size_t end) {
        while (filled < end) {
            std::size_t count = std::min(kDeviceBuffer, end - filled);
            bell.fill(std::span(samples).subspan(filled, count));
            filled += count;
        }
    };
    for (std::int64_t at : rings_at_sample) {
        fill_to(static_cast<std::size_t>(at));
        bell.ring();
    }
    fill_to(samples.size());
    return samples;
}

std::vector<test::ToneBurst> bursts_of(const std::vector<std::int16_t>& samples) {
    // Anything shorter than a millisecond of silence is inside one tone.
    return test::tone_bursts(samples, kSamplesPerMs);
}

TEST(Bell, EachBellIsTheTwoKilohertzToneAtItsLevel) {
    std::vector<test::ToneBurst> bursts = bursts_of(play({0}, 500 * kSamplesPerMs));
    ASSERT_EQ(bursts.size(), 1u);
    // The fade at each end may leave its outermost samples silent.
    EXPECT_NEAR(static_cast<double>(bursts[0].length()), kToneMs * kSamplesPerMs, 4);
    // 2000 periods a second for 80 ms: 160 periods, two sign changes each.
    EXPECT_NEAR(bursts[0].sign_changes, 320, 2);
    EXPECT_EQ(bursts[0].peak, kLevel);
}

struct RingCase {
    std::string what;
    std::vector<std::int64_t> rings_ms;
    std::vector<std::int64_t> tone_starts_ms;
};

TEST(Bell, ABellThatComesWhileAnotherSoundsFollowsItAfterASilence) {
    const std::vector<std::int64_t> flood(50, 0);
    std::vector<std::int64_t> flood_then_one(flood);
    flood_then_one.push_back(1000);
    const RingCase cases[] = {
        {"two at the same moment", {0, 0}, {0, 120}},
        {"the second while the first sounds", {0, 30}, {0, 120}},
        {"the second in the silence after the first", {0, 100}, {0, 120}},
        {"the second once the silence is over", {0, 200}, {0, 200}},
        {"the first some time after the start", {333}, {333}},
        {"three close together", {0, 10, 20}, {0, 120, 240}},
        {"a flood keeps four and drops the rest", flood, {0, 120, 240, 360}},
        {"a bell after a flood sounds at once", flood_then_one, {0, 120, 240, 360, 1000}},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::int64_t> rings;
        for (std::int64_t ms : c.rings_ms) {
            rings.push_back(ms * kSamplesPerMs);
        }
        std::vector<test::ToneBurst> bursts = bursts_of(play(rings, 2000 * kSamplesPerMs));
        ASSERT_EQ(bursts.size(), c.tone_starts_ms.size());
        for (std::size_t i = 0; i < bursts.size(); ++i) {
            SCOPED_TRACE("tone " + std::to_string(i + 1));
            EXPECT_NEAR(static_cast<double>(bursts[i].first), c.tone_starts_ms[i] * kSamplesPerMs,
                        2);
            EXPECT_NEAR(static_cast<double>(bursts[i].length()), kToneMs * kSamplesPerMs, 4);
            EXPECT_EQ(bursts[i].peak, kLevel);
        }
    }
}

TEST(Bell, ASteadyFloodNeverFallsBehind) {
    // A bell every 10 ms for ten seconds, far more than can sound one after another.
    constexpr std::int64_t kLastRingMs = 10000;
    std::vector<std::int64_t> rings;
    for (std::int64_t ms = 0; ms <= kLastRingMs; ms += 10) {
        rings.push_back(ms * kSamplesPerMs);
    }
    std::vector<test::ToneBurst> bursts = bursts_of(play(rings, 12000 * kSamplesPerMs));
    ASSERT_FALSE(bursts.empty());
    for (std::size_t i = 1; i < bursts.size(); ++i) {
        SCOPED_TRACE("tone " + std::to_string(i + 1));
        EXPECT_NEAR(static_cast<double>(bursts[i].first - bursts[i - 1].first),
                    kPeriodMs * kSamplesPerMs, 2);
    }
    // The last tone starts no later than the four bells a flood keeps take to sound.
    EXPECT_LE(static_cast<std::int64_t>(bursts.back().first),
              (kLastRingMs + 3 * kPeriodMs) * kSamplesPerMs + 2);
    EXPECT_GE(static_cast<std::int64_t>(bursts.back().first), kLastRingMs * kSamplesPerMs);
}

TEST(BellSchedule, CountsFromTheClockItIsGiven) {
    // The page's clock in microseconds: the same tone, silence and limit as on the device.
    BellSchedule schedule(1'000'000);
    EXPECT_EQ(schedule.tone_ticks(), 80'000);
    EXPECT_EQ(schedule.gap_ticks(), 40'000);
    const std::int64_t start = 5'000'000;
    const std::optional<std::int64_t> expected[] = {start, start + 120'000, start + 240'000,
                                                    start + 360'000, std::nullopt};
    for (const std::optional<std::int64_t>& tone_start : expected) {
        EXPECT_EQ(schedule.ring(start), tone_start);
    }
    EXPECT_EQ(schedule.ring(start + 480'000), start + 480'000);
}

}  // namespace
}  // namespace zepha::hosts
