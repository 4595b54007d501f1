// The plot is drawn with the program's own routines and device calls (its start-up, its
// backdrop and main window, its colours), one pixel column at a time: each column shows the
// figures at its collision count, read off between the two nearest whole counts.
#include "ensemble/ensemble_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "ensemble/plot_title.h"
#include "platform/bgi.h"
#include "platform/frame.h"
#include "platform/machine.h"
#include "zepha/languages.h"
#include "zepha/program.h"

namespace zepha::ensemble {

namespace {

using pc98::bar;
using pc98::line;
using pc98::outtextxy;
using pc98::setcolor;
using pc98::setfillstyle;

constexpr int kLeft = 50;
constexpr int kRight = 600;
constexpr int kBottom = 350;
constexpr int kTop = 100;
constexpr int kNavy = 1;
constexpr int kGreen = 2;
constexpr int kRed = 4;
constexpr int kLightGrey = 7;
constexpr int kLightCyan = 11;
constexpr int kBlack = 0;
constexpr int kCharWidth = 8;
// The legend's second line starts right of the R^2 axis's name, and ends inside the window.
constexpr int kLegendLeft = kLeft + 40;
constexpr int kLegendLeftmost = 66;
constexpr int kLegendRight = 616;

// The collision count, real, that `column` shows.
double count_at_column(int column, long collisions) {
    return static_cast<double>(column - kLeft) * static_cast<double>(collisions) / (kRight - kLeft);
}

// The whole counts below and above t, and t's share of the way between them.
struct Between {
    long below = 0, above = 0;
    double share = 0;
};

Between between(double t, long collisions) {
    const long below = std::clamp(static_cast<long>(std::floor(t)), 0L, collisions);
    const long above = std::min(below + 1, collisions);
    return {below, above, std::clamp(t - static_cast<double>(below), 0.0, 1.0)};
}

// The smallest round number (1, 1.5, 2, 2.5, 3, 4, 5, 6 or 8 times a power of ten) that is at
// least `value`: a fifth of it is still a round step.
double round_up(double value) {
    if (!(value > 0) || !std::isfinite(value)) {
        return 1;
    }
    double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0}) {
        if (step * power >= value) {
            return step * power;
        }
    }
    return 10 * power;
}

struct ColumnFigures {
    double mean = 0, low = 0, high = 0, theory = 0;
};

// The figures at the (real) collision count t, between its two nearest whole counts; count 0
// is the start, where R^2 is 0 in every run.
ColumnFigures figures_at(const EnsembleResult& result, const Theory& theory, double t) {
    auto at_count = [&](long n) {
        ColumnFigures figures;
        if (n >= 1) {
            const Estimate& estimate = result.at(n, Quantity::R2);
            figures.mean = estimate.mean;
            figures.low = estimate.mean - 2 * estimate.standard_error;
            figures.high = estimate.mean + 2 * estimate.standard_error;
        }
        figures.theory = theory.at(n).r2;
        return figures;
    };
    const Between counts = between(t, result.collisions);
    const ColumnFigures a = at_count(counts.below);
    const ColumnFigures b = at_count(counts.above);
    auto mix = [&](double from, double to) { return from + (to - from) * counts.share; };
    return {mix(a.mean, b.mean), mix(a.low, b.low), mix(a.high, b.high), mix(a.theory, b.theory)};
}

