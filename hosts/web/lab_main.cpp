// The page's ensemble lab, compiled on its own for a Web Worker: the same arguments, limits,
// runs, table and plot as `zepha ensemble`, taken a few blocks of runs at a time so that the
// worker can report progress and hear a stop between them. One ensemble at a time; the worker
// (lab/worker.js) calls these in order: start, then steps until done, with plots and figures
// whenever it reports. On several workers, each starts the same ensemble; the runners run
// shares of blocks (zepha_lab_run_blocks) and the joining worker joins their sums in block
// order (zepha_lab_join), which gives the steps' totals bit for bit. Each worker counts the runs
// it runs into the plot's band of the middle 90 % (plot_spread); at the end the joining worker
// adds the runners' counts to its own (zepha_lab_add_spread), whole numbers in any order.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ensemble_arguments.h"
#include "cli/ensemble_command.h"
#include "cli/ensemble_plan.h"
#include "cli/ensemble_report.h"
#include "ensemble/ensemble.h"
#include "ensemble/ensemble_plot.h"
#include "ensemble/theory.h"
#include "platform/frame.h"
#include "web/page_protocol.h"
#include "zepha/languages.h"

namespace {

using namespace zepha::ensemble;

// The page's limits of memory and time are the command's on one core, however many workers run.
constexpr unsigned kPageCores = 1;
// Sample tracks: how many, and at most how many points of each the panel draws.
constexpr long kMostTracks = 4;
constexpr long kMostTrackPoints = 1000;
// The mean squared speed is handed over at most this many collision counts, about one a pixel.
constexpr long kMostSpeedPoints = 550;

struct Lab {
    CommandOptions options;
    Plan plan;
    // Both theories, as the command makes them: uniform angles (the plot's and the table's
    // theory, and the reference the sums keep their digits against) and the generator's draws.
    std::optional<Theory> uniform;
    std::optional<Theory> generator;
    // The spread of the runs this worker ran, and the runners' once added; before the ensemble,
    // which counts into it.
    std::optional<ColumnSpread> spread;
    std::optional<SteppedEnsemble> ensemble;
    // The run the plot draws over the mean, when one is chosen.
    std::optional<ChosenRun> chosen;
    // The latest estimates handed out; made again only when more runs were done.
    EnsembleResult result;
};

std::unique_ptr<Lab> lab;
std::string error_text;
std::string refusal_text;
// The latest table, as open_memstream made it.
char* csv_bytes = nullptr;
std::size_t csv_length = 0;
std::string figures_text;
std::vector<std::uint32_t> frame(static_cast<std::size_t>(pc98::kFrameWidth) * pc98::kFrameHeight);
std::vector<std::uint8_t> rgba(frame.size() * 4);
std::vector<double> speeds;
std::vector<double> tracks;
// One share's sums: written by zepha_lab_run_blocks, or by the worker for zepha_lab_join.
std::vector<double> share_sums;
// A runner's spread counts, written by the worker for zepha_lab_add_spread.
std::vector<std::uint32_t> handed_counts;

void free_csv() {
    std::free(csv_bytes);
    csv_bytes = nullptr;
    csv_length = 0;
}

const EnsembleResult& current_result() {
    if (lab->result.runs != lab->ensemble->runs_done()) {
        lab->result = EnsembleResult();  // the old rows go before the new ones come
        lab->result = lab->ensemble->result();
    }
    return lab->result;
}

// The sample tracks, run by run as the ensemble makes them: x, y after each kept collision.
template <class Generator>
void make_tracks(const EnsembleSpec& spec) {
    const long count = std::min(kMostTracks, spec.runs);
    const long step = (spec.collisions + kMostTrackPoints - 1) / kMostTrackPoints;
    for (long k = 0; k < count; ++k) {
        zepha::CollisionState m = start_state(spec.parameters);
        Generator draw = Generator::for_run(spec.seed, k);
        tracks.push_back(0);
        tracks.push_back(0);
        for (long n = 1; n <= spec.collisions; ++n) {
            zepha::collide(m, draw);
            if (n % step == 0 || n == spec.collisions) {
                tracks.push_back(m.x);
                tracks.push_back(m.y);
            }
        }
    }
}

// The command line's one-line message without the command's name and its pointer to --help,
// which the page has not.
std::string in_words(std::string message) {
    constexpr std::string_view kName = "zepha ensemble: ";
    constexpr std::string_view kHelp = " (try 'zepha ensemble --help')";
    if (message.starts_with(kName)) {
        message.erase(0, kName.size());
    }
    if (message.ends_with(kHelp)) {
        message.erase(message.size() - kHelp.size());
    }
    return message;
}

// `text` as a JSON string.
std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* refusal_name(Refusal kind) {
    using zepha::web::lab_refusal;
    switch (kind) {
        case Refusal::NotAReal:
            return lab_refusal("notAReal");
        case Refusal::NotAWholeNumber:
            return lab_refusal("notAWholeNumber");
        case Refusal::TooManyProgramRuns:
            return lab_refusal("tooManyProgramRuns");
        case Refusal::NoMass:
            return lab_refusal("noMass");
        case Refusal::MassesTooLarge:
            return lab_refusal("massesTooLarge");
        case Refusal::TooMuchMemory:
            return lab_refusal("tooMuchMemory");
        case Refusal::TooLong:
            return lab_refusal("tooLong");
        case Refusal::None:
        case Refusal::Other:
            break;
    }
    return lab_refusal("other");
}

// Refuses the run: `words` as the command line says it, and what it is about as one JSON object
// for the page's words: the refusal's name, the panel's field (the option without its dashes) and
// the numbers the words quote.
void refuse(std::string words, const RefusalFacts& facts, const char* name) {
    char numbers[200];
    std::snprintf(numbers, sizeof numbers,
                  "\"minimum\":%lld,\"maximum\":%lld,\"megabytes\":%.0f,\"limitMegabytes\":%zu,"
                  "\"seconds\":%.17g,\"cores\":%u",
                  facts.minimum, facts.maximum, facts.bytes / 1e6, kMemoryLimitBytes >> 20,
                  facts.seconds, facts.cores);
    const std::string_view option = facts.option;
    refusal_text = "{\"kind\":" + json_string(name) + ",\"field\":" +
                   (option.starts_with("--") ? json_string(option.substr(2)) : "null") +
                   ",\"value\":" + json_string(facts.value) + "," + numbers +
                   ",\"reason\":" + json_string(words) + "}";
    error_text = std::move(words);
}

void append_number(std::string& text, const char* name, double value) {
    char number[64];
    if (std::isfinite(value)) {
        std::snprintf(number, sizeof number, "\"%s\":%.17g,", name, value);
    } else {
        std::snprintf(number, sizeof number, "\"%s\":null,", name);
    }
    text += number;
}

}  // namespace

