// The shared wait rules of the hosts that show frames: presenting, pacing, sleeping.
#include "shared/wait_policy.h"

#include <algorithm>

namespace zepha::hosts {

void WaitPolicy::restart(TimePoint now) {
    blink_.restart(now);
    pacing_ = false;
    must_present_ = true;
}

void WaitPolicy::presented(const ShownView& view, TimePoint now) {
    shown_ = view;
    last_present_ = now;
    must_present_ = false;
}

std::optional<WaitPolicy::TimePoint> WaitPolicy::collision_slot(pc98::WaitKind kind, int pace,
                                                                TimePoint now) {
    if (kind != pc98::WaitKind::KeyPoll || pace <= 0) {
        return std::nullopt;
    }
    const auto interval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / pace));
    // A delay within kMostBehind keeps the old slot, so the next slots may already be past and the
    // run catches up.
    if (!pacing_ || next_slot_ + kMostBehind < now) {
        next_slot_ = now;
    }
    pacing_ = true;
    // Counting from the previous slot, not from `now`, keeps small delays from adding up: at pace
    // 50, slots fall at 20, 40 and 60 ms even when the third call comes at 45.
    next_slot_ += interval;
    return next_slot_;
}

WaitPolicy::TimePoint WaitPolicy::sleep_until(const ShownView& view, TimePoint now,
                                              TimePoint other) const {
    TimePoint deadline = std::min(blink_.next_toggle(now), other);
    if (owes_frame(view)) {
        // This moment may already be past, and then the wait should not sleep.
        deadline = std::min(deadline, last_present_ + kFrameInterval);
    }
    return deadline;
}

}  // namespace zepha::hosts
