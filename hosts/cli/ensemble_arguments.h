// `zepha ensemble`'s arguments, checked whole before anything runs, and its usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "ensemble/ensemble.h"

namespace zepha::ensemble {

// The limits of the arguments; the refusals and the usage text are written from these.
inline constexpr long kMostCollisions = 10'000'000;
// Two runs at least, for a standard error.
inline constexpr long kFewestRuns = 2;
// The program's generator takes a 16-bit seed: more of its runs would repeat the first ones.
inline constexpr long kMostProgramRuns = hosts::kMostSeed + 1;
inline constexpr long kMostRuns = 1'000'000'000;
inline constexpr long kMostThreads = 1024;

struct CommandOptions {
    EnsembleSpec spec;
    unsigned threads = 0;  // 0: every core
    std::optional<std::string> csv;
    std::optional<std::string> plot;
    // The plot's language, a code of zepha::language_codes(); the locale's when empty.
    std::optional<std::string> language;
};

enum class CommandAction { Run, ShowHelp, Fail };

struct ParsedCommand {
    CommandAction action = CommandAction::Run;
    CommandOptions options;
    std::string error;  // one line, without its line end
};

// `arguments` are those after "ensemble". `clock_seed` is the seed when --seed is not given
// (the program's own: the low 16 bits of the clock in seconds).
ParsedCommand parse_ensemble_command(std::span<const std::string_view> arguments,
                                     std::uint16_t clock_seed);

std::string ensemble_usage_text();

}  // namespace zepha::ensemble
