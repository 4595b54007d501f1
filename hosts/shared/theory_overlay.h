// The expectation beside one run: sqrt(E[R^2]) after every collision (ensemble/theory.h, uniform
// angles) for the run's own parameters, drawn by the host over the R page while that page is on
// view, with a legend in the program's language. It is drawn into the frames the host shows and
// its shots save, never into the machine's pages.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "zepha/run_observer.h"

namespace zepha::hosts {

// The curve's colour: no level of the machine's palette (multiples of 17) makes any of its
// channels, so no pixel of the picture ever has it.
inline constexpr std::uint32_t kTheoryColour = 0xF0A010;

// Where the legend goes over the R page, in frame pixels: right of "(R)", above the top of the R
// axis, clear of the text the program writes at the top right.
inline constexpr int kTheoryLegendLeft = 70;
inline constexpr int kTheoryLegendTop = 64;

// The R page's scale as the program plots R (run_displays.cpp): collision n in the column
// trunc(n / 2) + 50, R in the row 350 - trunc(R / 2), only while n / 2 + 50 < 626 and
// 350 - R / 2 > 13.
inline constexpr long kTheoryLastCollision = 1151;

// The legend's line, Shift-JIS as the machine's font takes it, for a language code; English for
// a language without one.
const char* theory_legend(std::string_view language_code);

class TheoryOverlay final : public RunObserver {
public:
    explicit TheoryOverlay(bool shown) : shown_(shown) {}

    bool shown() const { return shown_; }
    void set_shown(bool shown) { shown_ = shown; }

    // The curve of the run that starts, for as many collisions as it makes (at most as many as
    // the R page has columns for). Computed once here; nothing is done per collision.
    void on_run_start(const CollisionState& m, int ch, double no) override;
    void on_collision(double, const CollisionState&) override {}

    // The curve and the legend over `frame` (640 x 400 frame pixels) when shown, a run has
    // started and the R page (graphics page 1) is the page on view; otherwise nothing.
    void draw(const pc98::Machine& machine, std::span<std::uint32_t> frame) const;

    // The row of every collision n = 1, 2, ... of the curve, or kNoRow where the curve leaves
    // the R page's plot; empty before a run.
    static constexpr int kNoRow = -1;
    const std::vector<int>& rows() const { return rows_; }

private:
    bool shown_;
    std::vector<int> rows_;
};

}  // namespace zepha::hosts
