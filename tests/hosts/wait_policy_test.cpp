// The wait rules of the window and the web page on a made-up clock: a run paced at its speed
// and presented at most about sixty times a second, the cursor's half-second blink, a notice
// that runs out, the nearest of the deadlines an idle program sleeps to, and a frame owed after
// drawing that waits for its moment and no longer.
#include "shared/wait_policy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/machine_controls.h"

namespace zepha::hosts {
namespace {

using namespace std::chrono_literals;
using pc98::CursorPhase;
using pc98::WaitKind;
using TimePoint = WaitPolicy::TimePoint;
using Duration = WaitPolicy::Clock::duration;

// Any moment well after the clock's start will do: the policy only ever compares times.
const TimePoint kStart = TimePoint{} + 1h;

ShownView view_of(std::uint64_t revision, CursorPhase cursor = CursorPhase::Shown) {
    ShownView view;
    view.revision = revision;
    view.cursor = cursor;
    return view;
}

long long as_us(Duration d) {
    return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

// A run as a host lives it: the program draws a collision (which takes `work`), then polls the
// keyboard; the host presents when the policy says so and sleeps until the collision's slot.
struct RunLog {
    TimePoint end;
    std::vector<Duration> sleeps;
    std::vector<TimePoint> presents;
};

RunLog run_collisions(WaitPolicy& policy, int pace, int collisions, Duration work) {
    RunLog log;
    TimePoint now = kStart;
    for (int i = 0; i < collisions; ++i) {
        now += work;
        const ShownView drawn = view_of(static_cast<std::uint64_t>(i));
        if (policy.present_now(drawn, now)) {
            policy.presented(drawn, now);
            log.presents.push_back(now);
        }
        if (auto slot = policy.collision_slot(WaitKind::KeyPoll, pace, now)) {
            log.sleeps.push_back(*slot - now);
            now = std::max(now, *slot);
        }
    }
    log.end = now;
    return log;
}

TEST(WaitPolicy, PacesARunAtItsSpeedAndPresentsAtMostSixtyTimesASecond) {
    struct Case {
        int pace;
        int collisions;
        Duration run_time;                 // about collisions / pace, or the drawing alone
        std::optional<Duration> interval;  // between two collisions; none: never sleeps
    };
    constexpr Duration kWork = 100us;
    const Case cases[] = {
        // As fast as possible: nothing but the drawing, and no sleep at all.
        {0, 1000, 1000 * kWork, std::nullopt},
        // N a second: each collision 1/N s after the one before, the drawing included.
        {60, 60, 1s, Duration(16667us)},
        {1000, 1000, 1s, Duration(1ms)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pace);
        WaitPolicy policy(kStart);
        const RunLog log = run_collisions(policy, c.pace, c.collisions, kWork);

        // The last slot falls at the run time, give or take the rounding of 1/pace.
        EXPECT_NEAR(as_us(log.end - kStart), as_us(c.run_time), 1000);
        if (c.interval) {
            // The first collision's slot is a whole interval away; every later one is an
            // interval after the one before, so the drawing's time comes off the sleep.
            ASSERT_EQ(log.sleeps.size(), static_cast<std::size_t>(c.collisions));
            for (std::size_t i = 0; i < log.sleeps.size(); ++i) {
                SCOPED_TRACE(i);
                const Duration expected = i == 0 ? *c.interval : *c.interval - kWork;
                EXPECT_NEAR(as_us(log.sleeps[i]), as_us(expected), 1);
            }
        } else {
            EXPECT_TRUE(log.sleeps.empty());
        }

        // The first collision is shown at once; after it, a present at most every 16 ms and
        // never a frame interval and one collision late.
        ASSERT_FALSE(log.presents.empty());
        EXPECT_EQ(log.presents.front(), kStart + kWork);
        const Duration collision = c.pace > 0 ? Duration(1s) / c.pace : kWork;
        for (std::size_t i = 1; i < log.presents.size(); ++i) {
            SCOPED_TRACE(i);
            const Duration gap = log.presents[i] - log.presents[i - 1];
            EXPECT_GE(gap, WaitPolicy::kFrameInterval);
            EXPECT_LE(gap, WaitPolicy::kFrameInterval + collision);
        }
    }
}

TEST(WaitPolicy, OnlyAKeyboardPollOfARunIsPaced) {
    struct Case {
        WaitKind kind;
        int pace;
        bool paced;
    };
    const Case cases[] = {
        {WaitKind::KeyPoll, 60, true},  {WaitKind::KeyPoll, 1, true},
        {WaitKind::KeyPoll, 0, false},  {WaitKind::MousePoll, 60, false},
        {WaitKind::KeyRead, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        SCOPED_TRACE(c.pace);
        WaitPolicy policy(kStart);
        EXPECT_EQ(policy.collision_slot(c.kind, c.pace, kStart).has_value(), c.paced);
    }
}

TEST(WaitPolicy, CatchesUpAShortDelayButStartsAfreshAfterALongOne) {
    // At 100 collisions a second the slots fall every 10 ms. One collision's drawing is held
    // up for `delay`; a run that fell less than 100 ms behind keeps its slots and runs on
    // without sleeping until it is back on time, one that fell further starts again from now.
    struct Case {
        Duration delay;
        bool restart_pace;   // the program waited for input, paused, or the pace changed
        Duration next_slot;  // from the moment the held-up poll came
    };
    const Case cases[] = {
        {0ms, false, 10ms},                           // on time: the next slot
        {50ms, false, -40ms},                         // behind: the slot already past, no sleep
        {100ms, false, -90ms}, {101ms, false, 10ms},  // too far behind: a fresh start
        {500ms, false, 10ms},  {0ms, true, 10ms},     // a fresh start owes nothing either way
        {50ms, true, 10ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(as_us(c.delay));
        SCOPED_TRACE(c.restart_pace);
        WaitPolicy policy(kStart);
        const auto first = policy.collision_slot(WaitKind::KeyPoll, 100, kStart);
        ASSERT_EQ(first, kStart + 10ms);
        if (c.restart_pace) {
            policy.restart_pace();
        }
        const TimePoint late = *first + c.delay;
        EXPECT_EQ(policy.collision_slot(WaitKind::KeyPoll, 100, late), late + c.next_slot);
    }
}

TEST(WaitPolicy, CursorBlinksEveryHalfSecond) {
    struct Case {
        Duration since_start;
        CursorPhase phase;
        Duration next_toggle;  // from the start of the blink
    };
    const Case cases[] = {
        {0ms, CursorPhase::Shown, 500ms},     {499ms, CursorPhase::Shown, 500ms},
        {500ms, CursorPhase::Hidden, 1000ms}, {999ms, CursorPhase::Hidden, 1000ms},
        {1000ms, CursorPhase::Shown, 1500ms}, {1500ms, CursorPhase::Hidden, 2000ms},
    };
    // The window's blink starts when the policy is made, the page's again at each start.
    const TimePoint restarted = kStart + 1234ms;
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart);
        WaitPolicy policy(kStart);
        const TimePoint origin = restart ? restarted : kStart;
        if (restart) {
            policy.restart(restarted);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(as_us(c.since_start));
            const TimePoint now = origin + c.since_start;
            EXPECT_EQ(policy.cursor_phase(now), c.phase);
            // Nothing owed: an idle program sleeps until the cursor next changes.
            const ShownView shown = view_of(1, c.phase);
            policy.presented(shown, now);
            EXPECT_EQ(policy.sleep_until(shown, now), origin + c.next_toggle);
            // The blink itself owes a frame once its phase has turned.
            EXPECT_TRUE(policy.owes_frame(view_of(1, policy.cursor_phase(origin + c.next_toggle))));
        }
    }
}

TEST(WaitPolicy, IdleProgramSleepsUntilANoticeRunsOut) {
    // The window's title shows a notice for a while; an idle program wakes when it runs out,
    // so that the title loses it on time, and otherwise at every blink.
    const TimePoint shown_at = kStart + 250ms;
    const TimePoint notice_ends = shown_at + MachineControls::kNoticeDuration;
    MachineControls controls(60);
    controls.show_notice("saved zepha-20240101-000000.png", shown_at);
    WaitPolicy policy(kStart);
    const ShownView shown = view_of(1);
    policy.presented(shown, shown_at);

    struct Case {
        TimePoint now;
        TimePoint wakes;
        bool notice_in_title;
    };
    // The blink turns on every whole half second from kStart.
    const TimePoint last_blink_before_end =
        kStart + (notice_ends - kStart) / CursorBlink::kInterval * CursorBlink::kInterval;
    const Case cases[] = {
        {shown_at, kStart + 500ms, true},
        {last_blink_before_end, notice_ends, true},
        {notice_ends - 1ms, notice_ends, true},
        {notice_ends, last_blink_before_end + CursorBlink::kInterval, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(as_us(c.now - kStart));
        const ShownView now_shown = view_of(1, policy.cursor_phase(c.now));
        policy.presented(now_shown, c.now);
        EXPECT_EQ(policy.sleep_until(now_shown, c.now, controls.title_changes_at(c.now)), c.wakes);
        EXPECT_EQ(controls.title(std::nullopt, c.now).find("saved") != std::string::npos,
                  c.notice_in_title);
    }
}

TEST(WaitPolicy, IdleWaitEndsAtTheNearestDeadline) {
    // The cursor blinks at kStart + 500 ms. Each case presents a frame at `presented`, then
    // at `now` the program waits with `drawn` (whether it drew since) and `other` (a notice's
    // or a hold's end; none when zero).
    struct Case {
        const char* what;
        Duration presented;
        bool drawn;
        Duration now;
        Duration other;
        Duration wakes;
    };
    const Case cases[] = {
        {"nothing owed: the blink", 100ms, false, 200ms, 0ms, 500ms},
        {"nothing owed, a nearer end", 100ms, false, 200ms, 300ms, 300ms},
        {"nothing owed, a later end", 100ms, false, 200ms, 900ms, 500ms},
        {"a frame owed: its moment", 100ms, true, 105ms, 0ms, 116ms},
        {"a frame owed, a nearer end", 100ms, true, 105ms, 110ms, 110ms},
        {"the blink before an owed frame", 490ms, true, 495ms, 0ms, 500ms},
        {"a frame owed and due: at once", 100ms, true, 300ms, 0ms, 116ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaitPolicy policy(kStart);
        policy.presented(view_of(1), kStart + c.presented);
        const ShownView now_view = view_of(c.drawn ? 2 : 1);
        const TimePoint other = c.other == 0ms ? TimePoint::max() : kStart + c.other;
        EXPECT_EQ(policy.sleep_until(now_view, kStart + c.now, other), kStart + c.wakes);
    }
}

TEST(WaitPolicy, FrameOwedAfterDrawingIsPresentedAtTheNextAllowedMoment) {
    // What differs from the frame last presented: each owes a frame, nothing else does.
    struct Change {
        const char* what;
        bool invalidate;
        ShownView now;
        bool owed;
    };
    ShownView shown = view_of(7);
    shown.pointer_x = 100;
    shown.pointer_y = 50;
    auto changed = [&](auto edit) {
        ShownView view = shown;
        edit(view);
        return view;
    };
    const Change changes[] = {
        {"nothing", false, shown, false},
        {"drawn", false, changed([](ShownView& v) { ++v.revision; }), true},
        {"pointer moved", false, changed([](ShownView& v) { v.pointer_x = 101; }), true},
        {"pointer hidden", false, changed([](ShownView& v) { v.pointer_x = v.pointer_y = -1; }),
         true},
        {"cursor blinked", false, changed([](ShownView& v) { v.cursor = CursorPhase::Hidden; }),
         true},
        {"window exposed", true, shown, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        WaitPolicy policy(kStart);
        const TimePoint presented_at = kStart + 100ms;
        policy.presented(shown, presented_at);
        if (c.invalidate) {
            policy.invalidate();
        }
        EXPECT_EQ(policy.owes_frame(c.now), c.owed);
        const TimePoint allowed = presented_at + WaitPolicy::kFrameInterval;
        // Not before its moment, however the program waits.
        for (Duration before : {0ms, 5ms, 15ms}) {
            EXPECT_FALSE(policy.present_now(c.now, presented_at + before));
        }
        EXPECT_EQ(policy.present_now(c.now, allowed), c.owed);
        EXPECT_EQ(policy.present_now(c.now, allowed + 1s), c.owed);
        if (c.owed) {
            // An idle program sleeps until that moment, then presents; then nothing is owed
            // and it sleeps until the blink.
            EXPECT_EQ(policy.sleep_until(c.now, presented_at + 5ms), allowed);
            policy.presented(c.now, allowed);
            EXPECT_FALSE(policy.owes_frame(c.now));
            EXPECT_EQ(policy.sleep_until(c.now, allowed), kStart + 500ms);
        }
    }
}

TEST(WaitPolicy, ANewStartOwesAFrameAndPacesAfresh) {
    WaitPolicy policy(kStart);
    const ShownView shown = view_of(3);
    policy.presented(shown, kStart);
    ASSERT_EQ(policy.collision_slot(WaitKind::KeyPoll, 100, kStart), kStart + 10ms);
    ASSERT_FALSE(policy.owes_frame(shown));

    // The page starts the program again 20 ms on; its first machine may well show the same.
    const TimePoint again = kStart + 20ms;
    policy.restart(again);
    EXPECT_TRUE(policy.owes_frame(shown));
    EXPECT_EQ(policy.collision_slot(WaitKind::KeyPoll, 100, again), again + 10ms);
}

TEST(WaitPolicy, ProgramWaitsAtAKeyReadOrAPollWithNothingDrawn) {
    struct Case {
        WaitKind kind;
        bool idle;
        bool waits;
    };
    const Case cases[] = {
        {WaitKind::KeyRead, true, true},   {WaitKind::KeyRead, false, true},
        {WaitKind::KeyPoll, true, true},   {WaitKind::KeyPoll, false, false},
        {WaitKind::MousePoll, true, true}, {WaitKind::MousePoll, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        SCOPED_TRACE(c.idle);
        EXPECT_EQ(WaitPolicy::program_waits(c.kind, c.idle), c.waits);
    }
}

}  // namespace
}  // namespace zepha::hosts
