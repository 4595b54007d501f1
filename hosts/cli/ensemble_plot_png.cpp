// The plot as a PNG file, for `zepha ensemble --plot`; the page shows the same frame on a canvas.
#include "cli/ensemble_plot_png.h"

#include <cstdint>
#include <vector>

#include "ensemble/ensemble_plot.h"
#include "native/png_writer.h"
#include "platform/frame.h"

namespace zepha::ensemble {

std::string write_ensemble_plot(const std::string& path, const EnsembleSpec& spec,
                                const EnsembleResult& result, const Theory& theory,
                                const ChosenRun* chosen, const ColumnSpread* spread) {
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(pc98::kFrameWidth) *
                                   pc98::kFrameHeight);
    if (!compose_ensemble_plot(spec, result, theory, rgb, chosen, spread)) {
        return path + ": the graphics device did not open";
    }
    return hosts::write_rgb_png(path, rgb, pc98::kFrameWidth, pc98::kFrameHeight);
}

}  // namespace zepha::ensemble
