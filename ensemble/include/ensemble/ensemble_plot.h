// The ensemble's R squared curve as the program would show it: its desktop window, navy axes,
// the measured mean in red with a grey band of two standard errors, and the theory in navy,
// drawn on an emulated machine's graphics device and saved as the frame it shows.
#pragma once

#include <cstdint>
#include <span>
#include <string>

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

PlotScale plot_scale(const EnsembleResult& result, const Theory& theory);

// Draws the plot on page 0 of the current machine and puts that page on view, in the program's
// current language (set_language): its window's menu words and the plot's own (plot_title.h).
void draw_ensemble_plot(const EnsembleSpec& spec, const EnsembleResult& result,
                        const Theory& theory);

// Draws the plot on a machine of its own and composes the frame it shows into `rgb` (640 x 400,
// 0xRRGGBB). False when the graphics device did not open.
[[nodiscard]] bool compose_ensemble_plot(const EnsembleSpec& spec, const EnsembleResult& result,
                                         const Theory& theory, std::span<std::uint32_t> rgb);

}  // namespace zepha::ensemble
