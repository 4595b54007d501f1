// `zepha ensemble`'s arguments, checked whole before anything runs, and its usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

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
    // The run the plot draws over the mean, 0 <= k < runs; none with `--chosen-run none`.
    std::optional<long> chosen_run = 0;
    // The plot's language, a code of zepha::language_codes(); the locale's when empty.
    std::optional<std::string> language;
};

enum class CommandAction { Run, ShowHelp, Fail };

// What a refusal is about, for a host that says it in words of its own (the page's lab) rather
// than in the command line's.
enum class Refusal {
    None,
    NotAReal,            // `option`'s `value` is not a finite real number
    NotAWholeNumber,     // `option`'s `value` is not a whole number from `minimum` to `maximum`
    TooManyProgramRuns,  // more runs than the program has seeds (`maximum`)
    NoMass,              // a mass below 0, or both 0
    MassesTooLarge,      // each mass finite, their sum not
    TooMuchMemory,       // the runs need `bytes`, more than kMemoryLimitBytes
    TooLong,             // the runs would take about `seconds` on `cores` cores, beyond the limit
    Other,               // anything else: the command line's words say it
};

struct RefusalFacts {
    Refusal kind = Refusal::None;
    std::string option;  // with its dashes: "--runs"
    std::string value;
    long long minimum = 0;
    long long maximum = 0;
    double bytes = 0;
    double seconds = 0;
    unsigned cores = 0;
};

// Facts of `kind` about `option`, the rest as they start.
inline RefusalFacts refusal_about(Refusal kind, std::string option = {}) {
    RefusalFacts facts;
    facts.kind = kind;
    facts.option = std::move(option);
    return facts;
}

struct ParsedCommand {
    CommandAction action = CommandAction::Run;
    CommandOptions options;
    std::string error;     // one line, without its line end
    RefusalFacts refusal;  // what `error` is about
};

// `arguments` are those after "ensemble". `clock_seed` is the seed when --seed is not given
// (the program's own: the low 16 bits of the clock in seconds).
ParsedCommand parse_ensemble_command(std::span<const std::string_view> arguments,
                                     std::uint16_t clock_seed);

std::string ensemble_usage_text();

}  // namespace zepha::ensemble
