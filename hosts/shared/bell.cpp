// The bell's schedule and its samples; see bell.h.
#include "shared/bell.h"

#include <algorithm>
#include <cmath>

namespace zepha::hosts {

namespace {

std::int64_t ticks_of_ms(std::int64_t ticks_per_second, int ms) {
    return std::max<std::int64_t>(1, ticks_per_second * ms / 1000);
}

}  // namespace

BellSchedule::BellSchedule(std::int64_t ticks_per_second)
    : tone_ticks_(ticks_of_ms(ticks_per_second, kBellLengthMs)),
      gap_ticks_(ticks_of_ms(ticks_per_second, kBellGapMs)) {}

std::optional<std::int64_t> BellSchedule::ring(std::int64_t now) {
    const std::int64_t period = tone_ticks_ + gap_ticks_;
    std::int64_t start = now;
    if (free_at_ > now) {
        // Every bell still sounding or waiting follows the one before it without a pause, so
        // the time left until the line is free says how many there are.
        const std::int64_t waiting = (free_at_ - now + period - 1) / period;
        if (waiting >= kMostBellsWaiting) {
            return std::nullopt;
        }
        start = free_at_;
    }
    free_at_ = start + period;
    return start;
}

BellSound::BellSound(int rate_hz, std::int16_t level)
    : rate_hz_(std::max(1, rate_hz)), level_(level), schedule_(rate_hz_) {}

void BellSound::ring() {
    std::optional<std::int64_t> start = schedule_.ring(position_);
    // The schedule holds no more bells than there are slots; the test of a full ring only keeps
    // a slot from being overwritten should that ever change.
    if (!start || count_ == static_cast<int>(starts_.size())) {
        return;
    }
    starts_[static_cast<std::size_t>((first_ + count_) % static_cast<int>(starts_.size()))] =
        *start;
    ++count_;
}

void BellSound::fill(std::span<std::int16_t> samples) {
    const std::int64_t tone = schedule_.tone_ticks();
    for (std::int16_t& sample : samples) {
        while (count_ > 0 && starts_[static_cast<std::size_t>(first_)] + tone <= position_) {
            first_ = (first_ + 1) % static_cast<int>(starts_.size());
            --count_;
        }
        const std::int64_t start = count_ > 0 ? starts_[static_cast<std::size_t>(first_)] : 0;
        sample = count_ > 0 && position_ >= start ? tone_sample(position_ - start) : 0;
        ++position_;
    }
}

// A square wave with a short fade at each end.
std::int16_t BellSound::tone_sample(std::int64_t index) const {
    const std::int64_t count = schedule_.tone_ticks();
    const double fade = static_cast<double>(ticks_of_ms(rate_hz_, kBellFadeMs));
    const std::int64_t half_period = std::max(1, rate_hz_ / (2 * kBellFrequencyHz));
    const double envelope = std::min(
        {1.0, static_cast<double>(index) / fade, static_cast<double>(count - 1 - index) / fade});
    const double sign = (index / half_period) % 2 == 0 ? 1.0 : -1.0;
    return static_cast<std::int16_t>(std::lround(sign * envelope * level_));
}

}  // namespace zepha::hosts