// R^2 at `fraction` of the runs at whole count n (0 at the start, where every run is at 0).
double spread_r2(const ColumnSpread& spread, long n, double fraction) {
    if (n < 1) {
        return 0;
    }
    const long index = spread.index_of(n);
    if (index < 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double r = spread.quantile(static_cast<std::size_t>(index), fraction, WithinBin::Linear);
    return r * r;
}

// The band's edge at the (real) collision count t, between its two nearest whole counts;
// infinite where either is beyond the bins.
double spread_at(const ColumnSpread& spread, long collisions, double t, double fraction) {
    const Between counts = between(t, collisions);
    const double a = spread_r2(spread, counts.below, fraction);
    const double b = spread_r2(spread, counts.above, fraction);
    if (std::isinf(a) || std::isinf(b)) {
        return std::numeric_limits<double>::infinity();
    }
    return a + (b - a) * counts.share;
}

void text_at(int x, int y, const char* text) {
    outtextxy(x, y, text);
}

int text_width(const char* text) {
    return static_cast<int>(std::strlen(text)) * kCharWidth;
}

void draw_axes(const PlotScale& scale) {
    setcolor(kNavy);
    line(kLeft, kTop, kLeft, kBottom);
    line(kLeft, kBottom, kRight, kBottom);
    char label[32];
    setcolor(kBlack);
    // Five steps up the R^2 axis, labelled inside the plot, where a rising curve leaves room.
    for (int step = 1; step <= 5; ++step) {
        const int row = kBottom - step * (kBottom - kTop) / 5;
        setcolor(kNavy);
        line(kLeft - 5, row, kLeft + 5, row);
        setcolor(kBlack);
        std::snprintf(label, sizeof label, "%g", scale.top * step / 5);
        text_at(kLeft + 8, row - 8, label);
    }
    // Round collision counts along the bottom.
    const double step = std::max(1.0, round_up(static_cast<double>(scale.collisions) / 5));
    for (double n = step; n <= static_cast<double>(scale.collisions); n += step) {
        const int column = scale.column_of(n);
        setcolor(kNavy);
        line(column, kBottom - 5, column, kBottom + 5);
        setcolor(kBlack);
        std::snprintf(label, sizeof label, "%.0f", n);
        text_at(column - text_width(label) / 2, kBottom + 10, label);
    }
    text_at(kLeft - 20, kBottom + 10, "0");
    text_at(kRight + 2, kBottom - 24, "(n)");
    text_at(18, 76, "<R^2>");
}

void draw_legend(const EnsembleSpec& spec, const PlotTexts& words, const ChosenRun* chosen,
                 bool spread) {
    char text[160];
    std::snprintf(text, sizeof text, words.parameters, spec.parameters.mt, spec.parameters.mb,
                  spec.parameters.ut, spec.parameters.vb, spec.parameters.ai, spec.parameters.ax,
                  static_cast<unsigned>(spec.seed));
    setcolor(kBlack);
    // From the left of the window's inside, as the R^2 axis's name: the widest line of the plot.
    text_at(18, 58, text);

    // Each entry is a sample 20 pixels wide, 6 pixels of space and its words; the entries are
    // 24 pixels apart. When a chosen run's entry would not fit so, they come closer, and from
    // further left; and when even that is not enough (numbers of many digits), the samples are
    // 12 pixels wide.
    char mean[64];
    std::snprintf(mean, sizeof mean, words.mean, spec.runs);
    char run[64] = "";
    if (chosen != nullptr) {
        std::snprintf(run, sizeof run, words.chosen_run, chosen->number);
    }
    const int entries = 3 + (chosen != nullptr ? 1 : 0) + (spread ? 1 : 0);
    const int texts = text_width(mean) + text_width(words.band) + text_width(words.theory) +
                      (chosen != nullptr ? text_width(run) : 0) +
                      (spread ? text_width(words.spread) : 0);
    int x = kLegendLeft;
    int sample = 20;
    int gap = 24;
    constexpr int kRoom = kLegendRight + 1;
    if (x + entries * (sample + 6) + texts + (entries - 1) * gap > kRoom) {
        constexpr int kClosest = 8;
        if (kLegendLeftmost + entries * (sample + 6) + texts + (entries - 1) * kClosest > kRoom) {
            sample = 12;
        }
        const int widths = entries * (sample + 6) + texts;
        gap = std::clamp((kRoom - x - widths) / (entries - 1), kClosest, gap);
        x = std::max(kLegendLeftmost, std::min(x, kRoom - widths - (entries - 1) * gap));
    }
    const int y = 76;
    setcolor(kRed);
    line(x, y + 8, x + sample, y + 8);
    setcolor(kBlack);
    text_at(x + sample + 6, y, mean);
    x += sample + 6 + text_width(mean) + gap;
    setfillstyle(1, kLightGrey);
    bar(x, y + 4, x + sample, y + 12);
    setcolor(kBlack);
    text_at(x + sample + 6, y, words.band);
    x += sample + 6 + text_width(words.band) + gap;
    if (spread) {
        setfillstyle(1, kLightCyan);
        bar(x, y + 2, x + sample, y + 14);
        setcolor(kBlack);
        text_at(x + sample + 6, y, words.spread);
        x += sample + 6 + text_width(words.spread) + gap;
    }
    setcolor(kNavy);
    for (int dash = 0; dash < sample; dash += 8) {
        line(x + dash, y + 8, x + dash + 3, y + 8);
    }
    setcolor(kBlack);
    text_at(x + sample + 6, y, words.theory);
    if (chosen != nullptr) {
        x += sample + 6 + text_width(words.theory) + gap;
        setcolor(kGreen);
        line(x, y + 7, x + sample, y + 7);
        line(x, y + 8, x + sample, y + 8);
        setcolor(kBlack);
        text_at(x + sample + 6, y, run);
    }
}

}  // namespace

