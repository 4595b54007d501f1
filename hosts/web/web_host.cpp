// The web host. Everything it does happens inside the machine's waits, as in the window host: a
// drawing program is paced and presented at most about sixty times a second, a waiting one
// sleeps until the page queues input or the text cursor blinks. Asyncify turns every sleep into
// a return to the browser, which has its turn at least every time slice. The page's bar holds
// the window's machine controls and the switch of the expectation of R; as in the window, the
// program never sees them.
#include "web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse_service.h"
#include "shared/text_plane_text.h"
#include "web/page_protocol.h"

// The page's side (page.js) under the names the host calls it by.
EM_JS(int, zepha_page_take_event, (int* fields), { return Module.zephaPage.takeEvent(fields); });
EM_JS(int, zepha_page_take_control, (), { return Module.zephaPage.takeControl(); });
EM_ASYNC_JS(void, zepha_page_wait, (double timeout_ms, int frame_current),
            { await Module.zephaPage.waitForEvent(timeout_ms, frame_current); });
EM_ASYNC_JS(void, zepha_page_yield, (), { await Module.zephaPage.yieldTurn(); });
EM_JS(void, zepha_page_controls, (int paused, int pace, int stepping, int theory),
      { Module.zephaPage.showControls(paused, pace, stepping, theory); });
EM_JS(void, zepha_page_present,
      (const unsigned char* rgba, int bytes, int x, int y, int width, int height),
      { Module.zephaPage.present(HEAPU8.subarray(rgba, rgba + bytes), x, y, width, height); });
EM_JS(void, zepha_page_blink,
      (const unsigned char* rgba, int x, int y, int width, int height, double first_ms,
       double interval_ms),
      {
          Module.zephaPage.blink(HEAPU8.subarray(rgba, rgba + 2 * width * height * 4), x, y, width,
                                 height, first_ms, interval_ms);
      });
EM_JS(double, zepha_page_audio_time, (), { return Module.zephaPage.audioTime(); });
EM_JS(void, zepha_page_bell, (double start_s, double length_s, double fade_s, int frequency_hz),
      { Module.zephaPage.bell(start_s, length_s, fade_s, frequency_hz); });
EM_JS(void, zepha_page_started, (int mouse_installed),
      { Module.zephaPage.started(mouse_installed); });
EM_JS(void, zepha_page_ended, (int status), { Module.zephaPage.ended(status); });
EM_JS(int, zepha_page_new_start_asked, (), { return Module.zephaPage.newStartAsked() ? 1 : 0; });
EM_JS(void, zepha_page_seed, (int seed), { Module.zephaPage.showSeed(seed); });
EM_JS(void, zepha_page_pointer, (int shown), { Module.zephaPage.showPointer(shown); });
EM_JS(void, zepha_page_text, (const char* utf8),
      { Module.zephaPage.showText(UTF8ToString(utf8)); });
EM_JS(void, zepha_page_drawn_text, (const char* utf8),
      { Module.zephaPage.showDrawnText(UTF8ToString(utf8)); });

// Set by the page (page.js) while it has input queued or a control pressed for the host, so
// that a wait of the machine looks at one word of memory instead of calling into the page.
extern "C" {
EMSCRIPTEN_KEEPALIVE int zepha_page_calls = 0;
EMSCRIPTEN_KEEPALIVE int* zepha_page_calls_address() {
    return &zepha_page_calls;
}
}

