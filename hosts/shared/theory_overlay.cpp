// The expectation of R drawn over the R page by the host, and its legend.
#include "shared/theory_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ensemble/spread.h"
#include "ensemble/theory.h"
#include "platform/font.h"
#include "platform/frame.h"
#include "platform/sjis.h"
#include "platform/sjis_text.h"
#include "shared/run_record.h"
#include "shared/theory_legend.h"
#include "zepha/display_mode.h"
#include "zepha/languages.h"
#include "zepha/run_displays.h"

namespace zepha::hosts {

namespace {

using namespace run_plot;

constexpr int kRPage = 1;
// The band's rows: the R page's rises 0 to 336 (350 - R / 2 > 13), then R above the plot.
constexpr int kBandBins = kRZeroRow - kRTopBound + 1;
// Beyond this radius in pixels the circle passes outside every corner of the box.
constexpr float kLargestCircle = 1000;

const char* legend_for(std::span<const TheoryLegend> legends, std::string_view language_code) {
    for (const TheoryLegend& legend : legends) {
        if (language_code == legend.code) {
            return legend.sjis;
        }
    }
    // An unknown code falls back to the first entry, so the table must hold at least one.
    return legends[0].sjis;
}

// Where the overlay may draw on the frame: pixels showing the plots' background (nothing of
// the text plane over them), outside the result window while it is open.
class Canvas {
public:
    // Keeps a reference to the visible page and a view of the frame, so it must not outlive
    // either; draw() makes a new one for each frame, which picks up the current page, palette and
    // window.
    Canvas(const pc98::Machine& machine, std::span<std::uint32_t> frame)
        : page_(machine.graphics().page(machine.graphics().visual_page())), frame_(frame) {
        // The background is worked out as a finished frame pixel, so that put() can compare it
        // directly with what the frame shows.
        const pc98::Rgb4 level = machine.graphics().palette()[kPlotBackgroundColour];
        background_ =
            pc98::frame_pixel({pc98::level_to_byte(level.red), pc98::level_to_byte(level.green),
                               pc98::level_to_byte(level.blue)});
        // Open while its outline (colour 0) stands whole on the page, with the frame's colour
        // at each corner just inside it.
        window_open_ =
            outlined() &&
            colour(kResultWindowLeft + 1, kResultWindowTop + 1) == kResultWindowFrameColour &&
            colour(kResultWindowRight - 1, kResultWindowTop + 1) == kResultWindowFrameColour &&
            colour(kResultWindowLeft + 1, kResultWindowBottom - 1) == kResultWindowFrameColour &&
            colour(kResultWindowRight - 1, kResultWindowBottom - 1) == kResultWindowFrameColour;
    }

    void put(int x, int y, std::uint32_t rgb) const {
        if (x < 0 || x >= pc98::kFrameWidth || y < 0 || y >= pc98::kFrameHeight) {
            return;
        }
        if (window_open_ && x >= kResultWindowLeft && x <= kResultWindowRight &&
            y >= kResultWindowTop && y <= kResultWindowBottom) {
            return;
        }
        std::uint32_t& pixel = frame_[index(x, y)];
        // The page's colour alone would miss text lying over the background, and the frame's pixel
        // alone could match another palette entry of the same levels, so both must agree. A pixel
        // once drawn no longer equals the background, so whatever is drawn first stays on top.
        if (colour(x, y) == kPlotBackgroundColour && pixel == background_) {
            pixel = rgb;
        }
    }

private:
    static std::size_t index(int x, int y) {
        return static_cast<std::size_t>(y) * pc98::kFrameWidth + static_cast<std::size_t>(x);
    }
    int colour(int x, int y) const { return page_[index(x, y)]; }
    bool outlined() const {
        for (int x = kResultWindowLeft; x <= kResultWindowRight; ++x) {
            if (colour(x, kResultWindowTop) != 0 || colour(x, kResultWindowBottom) != 0) {
                return false;
            }
        }
        for (int y = kResultWindowTop; y <= kResultWindowBottom; ++y) {
            if (colour(kResultWindowLeft, y) != 0 || colour(kResultWindowRight, y) != 0) {
                return false;
            }
        }
        return true;
    }

