// The web host: the frame on the page's canvas, the page's keys and pointer fed to the machine,
// the bell through Web Audio, the window's machine controls from the page's bar, the expectation
// of R over the R page when the page shows it, and a program that gives the browser its turn in
// time slices.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "platform/frame.h"
#include "shared/bell.h"
#include "shared/machine_controls.h"
#include "shared/runner.h"
#include "shared/theory_overlay.h"
#include "shared/typed_answers.h"
#include "shared/wait_policy.h"

namespace zepha::hosts {

class WebHost final : public ProgramHost {
public:
    explicit WebHost(const Options& options);

    // The options of the next start: each start has a seed of its own, which the page chose.
    void start_options(const Options& options);
    // True between a restart the page asked for and the start that follows it.
    bool restarting() const;

    void attach(pc98::Machine& machine) override;
    void on_wait(pc98::WaitKind kind, bool idle) override;
    void on_bell() override;
    int on_program_end(int status) override;
    // The expectation of R over the R page: told of each run by the page's observer, which
    // takes the runner's place (web_main.cpp).
    RunObserver* run_observer() override { return &theory_; }

    // Between two program starts: the page keeps the last frame and offers a new start; this
    // returns, having slept all the while, once the page asks for one. A restart asked for
    // while the program ran is that start already, and this returns at once.
    void wait_for_new_start();

private:
    using Clock = std::chrono::steady_clock;

    // What the canvas shows, so that a present happens only when one of these changed.
    using Shown = ShownView;

    Shown current_view(Clock::time_point now) const;
    // The frame the page is handed, in `frame_`: the machine's, with the cursor in `phase`, and
    // the expectation of R over it when shown.
    void compose(pc98::CursorPhase phase);
    // The next share of the band's work when it waits for this thread; true while more remains.
    bool work_on_band();
    void present(Clock::time_point now);
    // Feeds the page's queued input to the machine; returns true when anything was fed.
    bool feed_events(Clock::time_point now);
    bool button_change_seen(Clock::time_point now) const;
    // Gives the browser its turn when a time slice is used up.
    void yield_if_due(Clock::time_point now);
    void sleep_until(Clock::time_point deadline);
    // Until when a program waiting for input sleeps, `other` at the latest. When the page shows
    // all the machine drew, the cursor's blink is handed to the page, which toggles the cell on
    // its own clock, so that a blink does not wake the program twice a second.
    Clock::time_point sleep_deadline(Clock::time_point now, Clock::time_point other);
    // Sleeps until the page queues input or the deadline passes; whether the page shows all the
    // machine drew is told as it was at `now`, when the deadline was chosen.
    void wait_for_input(Clock::time_point deadline, Clock::time_point now);
    void report_seed();
    // Hands the page the text plane as text for its screen-reader region: at once when the
    // program waits for the user, at a calm rate while it runs.
    void report_text(Clock::time_point now, bool waiting);
    // Hands the page each text the program drew as it came into view (the graphics device's
    // report), in the order drawn; the page reads them out at its own calm rate.
    void report_drawn_texts();
    // Tells the page whether the machine shows its pointer, so that the browser shows its own
    // whenever the machine's is hidden and never both at once.
    void report_pointer();
    // Takes the controls pressed on the page's bar. A restart ends the program here, as its
    // own exit() would.
    void take_controls();
    void report_controls();
    // Holds the machine inside its wait while the controls say it is paused.
    void hold_while_paused();
    // True when the page has queued input or pressed a control since the host last looked.
    bool page_calls() const;

    Options options_;
    pc98::Machine* machine_ = nullptr;
    std::vector<std::uint32_t> frame_;
    std::vector<std::uint8_t> rgba_;
    std::vector<std::uint8_t> blink_rgba_;  // the cursor's cell in its next phase, then in this
    // The page blinks the cursor since the last present, and `frame_` holds its next phase.
    bool blink_handed_ = false;
    // What the expectation of R drew over a frame: the overlay switched, or its band made
    // ready, changes the picture though the machine's view stays.
    struct OverlayDrawn {
        bool shown = false;
        bool band_ready = false;
        bool operator==(const OverlayDrawn&) const = default;
    };
    OverlayDrawn overlay_drawn() const;

    // The view last presented, the text cell its cursor was in, and what the overlay drew
    // over it.
    Shown presented_;
    int presented_cell_ = -1;
    OverlayDrawn presented_overlay_;

    WaitPolicy wait_{Clock::now()};
    Clock::time_point last_yield_ = Clock::now();
    MachineControls controls_;
    // Shown from the start with `--theory`; the page's Theory control and F3 switch it, and a
    // new start keeps it as it is.
    TheoryOverlay theory_;
    bool restarting_ = false;
    // A run as fast as possible polls a million times a second and more, and a look at the
    // browser's clock costs about as much as a collision: the clock is read at one poll in
    // this many, about a tenth of a millisecond apart.
    static constexpr int kPollsPerClockRead = 256;
    int polls_unclocked_ = 0;
    Clock::time_point last_fast_present_{};

    // A button change fed to the machine holds back the input queued after it until a mouse
    // query has seen it, so that a quick tap is never lost between two queries.
    bool button_held_ = false;
    std::uint64_t button_queries_ = 0;
    Clock::time_point button_time_{};

    bool seed_reported_ = false;
    AnswerTyping typing_;  // the answers of `--inputs`, typed at each start

    std::uint64_t text_revision_ = ~0ull;
    Clock::time_point last_text_{};
    std::string text_;
    std::string text_shown_;
    std::vector<std::string> drawn_texts_;
    int pointer_reported_ = -1;  // 1 shown, 0 hidden, -1 not yet told

    // The bells by the window's rule, on the page's audio clock counted in microseconds.
    static constexpr std::int64_t kBellTicksPerSecond = 1'000'000;
    BellSchedule bell_schedule_{kBellTicksPerSecond};
};

}  // namespace zepha::hosts
