// The window's machine controls: pause and resume, one collision at a time, the pace, and the
// title that says which seed the run has, its pace and whether it stands still. The rules live
// here, apart from the window, so that they hold the same in every window host.
#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/host.h"

namespace zepha::hosts {

enum class ControlKey {
    PauseResume,  // F9
    Step,         // F10: while paused, on to the next collision drawn
    Slower,       // F7: half the pace
    Faster,       // F8: twice the pace
};

// The fastest pace short of none: one more doubling runs as fast as possible, one halving of
// "as fast as possible" comes back to it.
inline constexpr int kFastestPace = 3840;

class MachineControls {
public:
    using Clock = std::chrono::steady_clock;
    // How long the title shows where a screenshot went.
    static constexpr auto kNoticeDuration = std::chrono::seconds(4);

    // `pace`: collisions per second during a run, 0 for as fast as possible.
    explicit MachineControls(int pace) : pace_(pace) {}

    void press(ControlKey key);

    // Told of every wait of the machine, before the host decides whether to hold it. A step
    // ends, and the machine stands still again, at the first keyboard poll after drawing:
    // the run polls the keyboard once per collision, after drawing it.
    void on_wait(pc98::WaitKind kind, bool idle);

    // The host holds the machine inside its wait for as long as this is true.
    bool paused() const { return state_ == State::Paused; }
    bool stepping() const { return state_ == State::Stepping; }
    int pace() const { return pace_; }

    // A line the title shows for a few seconds (where a screenshot went, or why it did not).
    void show_notice(std::string text, Clock::time_point now);

    // A few words the title always ends with, before any notice (the window's "F1: help").
    void set_hint(std::string text) { hint_ = std::move(text); }

    // "Zepha - seed 1234 - 60 collisions/s", then " - paused", the hint and the notice when
    // there are.
    std::string title(std::optional<unsigned> seed, Clock::time_point now) const;
    // When the title next changes by itself (a notice running out); far in the future if never.
    Clock::time_point title_changes_at(Clock::time_point now) const;

private:
    enum class State { Running, Paused, Stepping };
    State state_ = State::Running;
    int pace_;
    std::string hint_;
    std::string notice_;
    Clock::time_point notice_until_{};
};

// "zepha-YYYYMMDD-HHMMSS.png" for a local time.
std::string screenshot_name(const std::tm& local_time);

// The name for a screenshot taken at `now` in `folder`, made unique with "-2", "-3", ... when
// a file of that name is already there (two shots in one second). Nothing, with `error` saying
// why, when the folder cannot be looked into or every name is taken; it never throws.
std::optional<std::string> unused_screenshot_path(const std::string& folder, std::time_t now,
                                                  std::error_code& error);

}  // namespace zepha::hosts