int PlotScale::column_of(double n) const {
    return kLeft + static_cast<int>(n * (kRight - kLeft) / static_cast<double>(collisions));
}

int PlotScale::row_of(double r2) const {
    const double rows = r2 * (kBottom - kTop) / top;
    if (!(rows > 0)) {
        return kBottom;
    }
    if (rows >= kBottom - kTop) {
        return kTop;
    }
    return kBottom - static_cast<int>(rows);
}

double ChosenRun::at(double t) const {
    const Between counts = between(t, collisions);
    auto r2_at = [&](long n) {
        const auto found = std::lower_bound(this->counts.begin(), this->counts.end(), n);
        if (n < 1 || found == this->counts.end() || *found != n) {
            return 0.0;
        }
        return r2[static_cast<std::size_t>(found - this->counts.begin())];
    };
    const double a = r2_at(counts.below);
    return a + (r2_at(counts.above) - a) * counts.share;
}

namespace {

template <class Generator>
void run_chosen(const EnsembleSpec& spec, ChosenRun& chosen) {
    CollisionState m = start_state(spec.parameters);
    Generator draw = Generator::for_run(spec.seed, chosen.number);
    std::size_t next = 0;
    for (long n = 1; n <= spec.collisions; ++n) {
        collide(m, draw);
        const double r2 = quantity_of(m, Quantity::R2);
        chosen.highest = std::max(chosen.highest, r2);
        if (next < chosen.counts.size() && chosen.counts[next] == n) {
            chosen.r2[next++] = r2;
        }
    }
}

}  // namespace

std::vector<long> plot_counts(long collisions) {
    std::vector<long> counts;
    if (collisions < 1) {
        return counts;
    }
    for (int column = kLeft; column <= kRight; ++column) {
        const Between between_counts = between(count_at_column(column, collisions), collisions);
        for (long n : {between_counts.below, between_counts.above}) {
            if (n >= 1 && (counts.empty() || counts.back() < n)) {
                counts.push_back(n);
            }
        }
    }
    return counts;
}

ColumnSpread plot_spread(const EnsembleSpec& spec, const Theory& theory) {
    std::vector<long> counts = plot_counts(spec.collisions);
    std::vector<double> widths;
    widths.reserve(counts.size());
    for (long n : counts) {
        const double width = kSpreadReach * std::sqrt(theory.at(n).r2) / kSpreadBins;
        widths.push_back(width > 0 && std::isfinite(width) ? width
                                                           : std::numeric_limits<double>::min());
    }
    return ColumnSpread(std::move(counts), std::move(widths), kSpreadBins + 1);
}

ChosenRun chosen_run(const EnsembleSpec& spec, long number) {
    ChosenRun chosen;
    chosen.number = number;
    chosen.collisions = spec.collisions;
    chosen.counts = plot_counts(spec.collisions);
    chosen.r2.assign(chosen.counts.size(), 0.0);
    if (spec.draws == DrawSource::Independent) {
        run_chosen<IndependentGenerator>(spec, chosen);
    } else {
        run_chosen<ProgramGenerator>(spec, chosen);
    }
    return chosen;
}

namespace {

// Whether the plot draws `spread`: every run of `result` counted in it.
bool drawn(const ColumnSpread* spread, const EnsembleResult& result) {
    return spread != nullptr && result.runs > 0 && spread->runs() == result.runs;
}

}  // namespace

