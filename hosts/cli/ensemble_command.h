// `zepha ensemble`: the whole course of the subcommand. Its arguments are in
// ensemble_arguments.h, the limits that refuse an ensemble too big for memory or for an
// afternoon in ensemble_plan.h, what it writes when done in ensemble_report.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ensemble_arguments.h"
#include "cli/ensemble_plan.h"
#include "cli/ensemble_report.h"
#include "ensemble/ensemble.h"
#include "ensemble/theory.h"

namespace zepha::ensemble {

// The whole subcommand; returns the exit status (0 done, 2 refused or an output failed).
int run_ensemble_command(std::span<const std::string_view> arguments);

}  // namespace zepha::ensemble
