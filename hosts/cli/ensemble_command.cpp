// The subcommand's course: parse, plan, open the outputs, run with a progress line, report.
// Every refusal is one line on standard error and status 2, before any work is done.
#include "cli/ensemble_command.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "cli/ensemble_plot_png.h"
#include "cli/locale_language.h"
#include "ensemble/ensemble_plot.h"
#include "native/output_files.h"
#include "zepha/languages.h"

namespace zepha::ensemble {

namespace {

constexpr int kStatusDone = 0;
constexpr int kStatusRefused = 2;

// Prints the progress line in place; a line end once every run is done.
class ProgressLine {
public:
    explicit ProgressLine(long runs) : runs_(runs) {}
    void operator()(long done) {
        std::fprintf(stderr, "\rzepha ensemble: %ld of %ld runs (%.0f%%)", done, runs_,
                     100.0 * static_cast<double>(done) / static_cast<double>(runs_));
        if (done == runs_) {
            std::fputc('\n', stderr);
        }
        std::fflush(stderr);
    }

private:
    long runs_;
};

}  // namespace

int run_ensemble_command(std::span<const std::string_view> arguments) {
    const auto clock_seed = static_cast<std::uint16_t>(std::time(nullptr) & 0xFFFF);
    ParsedCommand command = parse_ensemble_command(arguments, clock_seed);
    if (command.action == CommandAction::ShowHelp) {
        std::fputs(ensemble_usage_text().c_str(), stdout);
        return kStatusDone;
    }
    if (command.action == CommandAction::Fail) {
        std::fprintf(stderr, "%s\n", command.error.c_str());
        return kStatusRefused;
    }
    const CommandOptions& options = command.options;
    // The plot speaks --lang, else the locale's language, as the program does.
    set_language(options.language
                     ? *options.language
                     : hosts::locale_language(hosts::locale_variables_of_environment()));
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    PlanCheck check = plan_ensemble(options.spec, options.threads != 0 ? options.threads : cores,
                                    cores, options.plot.has_value());
    if (!check.plan) {
        std::fprintf(stderr, "%s\n", check.error.c_str());
        return kStatusRefused;
    }
    const Plan plan = *check.plan;

    // Two outputs on one file would leave neither whole.
    if (options.csv && options.plot && hosts::same_file(*options.csv, *options.plot)) {
        std::fprintf(stderr, "zepha ensemble: --csv %s and --plot %s are the same file\n",
                     options.csv->c_str(), options.plot->c_str());
        return kStatusRefused;
    }
    // Each output goes to a temporary beside it, made before the work so that a wrong path
    // costs nothing, and replaces the file only once complete: a run that fails or is
    // interrupted leaves what an earlier run wrote. A signal takes the temporaries with it.
    hosts::remove_temporaries_on_signals();
    std::optional<hosts::ReplacingFile> csv;
    std::optional<hosts::ReplacingFile> plot;
    for (auto [path, file] : {std::pair{&options.csv, &csv}, std::pair{&options.plot, &plot}}) {
        if (*path) {
            file->emplace(**path);
            if (!(*file)->ready()) {
                std::fprintf(stderr, "zepha ensemble: cannot write %s\n", (*file)->error().c_str());
                return kStatusRefused;
            }
        }
    }

    int status = kStatusDone;
    auto failed = [&](const std::string& error) {
        std::fprintf(stderr, "zepha ensemble: cannot write %s\n", error.c_str());
        status = kStatusRefused;
    };
    try {
        const Theory uniform(options.spec.parameters, uniform_angles(), options.spec.collisions);
        const Theory generator(options.spec.parameters, generator_angles(),
                               options.spec.collisions);
        ProgressLine progress(options.spec.runs);
        // The plot's band of the middle 90 % is counted as the runs go, only for a plot.
        std::optional<ColumnSpread> spread;
        if (options.plot) {
            spread.emplace(plot_spread(options.spec, uniform));
        }
        const auto started = std::chrono::steady_clock::now();
        const EnsembleResult result = run_ensemble(options.spec, uniform, plan.threads,
                                                   std::ref(progress), spread ? &*spread : nullptr);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        write_report(stdout, options, plan, elapsed, result, uniform, generator);
        if (csv) {
            write_csv(csv->stream(), options.spec, result, uniform, generator);
            if (!csv->put_in_place()) {
                failed(csv->error());
            }
        }
        if (plot) {
            if (!plot->close_stream()) {
                failed(plot->error());
            } else {
                std::optional<ChosenRun> chosen;
                if (options.chosen_run) {
                    chosen = chosen_run(options.spec, *options.chosen_run);
                }
                std::string error =
                    write_ensemble_plot(plot->write_path(), options.spec, result, uniform,
                                        chosen ? &*chosen : nullptr, spread ? &*spread : nullptr);
                // The writer names the file it wrote; the user knows the target.
                if (error.starts_with(plot->write_path())) {
                    error.replace(0, plot->write_path().size(), plot->target());
                }
                if (!error.empty()) {
                    failed(error);
                } else if (!plot->put_in_place()) {
                    failed(plot->error());
                }
            }
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "zepha ensemble: out of memory\n");
        status = kStatusRefused;
    }
    return status;
}

}  // namespace zepha::ensemble