extern "C" {

// Starts an ensemble from the command line's arguments, one a line ("--mt", "0.1", ...);
// `clock_seed` stands for the clock when no --seed is given. 1 when it runs, 0 when refused:
// zepha_lab_error() then says why, as the command line would.
EMSCRIPTEN_KEEPALIVE int zepha_lab_start(const char* arguments, int clock_seed) {
    lab.reset();
    free_csv();
    speeds.clear();
    tracks.clear();
    share_sums = std::vector<double>();
    handed_counts = std::vector<std::uint32_t>();
    error_text.clear();
    refusal_text = "null";
    std::vector<std::string> words;
    std::string_view rest(arguments);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        words.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    const std::vector<std::string_view> views(words.begin(), words.end());
    ParsedCommand command =
        parse_ensemble_command(views, static_cast<std::uint16_t>(clock_seed & 0xFFFF));
    if (command.action == CommandAction::ShowHelp) {
        refuse("the page takes no --help", RefusalFacts(), refusal_name(Refusal::Other));
        return 0;
    }
    if (command.action == CommandAction::Fail) {
        refuse(in_words(command.error), command.refusal, refusal_name(command.refusal.kind));
        return 0;
    }
    // The plot speaks the page's language, which the page gives as --lang.
    zepha::set_language(
        command.options.language.value_or(std::string(zepha::language_codes().front())));
    if (command.options.csv || command.options.plot) {
        refuse("the page writes no files: its CSV and PNG buttons do", RefusalFacts(),
               refusal_name(Refusal::Other));
        return 0;
    }
    PlanCheck check = plan_ensemble(command.options.spec, 1, kPageCores, true);
    if (!check.plan) {
        refuse(in_words(check.error), check.refusal, refusal_name(check.refusal.kind));
        return 0;
    }
    try {
        auto made = std::make_unique<Lab>();
        made->options = command.options;
        made->plan = *check.plan;
        const EnsembleSpec& spec = made->options.spec;
        made->uniform.emplace(spec.parameters, uniform_angles(), spec.collisions);
        made->generator.emplace(spec.parameters, generator_angles(), spec.collisions);
        made->spread.emplace(plot_spread(spec, *made->uniform));
        made->ensemble.emplace(spec, *made->uniform, &*made->spread);
        if (made->options.chosen_run) {
            made->chosen = chosen_run(spec, *made->options.chosen_run);
        }
        if (spec.draws == DrawSource::ProgramSeeds) {
            make_tracks<ProgramGenerator>(spec);
        } else {
            make_tracks<IndependentGenerator>(spec);
        }
        lab = std::move(made);
    } catch (const std::bad_alloc&) {
        lab.reset();
        tracks.clear();
        refuse("not enough memory in this page for so many collisions per run",
               refusal_about(Refusal::Other, "--collisions"),
               zepha::web::lab_refusal("pageMemory"));
        return 0;
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* zepha_lab_error() {
    return error_text.c_str();
}

// What the last refusal is about, as one JSON object (refuse() above says what it holds).
EMSCRIPTEN_KEEPALIVE const char* zepha_lab_refusal() {
    return refusal_text.c_str();
}

// Runs blocks of runs for about `milliseconds` (at least one block); returns the runs done.
EMSCRIPTEN_KEEPALIVE double zepha_lab_step(double milliseconds) {
    if (!lab) {
        return 0;
    }
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration<double, std::milli>(std::max(0.0, milliseconds));
    while (lab->ensemble->run_block() && std::chrono::steady_clock::now() < until) {
    }
    return static_cast<double>(lab->ensemble->runs_done());
}

// The ensemble's blocks of runs, and how many of them a share holds on `workers` workers: the
// native command's share for as many threads.
EMSCRIPTEN_KEEPALIVE double zepha_lab_blocks() {
    return lab ? static_cast<double>(lab->ensemble->blocks()) : 0;
}

EMSCRIPTEN_KEEPALIVE double zepha_lab_share_blocks(int workers) {
    return lab ? static_cast<double>(blocks_per_share(lab->options.spec.collisions,
                                                      lab->options.spec.runs, workers))
               : 0;
}

EMSCRIPTEN_KEEPALIVE double zepha_lab_blocks_joined() {
    return lab ? static_cast<double>(lab->ensemble->blocks_joined()) : 0;
}

// Doubles in one block's sums.
EMSCRIPTEN_KEEPALIVE double zepha_lab_sums_per_block() {
    return lab ? static_cast<double>(lab->ensemble->sums_per_block()) : 0;
}

// The buffer of `blocks` blocks' sums, made once per ensemble and grown only for a larger
// share; null when there is no ensemble or not memory enough.
EMSCRIPTEN_KEEPALIVE double* zepha_lab_sums(double blocks) {
    if (!lab || !(blocks >= 1) || blocks > static_cast<double>(lab->ensemble->blocks())) {
        return nullptr;
    }
    const std::size_t size = static_cast<std::size_t>(blocks) * lab->ensemble->sums_per_block();
    try {
        if (share_sums.size() < size) {
            share_sums.resize(size);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return share_sums.data();
}

// Runs blocks [first, last) into the buffer of zepha_lab_sums, joining nothing, and returns it;
// null for a range not within the ensemble's blocks, or when memory is short.
EMSCRIPTEN_KEEPALIVE const double* zepha_lab_run_blocks(double first, double last) {
    if (!lab || !(first >= 0) || !(last > first) ||
        last > static_cast<double>(lab->ensemble->blocks())) {
        return nullptr;
    }
    double* sums = zepha_lab_sums(last - first);
    if (sums != nullptr) {
        lab->ensemble->run_blocks(static_cast<long>(first), static_cast<long>(last), sums);
    }
    return sums;
}

// Joins the sums of blocks [first, last) from the buffer of zepha_lab_sums, in block order;
// `first` must be the next block to join. Returns the runs done, or -1 when the blocks are not
// the next ones (then nothing is joined).
EMSCRIPTEN_KEEPALIVE double zepha_lab_join(double first, double last) {
    if (!lab || first != static_cast<double>(lab->ensemble->blocks_joined()) || !(last > first) ||
        last > static_cast<double>(lab->ensemble->blocks()) ||
        share_sums.size() <
            static_cast<std::size_t>(last - first) * lab->ensemble->sums_per_block()) {
        return -1;
    }
    const std::size_t per_block = lab->ensemble->sums_per_block();
    for (long block = static_cast<long>(first); block < static_cast<long>(last); ++block) {
        lab->ensemble->join_block(
            block, share_sums.data() +
                       static_cast<std::size_t>(block - static_cast<long>(first)) * per_block);
    }
    return static_cast<double>(lab->ensemble->runs_done());
}

// The spread counts of the runs this worker ran (a runner's, to hand to the joining worker):
// zepha_lab_spread_size() whole numbers of 4 bytes.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* zepha_lab_spread_counts() {
    return lab ? lab->spread->counts() : nullptr;
}

EMSCRIPTEN_KEEPALIVE double zepha_lab_spread_size() {
    return lab ? static_cast<double>(lab->spread->size()) : 0;
}

// The buffer of zepha_lab_spread_size() counts that a runner's counts are copied into; null
// when there is no ensemble or not memory enough.
EMSCRIPTEN_KEEPALIVE std::uint32_t* zepha_lab_handed_counts() {
    if (!lab) {
        return nullptr;
    }
    try {
        handed_counts.resize(lab->spread->size());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return handed_counts.data();
}

// Adds the counts in the buffer of zepha_lab_handed_counts() to this worker's spread; returns
// the runs the spread then holds, or -1 when there is no such buffer or they would pass the
// ensemble's runs (then nothing is added).
EMSCRIPTEN_KEEPALIVE double zepha_lab_add_spread() {
    if (!lab || handed_counts.size() != lab->spread->size()) {
        return -1;
    }
    long handed = 0;
    for (int bin = 0; bin < lab->spread->bins(); ++bin) {
        handed += handed_counts[static_cast<std::size_t>(bin)];
    }
    if (handed > lab->options.spec.runs - lab->spread->runs()) {
        return -1;
    }
    lab->spread->add(handed_counts.data());
    return static_cast<double>(lab->spread->runs());
}

EMSCRIPTEN_KEEPALIVE double zepha_lab_runs() {
    return lab ? static_cast<double>(lab->options.spec.runs) : 0;
}

EMSCRIPTEN_KEEPALIVE double zepha_lab_collisions() {
    return lab ? static_cast<double>(lab->options.spec.collisions) : 0;
}

EMSCRIPTEN_KEEPALIVE int zepha_lab_seed() {
    return lab ? lab->options.spec.seed : 0;
}

// The plot of the runs done so far as RGBA, 640 x 400: `zepha ensemble --plot`'s frame once all
// are done; before that its legend counts the runs done. Null before the first block, or when
// the graphics device did not open.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* zepha_lab_plot() {
    if (!lab || lab->ensemble->runs_done() < 2) {
        return nullptr;
    }
    try {
        const EnsembleResult& result = current_result();
        EnsembleSpec shown = lab->options.spec;
        shown.runs = result.runs;
        // The band shows once the spread holds every run done: at once on one worker, and on
        // several once the runners' counts are added at the end.
        if (!compose_ensemble_plot(shown, result, *lab->uniform, frame,
                                   lab->chosen ? &*lab->chosen : nullptr, &*lab->spread)) {
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        // The runs go on; only the picture of them is missing this time.
        return nullptr;
    }
    std::uint8_t* out = rgba.data();
    for (std::uint32_t pixel : frame) {
        *out++ = static_cast<std::uint8_t>(pixel >> 16);
        *out++ = static_cast<std::uint8_t>(pixel >> 8);
        *out++ = static_cast<std::uint8_t>(pixel);
        *out++ = 0xFF;
    }
    return rgba.data();
}

// The mean squared speed of the runs done so far at about one collision count a pixel, four
// doubles each: n, mean, standard error, theory. zepha_lab_speed_points() says how many.
EMSCRIPTEN_KEEPALIVE const double* zepha_lab_speeds() {
    speeds.clear();
    if (!lab || lab->ensemble->runs_done() < 2) {
        return nullptr;
    }
    const EnsembleResult* made = nullptr;
    try {
        made = &current_result();
        speeds.reserve(static_cast<std::size_t>(4 * kMostSpeedPoints));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const EnsembleResult& result = *made;
    const long points = std::min(kMostSpeedPoints, result.collisions);
    long previous = 0;
    for (long i = 1; i <= points; ++i) {
        const long n = std::max(previous + 1, i * result.collisions / points);
        previous = n;
        const Estimate& v2 = result.at(n, Quantity::V2);
        speeds.insert(speeds.end(),
                      {static_cast<double>(n), v2.mean, v2.standard_error, lab->uniform->at(n).v2});
    }
    return speeds.data();
}

EMSCRIPTEN_KEEPALIVE int zepha_lab_speed_points() {
    return static_cast<int>(speeds.size() / 4);
}

// The sample tracks: zepha_lab_track_count() runs of zepha_lab_track_points() points (x, y),
// from the start, run 0 first.
EMSCRIPTEN_KEEPALIVE const double* zepha_lab_tracks() {
    return tracks.data();
}

EMSCRIPTEN_KEEPALIVE int zepha_lab_track_count() {
    return lab ? static_cast<int>(std::min(kMostTracks, lab->options.spec.runs)) : 0;
}

EMSCRIPTEN_KEEPALIVE int zepha_lab_track_points() {
    const int count = zepha_lab_track_count();
    return count > 0 ? static_cast<int>(tracks.size() / 2 / static_cast<std::size_t>(count)) : 0;
}

// The figures the panel's explanation quotes, of the runs done so far, as one JSON object; a
// figure the runs do not have (no relaxation, no push, nothing to tend to) is null.
EMSCRIPTEN_KEEPALIVE const char* zepha_lab_figures() {
    figures_text = "{}";
    if (!lab || lab->ensemble->runs_done() < 2) {
        return figures_text.c_str();
    }
    const EnsembleResult* made = nullptr;
    try {
        made = &current_result();
    } catch (const std::bad_alloc&) {
        return figures_text.c_str();
    }
    const EnsembleResult& result = *made;
    const ModelParameters& p = lab->options.spec.parameters;
    const Theory& theory = *lab->uniform;
    const long n = result.collisions;
    const Estimate& r2 = result.at(n, Quantity::R2);
    const Estimate& v2 = result.at(n, Quantity::V2);
    long inside = 0;
    for (long k = 1; k <= n; ++k) {
        const Estimate& e = result.at(k, Quantity::R2);
        inside += std::abs(e.mean - theory.at(k).r2) <= 2 * e.standard_error ? 1 : 0;
    }
    const double z = theory.mass_share();
    const GeneratorBias bias = generator_bias(result, theory, *lab->generator);
    const bool relaxes = z > 0 && z < 1;
    // How R^2 starts (Theory::early_growth): the power of its first stretch, 3 from rest and 2
    // where the initial velocity leads, and where an n^3 stretch follows an n^2 one.
    const EarlyGrowthFacts growth = theory.early_growth();
    double growth_first = NAN;
    if (growth.kind == EarlyGrowth::FromRest) {
        growth_first = 3;
    } else if (growth.kind == EarlyGrowth::Straight ||
               growth.kind == EarlyGrowth::StraightThenWandering) {
        growth_first = 2;
    }
    using zepha::web::lab_figure;
    zepha::web::LabFigures figures;
    figures[lab_figure("runs")] = static_cast<double>(result.runs);
    figures[lab_figure("collisions")] = static_cast<double>(n);
    figures[lab_figure("z")] = z;
    figures[lab_figure("relaxation")] = theory.relaxation().real();
    figures[lab_figure("persistence")] = growth.kind != EarlyGrowth::None ? growth.memory : NAN;
    figures[lab_figure("growthFirst")] = growth_first;
    figures[lab_figure("wanderFrom")] =
        growth.kind == EarlyGrowth::StraightThenWandering ? growth.wander_from : NAN;
    figures[lab_figure("vb")] = p.vb;
    figures[lab_figure("equilibriumSpeed")] = p.mb > 0 ? std::sqrt(p.mt / p.mb) * p.ut : NAN;
    figures[lab_figure("push")] = p.ax != 0 && relaxes ? p.ax : NAN;
    figures[lab_figure("bend")] = theory.drift_overtakes_at();
    figures[lab_figure("driftX")] = theory.drift_velocity().real();
    figures[lab_figure("r2")] = r2.mean;
    figures[lab_figure("r2se")] = r2.standard_error;
    figures[lab_figure("r2theory")] = theory.at(n).r2;
    figures[lab_figure("deviation")] =
        r2.standard_error > 0 ? (r2.mean - theory.at(n).r2) / r2.standard_error : 0;
    figures[lab_figure("v2")] = v2.mean;
    figures[lab_figure("v2se")] = v2.standard_error;
    figures[lab_figure("v2theory")] = theory.at(n).v2;
    figures[lab_figure("stationaryV2")] = theory.stationary_v2();
    figures[lab_figure("inside")] = static_cast<double>(inside);
    figures[lab_figure("biasSe")] = bias.standard_errors;
    figures[lab_figure("chosenRun")] = lab->chosen ? static_cast<double>(lab->chosen->number) : NAN;
    std::string text = "{";
    for (std::size_t k = 0; k < figures.size(); ++k) {
        append_number(text, zepha::web::kLabFigures[k].name, figures[k]);
    }
    text.back() = '}';
    figures_text = text;
    return figures_text.c_str();
}

// The table, byte for byte what `zepha ensemble --csv` writes for the same arguments, once
// every run is done; its length in zepha_lab_csv_length(). Null before, or when there is not
// memory enough for it.
EMSCRIPTEN_KEEPALIVE const char* zepha_lab_csv() {
    free_csv();
    if (!lab || !lab->ensemble->finished()) {
        return nullptr;
    }
    std::FILE* out = open_memstream(&csv_bytes, &csv_length);
    if (out == nullptr) {
        return nullptr;
    }
    bool written = false;
    try {
        write_csv(out, lab->options.spec, current_result(), *lab->uniform, *lab->generator);
        written = std::fflush(out) == 0 && std::ferror(out) == 0;
    } catch (const std::bad_alloc&) {
    }
    // Closing sets the buffer and its length for the last time.
    written = std::fclose(out) == 0 && written;
    if (!written) {
        free_csv();
    }
    return csv_bytes;
}

EMSCRIPTEN_KEEPALIVE double zepha_lab_csv_length() {
    return static_cast<double>(csv_length);
}

// Lets the ensemble and everything made for it go.
EMSCRIPTEN_KEEPALIVE void zepha_lab_stop() {
    lab.reset();
    free_csv();
    speeds.clear();
    tracks.clear();
    share_sums = std::vector<double>();
    handed_counts = std::vector<std::uint32_t>();
}

}  // extern "C"

// The worker starts the module and then only calls the functions above.
int main() {
    return 0;
}