namespace zepha::hosts {

namespace {

using namespace std::chrono_literals;
using web::PageControl;
using web::PageEvent;

// The longest the program runs before the browser has its turn. A yield costs a few
// milliseconds however short, so yielding at every poll would hold a run to about 240 polls
// a second.
constexpr auto kTimeSlice = 12ms;
// A run as fast as possible: the page's input is taken within a fiftieth of a second, and the
// picture moves on about ten times a second. The turn after a frame costs the browser 6-8 ms
// (it paints the frame before it runs anything else), a turn without one under a millisecond.
constexpr auto kFastTimeSlice = 20ms;
// The band of R over the R page is worked out between the program's turns, for about this long
// a turn, a few of its runs at a time (each at most 1151 collisions), until it is ready.
constexpr auto kBandWorkPerTurn = 6ms;
constexpr long kBandRunsPerStep = 4;
constexpr auto kFastFrameInterval = 100ms;
constexpr auto kLongestHold = 250ms;  // input held behind a button change no query looks at
constexpr auto kIdleBetweenStarts = 60s;
// A screen reader reading every figure of a run as it changes would never finish a sentence;
// while the program runs, the text goes to the page at most this often.
constexpr auto kRunningTextInterval = 1s;

// The status a restart ends the program with; the page never shows it.
constexpr int kRestartStatus = 1;

double milliseconds_until(std::chrono::steady_clock::time_point deadline) {
    if (deadline == std::chrono::steady_clock::time_point::max()) {
        return std::numeric_limits<double>::infinity();  // until input, however long
    }
    auto left =
        std::chrono::duration<double, std::milli>(deadline - std::chrono::steady_clock::now());
    return std::max(0.0, left.count());
}

constexpr int kCellWidth = pc98::kFrameWidth / pc98::Console::kColumns;
constexpr int kCellHeight = pc98::kFrameHeight / pc98::Console::kRows;

bool cursor_in_plane(const pc98::Console& console) {
    return console.cursor_row() >= 0 && console.cursor_row() < pc98::Console::kRows &&
           console.cursor_column() >= 0 && console.cursor_column() < pc98::Console::kColumns;
}

// The page's canvas takes RGBA bytes: the rectangle (x, y, width, height) of `frame`, written
// at `out` either in the frame's own layout or row after row of the rectangle alone.
enum class Layout { Frame, Alone };
void to_rgba(const std::vector<std::uint32_t>& frame, int x, int y, int width, int height,
             Layout layout, std::uint8_t* out) {
    for (int row = y; row < y + height; ++row) {
        const std::size_t first = static_cast<std::size_t>(row) * pc98::kFrameWidth + x;
        std::uint8_t* at = layout == Layout::Frame
                               ? out + first * 4
                               : out + static_cast<std::size_t>(row - y) * width * 4;
        for (std::size_t i = first; i < first + static_cast<std::size_t>(width); ++i) {
            const std::uint32_t pixel = frame[i];
            *at++ = static_cast<std::uint8_t>(pixel >> 16);
            *at++ = static_cast<std::uint8_t>(pixel >> 8);
            *at++ = static_cast<std::uint8_t>(pixel);
            *at++ = 0xFF;
        }
    }
}

}  // namespace

WebHost::WebHost(const Options& options)
    : options_(options),
      frame_(pc98::kFrameWidth * pc98::kFrameHeight),
      rgba_(frame_.size() * 4),
      blink_rgba_(2 * 4 * (pc98::kFrameWidth / pc98::Console::kColumns) *
                  (pc98::kFrameHeight / pc98::Console::kRows)),
      controls_(options.speed),
      theory_(options.theory) {}

void WebHost::start_options(const Options& options) {
    options_ = options;
    typing_ = AnswerTyping(typed_answer_keys(options));
}

bool WebHost::restarting() const {
    return restarting_;
}

void WebHost::attach(pc98::Machine& machine) {
    machine_ = &machine;
    wait_.restart(Clock::now());
    button_held_ = false;
    seed_reported_ = false;
    text_revision_ = ~0ull;
    text_shown_.clear();
    pointer_reported_ = -1;
    presented_ = Shown{};
    presented_cell_ = -1;
    blink_handed_ = false;
    restarting_ = false;
    polls_unclocked_ = 0;
    // Every start runs as the window's does: at the address's pace, not paused.
    controls_ = MachineControls(options_.speed);
    zepha_page_started(machine.mouse().installed() ? 1 : 0);
    report_controls();
    present(Clock::now());
}

bool WebHost::page_calls() const {
    return zepha_page_calls != 0;
}

void WebHost::report_controls() {
    zepha_page_controls(controls_.paused() ? 1 : 0, controls_.pace(), controls_.stepping() ? 1 : 0,
                        theory_.shown() ? 1 : 0);
}

void WebHost::take_controls() {
    bool changed = false;
    for (;;) {
        const auto control = static_cast<PageControl>(zepha_page_take_control());
        switch (control) {
            case PageControl::None:
                if (changed) {
                    report_controls();
                }
                return;
            case PageControl::PauseResume:
            case PageControl::Step:
            case PageControl::Slower:
            case PageControl::Faster:
                controls_.press(*web::machine_control(control));
                if (control == PageControl::Slower || control == PageControl::Faster) {
                    wait_.restart_pace();  // the new pace starts from now, with no debt of the old
                }
                break;
            case PageControl::Theory:
                // The picture changes though the machine's view does not: a frame is owed.
                theory_.set_shown(!theory_.shown());
                wait_.invalidate();
                break;
            case PageControl::Restart:
                // Thrown from inside the wait, as the program's own exit() would be: the runner
                // ends this start, and the next begins without the page's offer in between.
                restarting_ = true;
                throw pc98::ProgramExit{kRestartStatus};
        }
        changed = true;
    }
}

void WebHost::hold_while_paused() {
    // Show at once what the machine stopped on: a step's collision just drawn.
    wait_.invalidate();
    present(Clock::now());
    // What the machine stands still on is read out at once, the count of collisions with it.
    report_text(Clock::now(), true);
    report_drawn_texts();
    report_controls();
    while (controls_.paused()) {
        const auto now = Clock::now();
        if (wait_.owes_frame(current_view(now))) {
            present(now);
        }
        wait_for_input(sleep_deadline(now, Clock::time_point::max()), now);
        take_controls();
    }
    wait_.restart_pace();
    report_controls();
}

WebHost::Shown WebHost::current_view(Clock::time_point now) const {
    return ShownView::of(*machine_, wait_.cursor_phase(now));
}

void WebHost::compose(pc98::CursorPhase phase) {
    pc98::compose_frame(*machine_, phase, frame_);
    // The one place the overlay meets the frames.
    theory_.draw(*machine_, frame_);
}

WebHost::OverlayDrawn WebHost::overlay_drawn() const {
    const BandJob* band = theory_.band();
    return {theory_.shown(), band != nullptr && band->done()};
}

bool WebHost::work_on_band() {
    if (!theory_.band_waiting()) {
        return false;
    }
    const auto until = Clock::now() + kBandWorkPerTurn;
    do {
        if (theory_.advance_band(kBandRunsPerStep)) {
            wait_.invalidate();  // the band is ready: a frame with it is owed
            return false;
        }
    } while (Clock::now() < until);
    return true;
}

void WebHost::present(Clock::time_point now) {
    if (machine_ == nullptr) {
        return;
    }
    const Shown view = current_view(now);
    compose(wait_.cursor_phase(now));
    // A blink alone changes the cell the cursor is in, and nothing else: only that cell goes
    // to the page, which then repaints a few hundredths of the picture twice a second.
    const pc98::Console& console = machine_->console();
    const int cell = console.cursor_row() * pc98::Console::kColumns + console.cursor_column();
    const bool blink_only = cursor_in_plane(console) && view.revision == presented_.revision &&
                            view.pointer_x == presented_.pointer_x &&
                            view.pointer_y == presented_.pointer_y && cell == presented_cell_ &&
                            overlay_drawn() == presented_overlay_;
    presented_ = view;
    presented_cell_ = cell;
    presented_overlay_ = overlay_drawn();
    blink_handed_ = false;
    const int x = blink_only ? console.cursor_column() * kCellWidth : 0;
    const int y = blink_only ? console.cursor_row() * kCellHeight : 0;
    const int width = blink_only ? kCellWidth : pc98::kFrameWidth;
    const int height = blink_only ? kCellHeight : pc98::kFrameHeight;
    to_rgba(frame_, x, y, width, height, Layout::Frame, rgba_.data());
    zepha_page_present(rgba_.data(), static_cast<int>(rgba_.size()), x, y, width, height);
    wait_.presented(view, now);
}

bool WebHost::button_change_seen(Clock::time_point now) const {
    return machine_->mouse().queries() > button_queries_ || now - button_time_ >= kLongestHold;
}

bool WebHost::feed_events(Clock::time_point now) {
    pc98::MouseService& mouse = machine_->mouse();
    bool fed = false;
    for (;;) {
        if (button_held_) {
            if (!button_change_seen(now)) {
                break;
            }
            button_held_ = false;
        }
        int fields[web::kEventFields] = {};
        auto kind = static_cast<PageEvent>(zepha_page_take_event(fields));
        if (kind == PageEvent::None) {
            break;
        }
        fed = true;
        switch (kind) {
            case PageEvent::Key:
                machine_->keyboard().press(fields[0]);
                break;
            case PageEvent::Move:
                mouse.move_to(fields[0], fields[1]);
                break;
            case PageEvent::Button:
                mouse.move_to(fields[2], fields[3]);
                mouse.set_button(static_cast<web::PageButton>(fields[0]) == web::PageButton::Right
                                     ? pc98::MouseButton::Right
                                     : pc98::MouseButton::Left,
                                 fields[1] != 0);
                // Without a driver nothing ever queries, so there is nothing to wait for.
                if (mouse.installed()) {
                    button_held_ = true;
                    button_queries_ = mouse.queries();
                    button_time_ = now;
                }
                break;
            case PageEvent::None:
                break;
        }
    }
    return fed;
}

void WebHost::yield_if_due(Clock::time_point now) {
    if (now - last_yield_ >= kTimeSlice) {
        // A zero timeout would be held to 4 ms by the browser once timeouts nest; the page
        // gives the turn back as soon as the browser has had it.
        zepha_page_yield();
        last_yield_ = Clock::now();
    }
}

void WebHost::sleep_until(Clock::time_point deadline) {
    work_on_band();
    // setTimeout counts whole milliseconds; less than one is left to the next slot.
    auto whole_ms = std::chrono::floor<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (whole_ms >= 1) {
        emscripten_sleep(static_cast<unsigned>(whole_ms));
        last_yield_ = Clock::now();
    } else {
        yield_if_due(Clock::now());
    }
}

WebHost::Clock::time_point WebHost::sleep_deadline(Clock::time_point now, Clock::time_point other) {
    const Shown view = current_view(now);
    const pc98::Console& console = machine_->console();
    if (wait_.owes_frame(view)) {
        return wait_.sleep_until(view, now, other);
    }
    if (blink_handed_ || !console.cursor_visible() || !cursor_in_plane(console)) {
        return other;  // the page blinks the cursor already, or nothing blinks
    }
    // The page shows all the machine drew, and the frame composed for the last present is this
    // very view: the cursor's cell in both phases goes to the page, which blinks it on the same
    // schedule until the next present, and the program sleeps until input.
    const pc98::CursorPhase phase = wait_.cursor_phase(now);
    const pc98::CursorPhase next =
        phase == pc98::CursorPhase::Shown ? pc98::CursorPhase::Hidden : pc98::CursorPhase::Shown;
    const int x = console.cursor_column() * kCellWidth;
    const int y = console.cursor_row() * kCellHeight;
    constexpr std::size_t kCellBytes = static_cast<std::size_t>(kCellWidth) * kCellHeight * 4;
    to_rgba(frame_, x, y, kCellWidth, kCellHeight, Layout::Alone, blink_rgba_.data() + kCellBytes);
    compose(next);
    to_rgba(frame_, x, y, kCellWidth, kCellHeight, Layout::Alone, blink_rgba_.data());
    blink_handed_ = true;
    zepha_page_blink(blink_rgba_.data(), x, y, kCellWidth, kCellHeight,
                     milliseconds_until(wait_.next_blink(now)),
                     std::chrono::duration<double, std::milli>(CursorBlink::kInterval).count());
    return other;
}

void WebHost::wait_for_input(Clock::time_point deadline, Clock::time_point now) {
    // With the band's work to do, the turn goes to the browser and comes straight back: for
    // more of it, or for the frame that shows it once it is ready.
    if (theory_.band_waiting()) {
        work_on_band();
        deadline = now;
    }
    // As the deadline was chosen at `now`: a blink handed to the page just before its toggle
    // is the page's to show.
    const bool frame_current = !wait_.owes_frame(current_view(now));
    zepha_page_wait(milliseconds_until(deadline), frame_current ? 1 : 0);
    last_yield_ = Clock::now();
}

void WebHost::report_seed() {
    if (seed_reported_) {
        return;
    }
    if (auto seed = machine_->seed()) {
        zepha_page_seed(static_cast<int>(*seed));
        seed_reported_ = true;
    }
}

void WebHost::report_text(Clock::time_point now, bool waiting) {
    const std::uint64_t revision = machine_->console().revision();
    if (revision == text_revision_ || (!waiting && now - last_text_ < kRunningTextInterval)) {
        return;
    }
    text_revision_ = revision;
    last_text_ = now;
    text_plane_utf8(machine_->console(), text_);
    if (text_ != text_shown_) {
        text_shown_ = text_;
        zepha_page_text(text_shown_.c_str());
    }
}

void WebHost::report_drawn_texts() {
    take_shown_texts_utf8(machine_->graphics(), drawn_texts_);
    for (const std::string& text : drawn_texts_) {
        zepha_page_drawn_text(text.c_str());
    }
    drawn_texts_.clear();
}

void WebHost::report_pointer() {
    const int shown = machine_->mouse().pointer_visible() ? 1 : 0;
    if (shown != pointer_reported_) {
        pointer_reported_ = shown;
        zepha_page_pointer(shown);
    }
}

void WebHost::on_wait(pc98::WaitKind kind, bool idle) {
    const bool waiting = WaitPolicy::program_waits(kind, idle);
    const bool calls = page_calls();
    // A poll of a run as fast as possible (a collision polls the keyboard and the mouse), with
    // nothing from the page and no step to end: most of them need neither the clock nor the
    // page.
    if (!waiting && controls_.pace() == 0 && !calls && !button_held_ && !controls_.stepping() &&
        ++polls_unclocked_ < kPollsPerClockRead) {
        return;
    }
    polls_unclocked_ = 0;
    if (calls) {
        take_controls();
    }
    controls_.on_wait(kind, idle);
    if (controls_.paused()) {
        hold_while_paused();
    }
    auto now = Clock::now();
    const bool fed = (calls || button_held_) && feed_events(now);
    // The answers given ahead, a key each time the program has taken the one before.
    const bool typed = typing_.on_wait(machine_->keyboard());
    report_seed();
    report_text(now, waiting);
    report_drawn_texts();
    report_pointer();

    if (!waiting && controls_.pace() == 0) {
        // As fast as possible, a frame costs the browser several milliseconds to paint, a turn
        // without one next to nothing: the run gives the browser its turn every slice and a
        // frame with every few of them.
        if (now - last_yield_ >= kFastTimeSlice) {
            if (now - last_fast_present_ >= kFastFrameInterval &&
                wait_.owes_frame(current_view(now))) {
                present(now);
                last_fast_present_ = now;
            }
            work_on_band();
            zepha_page_yield();
            last_yield_ = Clock::now();
        }
        return;
    }
    if (!waiting) {
        if (wait_.present_now(current_view(now), now)) {
            present(now);
        }
        // A keyboard poll after drawing is one collision of a run: it waits for its slot.
        if (auto slot = wait_.collision_slot(kind, controls_.pace(), now)) {
            sleep_until(*slot);
        } else {
            yield_if_due(now);
        }
        return;
    }

    wait_.restart_pace();
    if (wait_.present_now(current_view(now), now)) {
        present(now);
    }
    // The program has something new to look at: input just fed, a key for kbhit, or a button
    // change that the coming mouse query is the first to see.
    const bool key_waiting = kind == pc98::WaitKind::KeyPoll && !machine_->keyboard().empty();
    const bool button_unseen = kind == pc98::WaitKind::MousePoll && button_held_;
    if (fed || typed || key_waiting || button_unseen) {
        yield_if_due(now);
        return;
    }
    // Sleep until input, the next blink of the cursor, the frame a throttled present is owed,
    // or the end of a hold on queued input.
    const auto hold_ends = button_held_ ? button_time_ + kLongestHold : Clock::time_point::max();
    wait_for_input(sleep_deadline(now, hold_ends), now);
    now = Clock::now();
    feed_events(now);
    if (wait_.owes_frame(current_view(now))) {
        present(now);
    }
}

void WebHost::on_bell() {
    // The page's audio clock stands still until the user has done something on the page; a
    // bell before that is counted and not heard, and takes no place in the schedule.
    const double ticks_per_second = static_cast<double>(kBellTicksPerSecond);
    const double now_s = zepha_page_audio_time();
    std::optional<std::int64_t> start;
    if (now_s >= 0.0) {
        start = bell_schedule_.ring(std::llround(now_s * ticks_per_second));
    }
    zepha_page_bell(start ? static_cast<double>(*start) / ticks_per_second : -1.0,
                    kBellLengthMs / 1000.0, kBellFadeMs / 1000.0, kBellFrequencyHz);
}

int WebHost::on_program_end(int status) {
    if (!restarting_) {
        report_text(Clock::now(), true);
        report_drawn_texts();
        zepha_page_ended(status);
    }
    machine_ = nullptr;
    return status;
}

void WebHost::wait_for_new_start() {
    if (restarting_) {
        restarting_ = false;
        return;
    }
    while (zepha_page_new_start_asked() == 0) {
        zepha_page_wait(std::chrono::duration<double, std::milli>(kIdleBetweenStarts).count(), 1);
    }
    last_yield_ = Clock::now();
}

}  // namespace zepha::hosts
