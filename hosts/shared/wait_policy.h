// When a host that shows frames presents, how it paces a run and until when it sleeps: the rules
// the window and the web page share, so that both blink, present and pace alike. The host asks
// at every wait of the machine and passes in the time of each question, so the rules hold the
// same on a made-up clock as on the real one; the host keeps only its own calls (events,
// presenting, sleeping).
#pragma once

#include <chrono>
#include <optional>

#include "platform/frame.h"
#include "platform/host.h"
#include "shared/shown_view.h"

namespace zepha::hosts {

// The text cursor's blink: shown for half a second, then hidden for half a second, from the
// moment it starts.
class CursorBlink {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kInterval = std::chrono::milliseconds(500);

    explicit CursorBlink(Clock::time_point start) : start_(start) {}

    void restart(Clock::time_point now) { start_ = now; }
    pc98::CursorPhase phase(Clock::time_point now) const {
        return toggles(now) % 2 == 0 ? pc98::CursorPhase::Shown : pc98::CursorPhase::Hidden;
    }
    Clock::time_point next_toggle(Clock::time_point now) const {
        return start_ + (toggles(now) + 1) * kInterval;
    }

private:
    long long toggles(Clock::time_point now) const { return (now - start_) / kInterval; }
    Clock::time_point start_;
};

class WaitPolicy {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    // About sixty presents a second: more would cost a drawing run time and show nothing new.
    static constexpr auto kFrameInterval = std::chrono::milliseconds(16);
    // A run that fell further behind its pace than this (a window dragged, a tab in the
    // background) starts its pace afresh instead of racing through the collisions it owes.
    static constexpr auto kMostBehind = std::chrono::milliseconds(100);

    // The cursor starts blinking at `now`.
    explicit WaitPolicy(TimePoint now) : blink_(now) {}

    // A new machine: the cursor blinks from `now`, the pace starts afresh and nothing of what
    // it shows has been presented yet.
    void restart(TimePoint now);

    // True when the program stops for input at this wait (a key read, or a poll with nothing
    // drawn since the previous one) rather than drawing on.
    static bool program_waits(pc98::WaitKind kind, bool idle) {
        return idle || kind == pc98::WaitKind::KeyRead;
    }

    pc98::CursorPhase cursor_phase(TimePoint now) const { return blink_.phase(now); }
    // When the cursor next changes phase.
    TimePoint next_blink(TimePoint now) const { return blink_.next_toggle(now); }

    // The screen lost what it showed (exposed, resized, a pause to show at once): a frame is
    // owed whatever the machine's view.
    void invalidate() { must_present_ = true; }
    // A frame is owed when `view`, the machine's view now, is not the one last presented.
    bool owes_frame(const ShownView& view) const { return must_present_ || view != shown_; }
    // Present now? A frame is owed and the last present is at least a frame interval ago.
    bool present_now(const ShownView& view, TimePoint now) const {
        return now - last_present_ >= kFrameInterval && owes_frame(view);
    }
    // The host presented `view` at `now`.
    void presented(const ShownView& view, TimePoint now);

    // Until when a drawing program's wait sleeps: a keyboard poll after drawing is one
    // collision of a run, due 1/pace seconds after the previous one (the first of a run
    // 1/pace seconds from now). Nothing when the wait is not paced: another kind, or pace 0
    // (as fast as possible). The slot may already be past: a run a little behind catches up.
    std::optional<TimePoint> collision_slot(pc98::WaitKind kind, int pace, TimePoint now);
    // The next collision starts the pace afresh, with no debt of the collisions before: after
    // the program waited for input, after a pause, after a change of pace.
    void restart_pace() { pacing_ = false; }

    // Until when a program waiting for input sleeps, unless an event comes first: the next
    // blink of the cursor, the moment an owed frame may be presented, or `other` (the end of
    // a notice, of a hold on input), whichever comes first.
    TimePoint sleep_until(const ShownView& view, TimePoint now,
                          TimePoint other = TimePoint::max()) const;

private:
    CursorBlink blink_;
    TimePoint last_present_{};
    TimePoint next_slot_{};
    bool pacing_ = false;
    ShownView shown_;
    bool must_present_ = true;
};

}  // namespace zepha::hosts
