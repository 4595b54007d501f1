// The ensemble's R squared curve as the program would show it: its desktop window, navy axes,
// the measured mean in red with a grey band of two standard errors, the theory in navy and,
// when one is chosen, one run's own R squared in green, drawn on an emulated machine's graphics
// device and saved as the frame it shows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ensemble/ensemble.h"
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

// The scale, high enough also for the chosen run's highest R^2 when there is one.
PlotScale plot_scale(const EnsembleResult& result, const Theory& theory,
                     const ChosenRun* chosen = nullptr);

// Draws the plot on page 0 of the current machine and puts that page on view, in the program's
// current language (set_language): its window's menu words and the plot's own (plot_title.h).
// With `chosen`, that run's R^2 is drawn over the others, and named in the legend.
void draw_ensemble_plot(const EnsembleSpec& spec, const EnsembleResult& result,
                        const Theory& theory, const ChosenRun* chosen = nullptr);

// Draws the plot on a machine of its own and composes the frame it shows into `rgb` (640 x 400,
// 0xRRGGBB). False when the graphics device did not open.
[[nodiscard]] bool compose_ensemble_plot(const EnsembleSpec& spec, const EnsembleResult& result,
                                         const Theory& theory, std::span<std::uint32_t> rgb,
                                         const ChosenRun* chosen = nullptr);

}  // namespace zepha::ensemble