    const pc98::Page& page_;
    std::span<std::uint32_t> frame_;
    std::uint32_t background_ = 0;
    bool window_open_ = false;
};

constexpr int kCellWidth = 8;
constexpr int kSampleWidth = 16;  // the stroke of the curve's colour before the words

int column_of(long n) {
    // Two collisions share a column: n = 1 falls in column 50, 2 and 3 in column 51, and 1151 in
    // column 625, the last one before the bound of 626.
    return static_cast<int>(n / 2) + kRZeroColumn;
}

void draw_legend(const Canvas& canvas, const char* sjis, int top, std::uint32_t rgb) {
    const int x = kTheoryLegendLeft;
    for (int k = 0; k < kSampleWidth; ++k) {
        canvas.put(x + k, top + pc98::kGlyphHeight / 2, rgb);
    }
    // The words start one cell after the stroke, at column 70 + 16 + 8 = 94.
    const int left = x + kSampleWidth + kCellWidth;
    pc98::for_each_text_pixel(
        sjis, [&](int column, int row) { canvas.put(left + column, top + row, rgb); });
}

}  // namespace

const char* theory_legend(std::string_view language_code) {
    return legend_for(kTheoryLegends, language_code);
}

const char* band_legend(std::string_view language_code) {
    return legend_for(kBandLegends, language_code);
}

// Defined here so that the header needs nothing of ensemble/spread.h.
struct BandJob::Counts {
    ensemble::RSpread spread;
};

BandJob::BandJob(const ModelParameters& parameters, long collisions) {
    const ensemble::EnsembleSpec spec{parameters, collisions, kBandRuns, 0,
                                      ensemble::DrawSource::ProgramSeeds};
    // Each collision gets bins 2.0 wide because a row of the plot covers 2 units of R: R = 101
    // falls in bin 50, which is row 300, the same row the curve gives it.
    counts_ = std::make_unique<Counts>(Counts{ensemble::RSpread(
        spec, {std::vector<double>(static_cast<std::size_t>(collisions), 2.0), kBandBins})});
    // Room for every row is taken now, so that the push_backs in step() allocate nothing.
    rows_.reserve(static_cast<std::size_t>(collisions));
}

// Must stand where Counts is complete, since the unique_ptr deletes it here.
BandJob::~BandJob() = default;

bool BandJob::step(long runs) {
    // Once done, counts_ is null, so a further call has to return before it reaches the spread.
    if (done()) {
        return true;
    }
    ensemble::RSpread& spread = counts_->spread;
    if (!spread.advance(runs)) {
        return false;
    }
    // Cutting 5 % of the runs off at each end leaves the middle 90 %.
    const long lower = ensemble::RSpread::rank_of(kBandRuns, 0.05);
    const long upper = ensemble::RSpread::rank_of(kBandRuns, 0.95);
    const auto row_of_bin = [](int bin) {
        // Bin 336 is row 14, the highest of the plot; bin 337 has no row of its own.
        return bin == kBandBins - 1 ? TheoryOverlay::kNoRow : kRZeroRow - bin;
    };
    for (long n = 1; n <= spread.spec().collisions; ++n) {
        rows_.push_back(
            {row_of_bin(spread.bin_of_rank(n, lower)), row_of_bin(spread.bin_of_rank(n, upper))});
    }
    // The counts take far more memory than the two rows per collision kept from them, and nothing
    // reads them again.
    counts_.reset();
    // This store comes after the last write to rows_: its release pairs with the acquire in done()
    // and wait(), so a thread that sees true also sees every row complete.
    done_.store(true, std::memory_order_release);
    done_.notify_all();
    return true;
}

// Hiding leaves the job as it is, so showing the overlay again goes on with the same band instead
// of counting its runs anew.
void TheoryOverlay::set_shown(bool shown) {
    shown_ = shown;
    if (shown_ && band_ == nullptr && band_collisions_ > 0) {
        start_band();
    }
}

void TheoryOverlay::start_band() {
    // Shared ownership lets a runner's thread hold on to the job after on_run_start() has dropped
    // it for the next run.
    band_ = std::make_shared<BandJob>(parameters_, band_collisions_);
    if (runner_) {
        runner_(band_);
    }
}

void TheoryOverlay::complete_band() {
    if (!shown_ || band_ == nullptr) {
        return;
    }
    if (runner_) {
        band_->wait();
    } else {
        // kBandRuns is the whole ensemble, so this single call finishes the band however many runs
        // were already counted.
        band_->step(kBandRuns);
    }
}

void TheoryOverlay::on_collision(double i, const CollisionState&) {
    // The count arrives as a real and is truncated; anything below 1 becomes 0, which means no
    // circle yet.
    collision_ = i >= 1 ? static_cast<long>(i) : 0;
}

double TheoryOverlay::circle_radius() const {
    // The radii are empty outside real-time movement and end at kCircleLastCollision, so a run
    // past them gets 0 and draw() leaves the circle out.
    if (collision_ < 1 || static_cast<std::size_t>(collision_) > radii_.size()) {
        return 0;
    }
    return radii_[static_cast<std::size_t>(collision_ - 1)];
}

void TheoryOverlay::on_run_start(const CollisionState& m, int ch, double no) {
    // Everything of the previous run goes before the early return below, so a run without
    // collisions leaves nothing to draw and no band to start.
    rows_.clear();
    radii_.clear();
    collision_ = 0;
    movement_ = display_mode(ch) == DisplayMode::Movement;
    band_collisions_ = 0;
    if (band_ != nullptr) {
        // Cancelling only sets a flag for a thread still at work; the overlay then gives up its
        // own share of the job.
        band_->cancel();
        band_.reset();
    }
    const double made = RunRecord::collisions_of(no);
    const auto up_to = [made](long most) {
        // The comparison comes before the cast, so a count too large for a long is capped rather
        // than converted, and NaN gives 0. A run of 5000 collisions gives 1151 for the curve and
        // 5000 for the circle.
        return made >= static_cast<double>(most) ? most : made > 0 ? static_cast<long>(made) : 0;
    };
    const long collisions = up_to(kTheoryLastCollision);
    if (collisions == 0) {
        return;
    }
    const ModelParameters parameters{m.mt, m.mb, m.ut, m.vb, m.ai, m.ax};
    const long circle_collisions = movement_ ? up_to(kCircleLastCollision) : 0;
    // One theory serves both the curve and the circle, so it must reach the larger of the two
    // counts.
    const ensemble::Theory theory(parameters, ensemble::uniform_angles(),
                                  std::max(collisions, circle_collisions));
    radii_.reserve(static_cast<std::size_t>(circle_collisions));
    for (long n = 1; n <= circle_collisions; ++n) {
        // A circle this large misses the track's box whole; kept finite for the float.
        const double radius = std::sqrt(theory.at(n).r2) / 2;
        // A NaN radius fails the comparison and is stored as kLargestCircle too, which draw() does
        // not draw.
        radii_.push_back(radius < kLargestCircle ? static_cast<float>(radius) : kLargestCircle);
    }
    parameters_ = parameters;
    // Kept even while hidden, so that set_shown() can start the band in the middle of a run.
    band_collisions_ = collisions;
    if (shown_) {
        start_band();
    }
    rows_.reserve(static_cast<std::size_t>(collisions));
    for (long n = 1; n <= collisions; ++n) {
        const double r = std::sqrt(theory.at(n).r2);
        // The program's own test for a dot (run_displays.cpp): every real that passes it
        // truncates to a row of the plot.
        const bool inside = std::isfinite(r) &&
                            static_cast<double>(n) / 2 + kRZeroColumn < kRRightBound &&
                            kRZeroRow - r / 2 > kRTopBound;
        // R = 101 gives 350 - 50 = row 300. R = 674 gives exactly 13, which is not above the
        // bound, so it has no row.
        rows_.push_back(inside ? kRZeroRow - static_cast<int>(r / 2) : kNoRow);
    }
}

namespace {

// The band's edges, each as the curve is drawn: a collision's row joined to the one before by
// its column's stretch of rows.
template <class RowOf>
void draw_rows(const Canvas& canvas, std::size_t count, RowOf&& row_of, std::uint32_t rgb) {
    int previous = kRZeroRow;  // R = 0 at the start
    for (std::size_t k = 0; k < count; ++k) {
        const long n = static_cast<long>(k) + 1;
        const int row = row_of(k);
        if (row == TheoryOverlay::kNoRow) {
            // After a gap the next row inside the plot is drawn alone, not joined across the part
            // that left it.
            previous = TheoryOverlay::kNoRow;
            continue;
        }
        const int column = column_of(n);
        int from = row;
        if (previous != TheoryOverlay::kNoRow) {
            const bool same_column = column_of(n - 1) == column;
            // In a new column the stroke starts one row past the previous one: from 340 to 336 it
            // fills 339 to 336. In a shared column it starts at the previous row itself. Collision
            // 1 shares column 50 with the start, so its stroke rises from the zero row.
            from = same_column ? previous : previous < row ? previous + 1 : previous - 1;
            // For equal rows the line above would give the row before, making a flat stretch two
            // pixels thick.
            if (!same_column && previous == row) {
                from = row;
            }
        }
        const int low = from < row ? from : row;
        const int high = from < row ? row : from;
        for (int y = low; y <= high; ++y) {
            canvas.put(column, y, rgb);
        }
        previous = row;
    }
}

// A circle about the start of the movement page, of `radius` frame pixels: for every column
// and every row it crosses, the nearest pixel, inside the track's box only.
void draw_circle(const Canvas& canvas, double radius) {
    const auto put = [&](int x, int y) {
        if (x >= kTrackLeft && x <= kTrackRight && y >= kTrackTop && y <= kTrackBottom) {
            canvas.put(x, y, kTheoryColour);
        }
    };
    // Truncating keeps |d| within the radius, so the square root below never gets a negative
    // number.
    const int reach = static_cast<int>(radius);
    for (int d = -reach; d <= reach; ++d) {
        const double across = static_cast<double>(d);
        const int other =
            static_cast<int>(std::lround(std::sqrt(radius * radius - across * across)));
        // Stepping by columns alone would leave gaps where the circle is steep, so the same offset
        // is also used by rows. With radius 5 and d = 3 the other offset is 4.
        put(kTrackOriginColumn + d, kTrackOriginRow - other);
        put(kTrackOriginColumn + d, kTrackOriginRow + other);
        put(kTrackOriginColumn - other, kTrackOriginRow + d);
        put(kTrackOriginColumn + other, kTrackOriginRow + d);
    }
}

}  // namespace

void TheoryOverlay::draw(const pc98::Machine& machine, std::span<std::uint32_t> frame) const {
    // Canvas indexes the frame by full 640 x 400 coordinates, so a shorter span is turned away
    // here.
    if (!shown_ || rows_.empty() ||
        frame.size() < static_cast<std::size_t>(pc98::kFrameWidth) * pc98::kFrameHeight) {
        return;
    }
    const int page = machine.graphics().visual_page();
    const Canvas canvas(machine, frame);
    if (page == 0) {
        const double radius = circle_radius();
        // NaN fails both tests.
        if (movement_ && radius >= 1 && radius < kLargestCircle) {
            draw_circle(canvas, radius);
        }
        return;
    }
    if (page != kRPage) {
        return;
    }
    // The curve is drawn before the band, so it keeps the pixels where they cross.
    draw_rows(
        canvas, rows_.size(), [&](std::size_t k) { return rows_[k]; }, kTheoryColour);
    draw_legend(canvas, theory_legend(current_language()), kTheoryLegendTop, kTheoryColour);
    // Until done() is true another thread may still be appending to these rows, so the test must
    // come before they are read.
    if (band_ != nullptr && band_->done()) {
        const auto& band = band_->rows();
        draw_rows(
            canvas, band.size(), [&](std::size_t k) { return band[k].lower; }, kBandColour);
        draw_rows(
            canvas, band.size(), [&](std::size_t k) { return band[k].upper; }, kBandColour);
        draw_legend(canvas, band_legend(current_language()), kTheoryLegendTop + pc98::kGlyphHeight,
                    kBandColour);
    }
}

}  // namespace zepha::hosts