PlotScale plot_scale(const EnsembleResult& result, const Theory& theory, const ChosenRun* chosen,
                     const ColumnSpread* spread) {
    double highest = chosen != nullptr ? chosen->highest : 0;
    if (drawn(spread, result)) {
        for (long n : spread->collisions()) {
            const double edge = spread_r2(*spread, n, kSpreadHigh);
            if (std::isfinite(edge)) {
                highest = std::max(highest, edge);
            }
        }
    }
    for (long n = 1; n <= result.collisions; ++n) {
        const Estimate& estimate = result.at(n, Quantity::R2);
        highest = std::max({highest, estimate.mean + 2 * estimate.standard_error, theory.at(n).r2});
    }
    return {result.collisions, round_up(highest)};
}

void draw_ensemble_plot(const EnsembleSpec& spec, const EnsembleResult& result,
                        const Theory& theory, const ChosenRun* chosen, const ColumnSpread* spread) {
    // In the program's language: its menu words under the title, and the plot's own words.
    const PlotTexts& words = plot_texts(current_language());
    open_main_window(words.title);
    const bool with_spread = drawn(spread, result);
    const PlotScale scale = plot_scale(result, theory, chosen, with_spread ? spread : nullptr);

    // The middle 90 % under everything, light: the runs' spread, against which one run is read.
    if (with_spread) {
        setcolor(kLightCyan);
        for (int column = kLeft + 1; column <= kRight; ++column) {
            const double t = count_at_column(column, result.collisions);
            line(column, scale.row_of(spread_at(*spread, result.collisions, t, kSpreadLow)), column,
                 scale.row_of(spread_at(*spread, result.collisions, t, kSpreadHigh)));
        }
    }
    // The band of the mean next, so that both curves stay visible over it.
    std::vector<ColumnFigures> columns;
    for (int column = kLeft; column <= kRight; ++column) {
        columns.push_back(figures_at(result, theory, count_at_column(column, result.collisions)));
    }
    setcolor(kLightGrey);
    for (std::size_t index = 1; index < columns.size(); ++index) {
        const int column = kLeft + static_cast<int>(index);
        line(column, scale.row_of(columns[index].low), column, scale.row_of(columns[index].high));
    }
    draw_axes(scale);
    setcolor(kRed);
    for (std::size_t index = 1; index < columns.size(); ++index) {
        const int column = kLeft + static_cast<int>(index);
        line(column - 1, scale.row_of(columns[index - 1].mean), column,
             scale.row_of(columns[index].mean));
    }
    // The theory dashed over the mean, so that where they agree both still show.
    setcolor(kNavy);
    for (std::size_t index = 1; index < columns.size(); ++index) {
        const int column = kLeft + static_cast<int>(index);
        if (index % 8 < 4) {
            line(column - 1, scale.row_of(columns[index - 1].theory), column,
                 scale.row_of(columns[index].theory));
        }
    }
    // The chosen run over everything, two pixels thick: one run wanders where the mean is
    // smooth.
    if (chosen != nullptr) {
        setcolor(kGreen);
        int previous = scale.row_of(chosen->at(0));
        for (int column = kLeft + 1; column <= kRight; ++column) {
            const int row = scale.row_of(chosen->at(count_at_column(column, result.collisions)));
            line(column - 1, previous, column, row);
            line(column - 1, std::max(kTop, previous - 1), column, std::max(kTop, row - 1));
            previous = row;
        }
    }
    draw_legend(spec, words, chosen, with_spread);
}

bool compose_ensemble_plot(const EnsembleSpec& spec, const EnsembleResult& result,
                           const Theory& theory, std::span<std::uint32_t> rgb,
                           const ChosenRun* chosen, const ColumnSpread* spread) {
    pc98::NullHost host;
    pc98::Machine machine(host);
    machine.make_current();
    try {
        draw_ensemble_plot(spec, result, theory, chosen, spread);
    } catch (const pc98::ProgramExit&) {
        return false;
    }
    pc98::compose_frame(machine, pc98::CursorPhase::Hidden, rgb);
    return true;
}

}  // namespace zepha::ensemble
