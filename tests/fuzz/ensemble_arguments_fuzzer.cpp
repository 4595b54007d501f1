// `zepha ensemble`'s arguments and its plan: any arguments are either refused in one line of
// plain text that names the command and its help, or read into an ensemble within the limits
// the usage text gives (counts in range, finite parameters, masses with a finite positive sum,
// files to write without control bytes), which read back the same when given again; and the plan
// of what was read keeps to the memory and time limits or refuses in one line.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ensemble_arguments.h"
#include "cli/ensemble_plan.h"
#include "fuzz_support.h"

namespace {

using namespace zepha::ensemble;
using zepha::fuzz::arguments_of;
using zepha::fuzz::has_control_byte;

// Handed to the first parse, while the reread gets 0. Should a seed come from this argument, the
// two parses agree only if the reread takes its seed from the --seed written out.
constexpr std::uint16_t kClockSeed = 4321;

// 17 significant digits are enough to bring any finite double back exactly: 0.1 is written as
// 0.10000000000000001. The longest such text has 24 characters, a sign and a three-digit exponent
// included, so it fits the buffer.
std::string real(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::vector<std::string> written_out(const CommandOptions& options) {
    const EnsembleSpec& spec = options.spec;
    const ModelParameters& p = spec.parameters;
    // The parameters go through real() because std::to_string keeps only six decimals and would
    // turn 1e-9 into 0.000000.
    std::vector<std::string> out = {
        "--mt=" + real(p.mt),
        "--mb=" + real(p.mb),
        "--ut=" + real(p.ut),
        "--vb=" + real(p.vb),
        "--angle=" + real(p.ai),
        "--push=" + real(p.ax),
        "--collisions=" + std::to_string(spec.collisions),
        "--runs=" + std::to_string(spec.runs),
        "--seed=" + std::to_string(spec.seed),
        std::string("--draws=") +
            (spec.draws == DrawSource::ProgramSeeds ? "program" : "independent"),
    };
    // 0 means that no thread count was asked for; it is left out here and replaced by the number
    // of cores before planning.
    if (options.threads != 0) {
        out.push_back("--threads=" + std::to_string(options.threads));
    }
    if (options.csv) {
        out.push_back("--csv=" + *options.csv);
    }
    if (options.plot) {
        out.push_back("--plot=" + *options.plot);
    }
    return out;
}

// Stricter than ==, which takes 0.0 and -0.0 as equal: a minus sign lost between writing and
// rereading counts as a change.
bool same_bits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// A field added to the options or the spec has to be added here and in written_out, or its round
// trip goes unchecked.
bool same(const CommandOptions& a, const CommandOptions& b) {
    const ModelParameters& p = a.spec.parameters;
    const ModelParameters& q = b.spec.parameters;
    return same_bits(p.mt, q.mt) && same_bits(p.mb, q.mb) && same_bits(p.ut, q.ut) &&
           same_bits(p.vb, q.vb) && same_bits(p.ai, q.ai) && same_bits(p.ax, q.ax) &&
           a.spec.collisions == b.spec.collisions && a.spec.runs == b.spec.runs &&
           a.spec.seed == b.spec.seed && a.spec.draws == b.spec.draws && a.threads == b.threads &&
           a.csv == b.csv && a.plot == b.plot;
}

// Shared by the parser's refusals and the plan's. The ending that names the help is checked by the
// caller, for the parser's alone. The prefix is 16 bytes long, so a longer text has a reason after
// it.
void check_refusal(std::string_view error) {
    ZEPHA_FUZZ_CHECK(error.starts_with("zepha ensemble: ") && error.size() > 16,
                     "refusal '%.200s' does not name the command", std::string(error).c_str());
    ZEPHA_FUZZ_CHECK(!has_control_byte(error), "refusal of %zu bytes holds a control byte",
                     error.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> arguments =
        arguments_of(std::string_view(reinterpret_cast<const char*>(data), size));
    const ParsedCommand command = parse_ensemble_command(arguments, kClockSeed);
    if (command.action == CommandAction::Fail) {
        check_refusal(command.error);
        ZEPHA_FUZZ_CHECK(command.error.ends_with(" (try 'zepha ensemble --help')"),
                         "refusal '%s' names no help", command.error.c_str());
        return 0;
    }
    if (command.action == CommandAction::ShowHelp) {
        return 0;
    }
    const CommandOptions& options = command.options;
    const EnsembleSpec& spec = options.spec;
    const ModelParameters& p = spec.parameters;
    ZEPHA_FUZZ_CHECK(spec.collisions >= 1 && spec.collisions <= kMostCollisions, "%ld collisions",
                     spec.collisions);
    ZEPHA_FUZZ_CHECK(spec.runs >= kFewestRuns && spec.runs <= kMostRuns, "%ld runs", spec.runs);
    // Independent draws are bound only by kMostRuns above; runs of the program's seeds have this
    // limit as well.
    ZEPHA_FUZZ_CHECK(spec.draws == DrawSource::Independent || spec.runs <= kMostProgramRuns,
                     "%ld runs of the program's seeds", spec.runs);
    ZEPHA_FUZZ_CHECK(options.threads <= kMostThreads, "%u threads", options.threads);
    for (const double value : {p.mt, p.mb, p.ut, p.vb, p.ai, p.ax}) {
        ZEPHA_FUZZ_CHECK(std::isfinite(value), "a parameter of %g", value);
    }
    // One mass may be 0 but not both. The sum needs its own test, since two finite masses of 1e308
    // add up to infinity.
    ZEPHA_FUZZ_CHECK(p.mt >= 0 && p.mb >= 0 && p.mt + p.mb > 0 && std::isfinite(p.mt + p.mb),
                     "masses %g and %g", p.mt, p.mb);
    for (const auto* output : {&options.csv, &options.plot}) {
        ZEPHA_FUZZ_CHECK(!*output || (!(*output)->empty() && !has_control_byte(**output)),
                         "an output file of %zu bytes, empty or with a control byte",
                         *output ? (*output)->size() : 0);
    }

    const std::vector<std::string> again = written_out(options);
    const std::vector<std::string_view> again_views(again.begin(), again.end());
    // The views borrow from again, which has to outlive this call.
    const ParsedCommand reread = parse_ensemble_command(again_views, 0);
    ZEPHA_FUZZ_CHECK(reread.action == CommandAction::Run, "written out, refused: %s",
                     reread.error.c_str());
    ZEPHA_FUZZ_CHECK(same(reread.options, options), "written out, the ensemble changed");

    // The plan on as few and as many cores as there may be.
    for (const unsigned cores : {1u, 2u, 15u, 256u}) {
        // With --threads=4 all four rounds ask for 4 threads and only the cores change; without it
        // the rounds ask for 1, 2, 15 and 256.
        const unsigned asked = options.threads != 0 ? options.threads : cores;
        const PlanCheck check = plan_ensemble(spec, asked, cores);
        // A refused plan is a valid outcome as long as its text is well formed, and the remaining
        // core counts are still tried.
        if (!check.plan) {
            check_refusal(check.error);
            continue;
        }
        const Plan& plan = *check.plan;
        // The plan may use fewer threads than asked, but at least one.
        ZEPHA_FUZZ_CHECK(plan.threads >= 1 && plan.threads <= asked, "%u threads of %u asked",
                         plan.threads, asked);
        ZEPHA_FUZZ_CHECK(plan.bytes <= kMemoryLimitBytes, "%zu bytes planned", plan.bytes);
        // The lower bound also catches an estimate that is not a number, as NaN fails every
        // ordered comparison.
        ZEPHA_FUZZ_CHECK(plan.estimated_seconds >= 0 && plan.estimated_seconds <= kTimeLimitSeconds,
                         "%g seconds planned", plan.estimated_seconds);
    }
    return 0;
}
