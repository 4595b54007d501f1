// Every collision is drawn at once on both pages, whichever is on view; nothing is erased.
// Reals become screen coordinates by truncation toward zero, exactly in the order of tests
// and conversions below, because the pixels depend on it.
#include "zepha/run_displays.h"

#include <climits>
#include <cmath>

#include "routines.h"

namespace zepha {

namespace {
using namespace run_plot;

constexpr int kPlotColour = 4;

bool column_in_box(double position) {
    auto half = truncate_to_int(position / 2);
    if (!half) {
        return false;
    }
    long long column = static_cast<long long>(*half) + kTrackOriginColumn;
    return column >= kTrackLeft && column <= kTrackRight;
}

bool row_in_box(double position) {
    auto half = truncate_to_int(position / 2);
    if (!half) {
        return false;
    }
    long long row = static_cast<long long>(*half) + kTrackOriginRow;
    return row >= kTrackTop && row <= kTrackBottom;
}

void draw_r_dot(double i, double r) {
    setactivepage(1);
    if (i / 2 + kRZeroColumn < kRRightBound && kRZeroRow - r / 2 > kRTopBound) {
        auto column = truncate_to_int(i / 2);
        auto rise = truncate_to_int(r / 2);
        if (column && rise) {
            putpixel(*column + kRZeroColumn, kRZeroRow - *rise, kPlotColour);
        }
    }
    setactivepage(0);
}

void draw_track(const CollisionState& m) {
    // Each test that fails ends the drawing of this collision: the track shows a gap.
    if (!column_in_box(m.tempx) || !column_in_box(m.x) || !row_in_box(m.tempy) ||
        !row_in_box(m.y)) {
        return;
    }
    // Inside the box the positions are small, so these truncations always fit.
    int x1 = static_cast<int>(std::trunc(m.tempx)) / 2 + kTrackOriginColumn;
    int y1 = static_cast<int>(std::trunc(m.tempy)) / 2 + kTrackOriginRow;
    int x2 = static_cast<int>(std::trunc(m.x)) / 2 + kTrackOriginColumn;
    int y2 = static_cast<int>(std::trunc(m.y)) / 2 + kTrackOriginRow;
    setactivepage(0);
    line(x1, y1, x2, y2);
    putpixel(x2, y2, kPlotColour);
}

// One vertical segment of a trace: from the old value (truncated, then halved as an integer)
// to the new one (the real zero row minus half the value, truncated).
void draw_trace(int column, int zero_row, double before, double after) {
    auto start = truncate_to_int(before);
    auto end = truncate_to_int(zero_row - after / 2);
    if (start && end) {
        line(column, zero_row - *start / 2, column, *end);
    }
    if (end) {
        putpixel(column, *end, kPlotColour);
    }
}

void draw_traces(const CollisionState& m, double i) {
    setactivepage(0);
    auto column = truncate_to_int(i + 30);
    if (!column) {
        return;
    }
    draw_trace(*column, 220, m.tempvx, m.vx);
    draw_trace(*column, 320, m.tempvy, m.vy);
}
}  // namespace

std::optional<int> truncate_to_int(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    double whole = std::trunc(value);
    if (whole < static_cast<double>(INT_MIN) || whole > static_cast<double>(INT_MAX)) {
        return std::nullopt;
    }
    return static_cast<int>(whole);
}

void run_displays(const CollisionState& m, double i, DisplayMode mode) {
    data_out(i, m.r);
    draw_r_dot(i, m.r);
    if (mode == DisplayMode::Movement) {
        draw_track(m);
    } else {
        draw_traces(m, i);
    }
}

}  // namespace zepha
