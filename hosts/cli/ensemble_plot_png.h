// The ensemble's plot as a PNG file, for `zepha ensemble --plot` (native builds only).
#pragma once

#include <string>

#include "ensemble/ensemble.h"
#include "ensemble/ensemble_plot.h"
#include "ensemble/theory.h"

namespace zepha::ensemble {

// The frame compose_ensemble_plot() makes, written as a 640 x 400 RGB PNG. Returns the empty
// string, or one line "PATH: reason". `chosen` and `spread` as compose_ensemble_plot() takes
// them.
[[nodiscard]] std::string write_ensemble_plot(const std::string& path, const EnsembleSpec& spec,
                                              const EnsembleResult& result, const Theory& theory,
                                              const ChosenRun* chosen = nullptr,
                                              const ColumnSpread* spread = nullptr);

}  // namespace zepha::ensemble
