// The ensemble's R squared curve as the program would show it: its desktop window, navy axes,
// the measured mean in red with a grey band of two standard errors, the theory in navy, when
// counted the light cyan band that holds the middle 90 % of the runs' R squared and, when one is
// chosen, one run's own R squared in green, drawn on an emulated machine's graphics device and
// saved as the frame it shows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ensemble/ensemble.h"
#include "ensemble/spread.h"
#include "ensemble/theory.h"

namespace zepha::ensemble {

// Where the plot's axes lie: n = 0 at column 50, the last collision at column 600; R^2 = 0 at
// row 350 and `top` (a round number above every mean + 2 standard errors and the theory) at
// row 100.
struct PlotScale {
    long collisions = 0;
    double top = 0;
    int column_of(double n) const;
    int row_of(double r2) const;  // clamped to the plot area
};

// One run of the ensemble as the plot draws it: run `number`, made with the ensemble's draws (the
// program's run with seed (S + number) mod 65536, or that run's independent draws). Its R^2 is
// kept only at the collision counts the plot's columns read, and its highest R^2 over every
// collision, so that it costs the same memory however many collisions a run has.
struct ChosenRun {
    long number = 0;
    long collisions = 0;
    double highest = 0;
    // R^2 at each count `counts` names, in increasing order; count 0 (the start) is 0.
    std::vector<long> counts;
    std::vector<double> r2;
    // R^2 at the (real) collision count t, between its two nearest whole counts.
    double at(double t) const;
};

// Runs run `number` of `spec` (0 <= number < spec.runs) for the plot.
ChosenRun chosen_run(const EnsembleSpec& spec, long number);

// The collision counts from 1 that the plot's 551 columns read, in increasing order: the two
// whole counts around each column's (at most 1101, however many collisions a run has).
std::vector<long> plot_counts(long collisions);

// The band of the middle 90 %: R is counted after each of plot_counts() in kSpreadBins bins of
// kSpreadReach * sqrt(E[R^2](n)) / kSpreadBins, and one overflow bin; its edges are the 5 % and
// 95 % quantiles of R (RSpread::rank_of's ranks), placed linearly inside their bins, squared.
// Memory: plot_counts().size() x 513 counts of 4 bytes, at most 551 x 2 x 513 x 4 = 2.3 MB
// (1.1 MB from 551 collisions on), a copy of it for each thread that counts.
// Accuracy: an edge's R lies within one bin, s = sqrt(E[R^2](n)) / 128, of the runs' own order
// statistic, so its R^2 within s (2 R + s). Where R^2 is spread as in diffusion (exponentially,
// the 95 % quantile near 3 E[R^2]) that is at most 0.03 E[R^2] at the upper edge and 0.004
// E[R^2] at the lower one, while a pixel row of the plot is top / 250 with top above the upper
// edge: within 3 rows at the upper edge and 1 at the lower, and the linear placing inside the
// bin makes it far less with many runs.
inline constexpr int kSpreadBins = 512;
inline constexpr double kSpreadReach = 4;
inline constexpr double kSpreadLow = 0.05;
inline constexpr double kSpreadHigh = 0.95;

// An empty spread of the plot's bins for `spec`, their widths from `theory` (the ensemble's
// reference: uniform angles), to count the ensemble's runs into (run_ensemble, SteppedEnsemble).
// Where E[R^2](n) is 0 (nothing moves) the bins are as narrow as a double allows.
ColumnSpread plot_spread(const EnsembleSpec& spec, const Theory& theory);

// The scale, high enough also for the chosen run's highest R^2 when there is one, and for the
// band's upper edge when there is a band.
PlotScale plot_scale(const EnsembleResult& result, const Theory& theory,
                     const ChosenRun* chosen = nullptr, const ColumnSpread* spread = nullptr);

// Draws the plot on page 0 of the current machine and puts that page on view, in the program's
// current language (set_language): its window's menu words and the plot's own (plot_title.h).
// With `chosen`, that run's R^2 is drawn over the others, and named in the legend. With
// `spread` (plot_spread's bins) holding every run of `result`, the band of the middle 90 % is
// drawn under everything else and named in the legend; a spread of other runs is not drawn.
void draw_ensemble_plot(const EnsembleSpec& spec, const EnsembleResult& result,
                        const Theory& theory, const ChosenRun* chosen = nullptr,
                        const ColumnSpread* spread = nullptr);

// Draws the plot on a machine of its own and composes the frame it shows into `rgb` (640 x 400,
// 0xRRGGBB). False when the graphics device did not open.
[[nodiscard]] bool compose_ensemble_plot(const EnsembleSpec& spec, const EnsembleResult& result,
                                         const Theory& theory, std::span<std::uint32_t> rgb,
                                         const ChosenRun* chosen = nullptr,
                                         const ColumnSpread* spread = nullptr);

}  // namespace zepha::ensemble
