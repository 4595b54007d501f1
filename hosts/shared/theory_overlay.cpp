// The expectation of R drawn over the R page by the host, and its legend.
#include "shared/theory_overlay.h"

#include <cmath>
#include <cstring>

#include "ensemble/theory.h"
#include "platform/font.h"
#include "platform/frame.h"
#include "platform/sjis.h"
#include "platform/sjis_text.h"
#include "shared/run_record.h"
#include "shared/theory_legend.h"
#include "zepha/languages.h"

namespace zepha::hosts {

namespace {

constexpr int kRPage = 1;
// The R plot's scale and bounds (program/src/run_displays.cpp, draw_r_dot).
constexpr int kZeroColumn = 50;
constexpr int kZeroRow = 350;
constexpr double kRightBound = 626;
constexpr double kTopBound = 13;

constexpr int kCellWidth = 8;
constexpr int kSampleWidth = 16;  // the stroke of the curve's colour before the words

int column_of(long n) {
    return static_cast<int>(n / 2) + kZeroColumn;
}

void put(std::span<std::uint32_t> frame, int x, int y) {
    if (x >= 0 && x < pc98::kFrameWidth && y >= 0 && y < pc98::kFrameHeight) {
        frame[static_cast<std::size_t>(y) * pc98::kFrameWidth + static_cast<std::size_t>(x)] =
            kTheoryColour;
    }
}

void draw_legend(std::span<std::uint32_t> frame) {
    const char* sjis = theory_legend(current_language());
    const auto* text = reinterpret_cast<const std::uint8_t*>(sjis);
    const std::size_t length = std::strlen(sjis);
    int x = kTheoryLegendLeft;
    for (int k = 0; k < kSampleWidth; ++k) {
        put(frame, x + k, kTheoryLegendTop + pc98::kGlyphHeight / 2);
    }
    x += kSampleWidth + kCellWidth;
    for (std::size_t i = 0; i < length;) {
        const std::uint8_t* glyph = nullptr;
        int width = kCellWidth;
        if (pc98::is_sjis_lead(text[i]) && i + 1 < length && pc98::is_sjis_trail(text[i + 1])) {
            glyph = pc98::glyph_for_sjis(text[i], text[i + 1]).data();
            width = 2 * kCellWidth;
            i += 2;
        } else {
            glyph = pc98::glyph_8x16(text[i]).data();
            i += 1;
        }
        const int left = x;
        pc98::for_each_glyph_pixel(
            glyph, width, width, pc98::GlyphPixels::Set,
            [&](int column, int row) { put(frame, left + column, kTheoryLegendTop + row); });
        x += width;
    }
}

}  // namespace

const char* theory_legend(std::string_view language_code) {
    for (const TheoryLegend& legend : kTheoryLegends) {
        if (language_code == legend.code) {
            return legend.sjis;
        }
    }
    return kTheoryLegends[0].sjis;
}

void TheoryOverlay::on_run_start(const CollisionState& m, int, double no) {
    rows_.clear();
    const double made = RunRecord::collisions_of(no);
    const long collisions = made >= static_cast<double>(kTheoryLastCollision) ? kTheoryLastCollision
                            : made > 0 ? static_cast<long>(made)
                                       : 0;
    if (collisions == 0) {
        return;
    }
    const ModelParameters parameters{m.mt, m.mb, m.ut, m.vb, m.ai, m.ax};
    const ensemble::Theory theory(parameters, ensemble::uniform_angles(), collisions);
    rows_.reserve(static_cast<std::size_t>(collisions));
    for (long n = 1; n <= collisions; ++n) {
        const double r = std::sqrt(theory.at(n).r2);
        // The program's own test for a dot (run_displays.cpp): every real that passes it
        // truncates to a row of the plot.
        const bool inside = std::isfinite(r) &&
                            static_cast<double>(n) / 2 + kZeroColumn < kRightBound &&
                            kZeroRow - r / 2 > kTopBound;
        rows_.push_back(inside ? kZeroRow - static_cast<int>(r / 2) : kNoRow);
    }
}

void TheoryOverlay::draw(const pc98::Machine& machine, std::span<std::uint32_t> frame) const {
    if (!shown_ || rows_.empty() || machine.graphics().visual_page() != kRPage ||
        frame.size() < static_cast<std::size_t>(pc98::kFrameWidth) * pc98::kFrameHeight) {
        return;
    }
    // Each collision's pixel, joined to the one before by its column's stretch of rows: within
    // one column inclusive, from the column before up to one row short of its pixel.
    int previous = kZeroRow;  // R = 0 at the start
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        const long n = static_cast<long>(k) + 1;
        const int row = rows_[k];
        if (row == kNoRow) {
            previous = kNoRow;
            continue;
        }
        const int column = column_of(n);
        int from = row;
        if (previous != kNoRow) {
            const bool same_column = column_of(n - 1) == column;
            from = same_column ? previous : previous < row ? previous + 1 : previous - 1;
            if (!same_column && previous == row) {
                from = row;
            }
        }
        const int low = from < row ? from : row;
        const int high = from < row ? row : from;
        for (int y = low; y <= high; ++y) {
            put(frame, column, y);
        }
        previous = row;
    }
    draw_legend(frame);
}

}  // namespace zepha::hosts
