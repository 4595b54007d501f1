// The expectation beside one run: sqrt(E[R^2]) after every collision (ensemble/theory.h, uniform
// angles) for the run's own parameters, drawn by the host over the R page while that page is on
// view, with a legend in the program's language. It is drawn into the frames the host shows and
// its shots save, never into the machine's pages.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "zepha/collision_model.h"
#include "zepha/run_observer.h"

namespace zepha::hosts {

// The curve's colour: no level of the machine's palette (multiples of 17) makes any of its
// channels, so no pixel of the picture ever has it.
inline constexpr std::uint32_t kTheoryColour = 0xF0A010;
// The band's colour, for the same reason none of the picture's.
inline constexpr std::uint32_t kBandColour = 0x40B0F0;

// The band holds the middle 90 % of R at each collision over this many of the program's runs
// with the watched run's parameters, seeds 0 to kBandRuns - 1 (`zepha ensemble`'s default
// draws); R is counted at the R page's scale, one bin a row of the plot and one above it, so
// its memory is at most kTheoryLastCollision * 338 counts of 4 bytes (1.6 MB).
inline constexpr long kBandRuns = 4096;
// The circle over the movement page follows the first this many collisions of a run (E[R^2]
// kept as 4-byte reals: 256 KiB); past them it is not drawn.
inline constexpr long kCircleLastCollision = 1L << 16;

// The closing menu's result window (program/src/result_windows.cpp), which the overlay leaves
// alone while it is open: its rectangle, outlined in colour 0, and the colour of the frame
// just inside the outline.
inline constexpr int kResultWindowLeft = 50, kResultWindowTop = 60;
inline constexpr int kResultWindowRight = 400, kResultWindowBottom = 300;
inline constexpr int kResultWindowFrameColour = 7;
// The colour of the plots' background (the program's windows are filled with it): the overlay
// draws only where the page shows it and nothing of the text plane is over it.
inline constexpr int kPlotBackgroundColour = 15;

// The band's work for one run: the ensemble's counts, then each collision's two rows. Done
// either in steps on the calling thread or on a thread of the host's, whose progress the
// overlay only reads once `done` is set.
class BandJob {
public:
    BandJob(const ModelParameters& parameters, long collisions);
    ~BandJob();
    // Counts up to `runs` more runs; true once the band is ready (its rows then set, and done).
    bool step(long runs);
    // Whether the rows are ready; they are not written after.
    bool done() const { return done_.load(std::memory_order_acquire); }
    // Blocks until another thread has made the band ready.
    void wait() const { done_.wait(false, std::memory_order_acquire); }
    // Asked of a thread working on it when the band is no longer wanted.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // Per collision n = 1, 2, ...: the rows of the band's lower and upper R (the lower row is
    // the larger number), or TheoryOverlay::kNoRow where that R is above the plot.
    struct Rows {
        int lower, upper;
    };
    const std::vector<Rows>& rows() const { return rows_; }

private:
    struct Counts;
    std::unique_ptr<Counts> counts_;
    std::vector<Rows> rows_;
    std::atomic<bool> done_{false};
    std::atomic<bool> cancelled_{false};
};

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
// The band's line of the legend, likewise.
const char* band_legend(std::string_view language_code);

class TheoryOverlay final : public RunObserver {
public:
    explicit TheoryOverlay(bool shown) : shown_(shown) {}

    bool shown() const { return shown_; }
    // Shown, the band's work starts if a run has started and it has not.
    void set_shown(bool shown);

    // A host that runs the band's work on a thread of its own: called with each job as it is
    // wanted. Without one, the work waits for complete_band() on the calling thread.
    using BandRunner = std::function<void(std::shared_ptr<BandJob>)>;
    void set_band_runner(BandRunner runner) { runner_ = std::move(runner); }
    // Makes the band of the run ready (if shown and one started): waits for the host's thread,
    // or does the work here.
    void complete_band();
    const BandJob* band() const { return band_.get(); }
    // For a host without a thread for it: whether the band's work waits for the calling thread,
    // and the next `runs` of it, true when that made the band ready. Allocates nothing.
    bool band_waiting() const { return shown_ && band_ != nullptr && !runner_ && !band_->done(); }
    bool advance_band(long runs) { return band_waiting() && band_->step(runs); }

    // The curve and the circle of the run that starts, for as many collisions as it makes (at
    // most as many as the R page has columns for, kCircleLastCollision for the circle).
    // Computed once here; per collision only the count is kept.
    void on_run_start(const CollisionState& m, int ch, double no) override;
    void on_collision(double i, const CollisionState&) override;

    // Over `frame` (640 x 400 frame pixels) when shown and a run has started, only on pixels
    // that show the plots' background, never inside the closing menu's result window: on the
    // R page (graphics page 1) the curve, the band once ready and the legend; on the movement
    // page (graphics page 0, real-time movement) the circle of radius sqrt(E[R^2]) about the
    // start for the collision the run is at. Otherwise nothing.
    void draw(const pc98::Machine& machine, std::span<std::uint32_t> frame) const;

    // The circle's radius in frame pixels at the collision the run is at; 0 before the first.
    double circle_radius() const;

    // The row of every collision n = 1, 2, ... of the curve, or kNoRow where the curve leaves
    // the R page's plot; empty before a run.
    static constexpr int kNoRow = -1;
    const std::vector<int>& rows() const { return rows_; }

private:
    void start_band();

    bool shown_;
    std::vector<int> rows_;
    std::vector<float> radii_;  // sqrt(E[R^2]) / 2 for n = 1, 2, ...
    bool movement_ = false;
    long collision_ = 0;
    ModelParameters parameters_{};
    long band_collisions_ = 0;  // of the run started; 0 before any
    std::shared_ptr<BandJob> band_;
    BandRunner runner_;
};

}  // namespace zepha::hosts
