// The plot is drawn with the program's own routines and device calls (its start-up, its
// backdrop and main window, its colours), one pixel column at a time: each column shows the
// figures at its collision count, read off between the two nearest whole counts.
#include "ensemble/ensemble_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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
constexpr int kRed = 4;
constexpr int kLightGrey = 7;
constexpr int kBlack = 0;
constexpr int kCharWidth = 8;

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
    const long below = std::clamp(static_cast<long>(std::floor(t)), 0L, result.collisions);
    const long above = std::min(below + 1, result.collisions);
    const double share = std::clamp(t - static_cast<double>(below), 0.0, 1.0);
    const ColumnFigures a = at_count(below);
    const ColumnFigures b = at_count(above);
    auto mix = [&](double from, double to) { return from + (to - from) * share; };
    return {mix(a.mean, b.mean), mix(a.low, b.low), mix(a.high, b.high), mix(a.theory, b.theory)};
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

void draw_legend(const EnsembleSpec& spec, const PlotTexts& words) {
    char text[160];
    std::snprintf(text, sizeof text, words.parameters, spec.parameters.mt, spec.parameters.mb,
                  spec.parameters.ut, spec.parameters.vb, spec.parameters.ai, spec.parameters.ax,
                  static_cast<unsigned>(spec.seed));
    setcolor(kBlack);
    // From the left of the window's inside, as the R^2 axis's name: the widest line of the plot.
    text_at(18, 58, text);

    int x = kLeft + 40;
    const int y = 76;
    setcolor(kRed);
    line(x, y + 8, x + 20, y + 8);
    std::snprintf(text, sizeof text, words.mean, spec.runs);
    setcolor(kBlack);
    text_at(x + 26, y, text);
    x += 26 + text_width(text) + 24;
    setfillstyle(1, kLightGrey);
    bar(x, y + 4, x + 20, y + 12);
    setcolor(kBlack);
    text_at(x + 26, y, words.band);
    x += 26 + text_width(words.band) + 24;
    setcolor(kNavy);
    line(x, y + 8, x + 3, y + 8);
    line(x + 8, y + 8, x + 11, y + 8);
    line(x + 16, y + 8, x + 19, y + 8);
    setcolor(kBlack);
    text_at(x + 26, y, words.theory);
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

PlotScale plot_scale(const EnsembleResult& result, const Theory& theory) {
    double highest = 0;
    for (long n = 1; n <= result.collisions; ++n) {
        const Estimate& estimate = result.at(n, Quantity::R2);
        highest = std::max({highest, estimate.mean + 2 * estimate.standard_error, theory.at(n).r2});
    }
    return {result.collisions, round_up(highest)};
}

void draw_ensemble_plot(const EnsembleSpec& spec, const EnsembleResult& result,
                        const Theory& theory) {
    // In the program's language: its menu words under the title, and the plot's own words.
    const PlotTexts& words = plot_texts(current_language());
    open_main_window(words.title);
    const PlotScale scale = plot_scale(result, theory);

    // The band first, so that both curves stay visible over it.
    std::vector<ColumnFigures> columns;
    for (int column = kLeft; column <= kRight; ++column) {
        const double t = static_cast<double>(column - kLeft) *
                         static_cast<double>(result.collisions) / (kRight - kLeft);
        columns.push_back(figures_at(result, theory, t));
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
    draw_legend(spec, words);
}

bool compose_ensemble_plot(const EnsembleSpec& spec, const EnsembleResult& result,
                           const Theory& theory, std::span<std::uint32_t> rgb) {
    pc98::NullHost host;
    pc98::Machine machine(host);
    machine.make_current();
    try {
        draw_ensemble_plot(spec, result, theory);
    } catch (const pc98::ProgramExit&) {
        return false;
    }
    pc98::compose_frame(machine, pc98::CursorPhase::Hidden, rgb);
    return true;
}

}  // namespace zepha::ensemble
