// The page's program: the options come from the page's address and the seed the page drew, and
// every start of the program, the first and each one the page asks for, runs on a fresh machine
// from its first instruction.
#include <emscripten.h>

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/form_answers.h"
#include "shared/machine_controls.h"
#include "shared/run_record.h"
#include "shared/runner.h"
#include "shared/scaling.h"
#include "web/page_protocol.h"
#include "web/web_host.h"
#include "zepha/fingerprint.h"
#include "zepha/program.h"
#include "zepha/run_observer.h"

// The address's options as command-line arguments, one a line (page.js); malloc'd.
EM_JS(char*, zepha_page_arguments, (), {
    const text = Module.zephaPage.arguments().join("\n");
    const bytes = lengthBytesUTF8(text) + 1;
    const copy = _malloc(bytes);
    stringToUTF8(text, copy, bytes);
    return copy;
});
EM_JS(void, zepha_page_refuse, (const char* reason),
      { Module.zephaPage.refuse(UTF8ToString(reason)); });
// `kind` is a name of kAnswersRefusals; the facts are form_answers.h's, and `most` its
// kMostAnswerCharacters.
EM_JS(void, zepha_page_answers_refused,
      (const char* reason, const char* kind, int answer, int count, int mode, int most), {
          Module.zephaPage.answersRefused(UTF8ToString(reason), {
              kind : UTF8ToString(kind),
              answer : answer,
              count : count,
              mode : mode,
              most : most,
          });
      });

// The values of the run the program starts, as typed (page_protocol.h's kRunFields), and its
// seed (-1 when unknown) and mode: the page keeps them and tells whoever listens, the lab's
// panel; its Share makes the run's link of them.
EM_JS(void, zepha_page_run_started, (const double* values, int seed, int mode),
      { Module.zephaPage.runStarted(values, seed, mode); });

namespace {

// The runs of one program start as `--record` would write them, kept as the doubles
// themselves: a row costs a copy of eight numbers, and the text is made, by the record's own
// code, only when the page asks for it. Rows are kept in blocks, so that a run allocates once
// every few thousand collisions, and up to a limit beyond which the record keeps its start.
class PageRecord {
public:
    // 64 MiB of rows: the first million collisions of a program start.
    static constexpr std::size_t kMostRows = 1'000'000;

    void clear() {
        starts_.clear();
        blocks_.clear();
        rows_ = 0;
        short_of_memory_ = false;
    }

    void on_run_start(const zepha::CollisionState& m, int ch, double no,
                      std::optional<unsigned> seed) {
        starts_.push_back(Start{rows_, m, ch, no, seed});
    }

    void on_collision(double i, const zepha::CollisionState& m) {
        if (rows_ >= kMostRows || short_of_memory_) {
            return;
        }
        if (rows_ % kRowsPerBlock == 0) {
            // A browser short of memory ends the record here, not the run.
            try {
                blocks_.push_back(std::make_unique<Block>());
            } catch (const std::bad_alloc&) {
                short_of_memory_ = true;
                return;
            }
        }
        (*blocks_.back())[rows_ % kRowsPerBlock] = Row{i, m};
        ++rows_;
    }

    bool cut() const { return rows_ >= kMostRows || short_of_memory_; }

    // The whole record as CSV text, written by RunRecord into `file`.
    void write(std::FILE* file) const {
        for (std::size_t s = 0; s < starts_.size(); ++s) {
            const Start& start = starts_[s];
            replay_seed_ = start.seed;
            zepha::hosts::RunRecord record(file, replayed_seed);
            record.on_run_start(start.m, start.ch, start.no);
            const std::size_t end = s + 1 < starts_.size() ? starts_[s + 1].first_row : rows_;
            for (std::size_t row = start.first_row; row < end; ++row) {
                const Row& kept = (*blocks_[row / kRowsPerBlock])[row % kRowsPerBlock];
                record.write_row(kept.i, kept.values);
            }
        }
    }

private:
    // What RunRecord writes of a collision, and nothing more.
    struct Row {
        Row() = default;
        Row(double collision, const zepha::CollisionState& m)
            : i(collision), values(zepha::hosts::record_row(m)) {}
        double i = 0;
        zepha::hosts::RecordRow values{};
    };
    struct Start {
        std::size_t first_row;
        zepha::CollisionState m;
        int ch;
        double no;
        std::optional<unsigned> seed;
    };
    static constexpr std::size_t kRowsPerBlock = 4096;
    using Block = std::array<Row, kRowsPerBlock>;

    static std::optional<unsigned> replayed_seed() { return replay_seed_; }
    static inline std::optional<unsigned> replay_seed_;

    std::vector<Start> starts_;
    std::vector<std::unique_ptr<Block>> blocks_;
    std::size_t rows_ = 0;
    bool short_of_memory_ = false;
};

PageRecord page_record;

// The record in memory, the page told of each run, and the host's own observer (the expectation
// of R over the R page) told of the run too.
class PageRunObserver final : public zepha::RunObserver {
public:
    void tell_also(zepha::RunObserver* host) { host_ = host; }

    void on_run_start(const zepha::CollisionState& m, int ch, double no) override {
        const auto seed = zepha::hosts::current_machine_seed();
        page_record.on_run_start(m, ch, no, seed);
        const zepha::web::RunValues values = {m.mt, m.mb, m.ut, m.vb, m.ai, m.ax, no};
        zepha_page_run_started(values.data(), seed ? static_cast<int>(*seed) : -1, ch);
        if (host_ != nullptr) {
            host_->on_run_start(m, ch, no);
        }
    }
    void on_collision(double i, const zepha::CollisionState& m) override {
        page_record.on_collision(i, m);
        if (host_ != nullptr) {
            host_->on_collision(i, m);
        }
    }

private:
    zepha::RunObserver* host_ = nullptr;
};

PageRunObserver page_observer;

// The program under the page's observer. The runner installs its own observer (the host's; the
// record's writes to a file the page never has) before the program starts; this one takes its
// place, keeps the record in memory instead and tells the host's.
void page_program() {
    page_record.clear();
    zepha::set_run_observer(&page_observer);
    zepha::program_main();
}

std::vector<std::string> page_arguments() {
    char* text = zepha_page_arguments();
    std::vector<std::string> arguments;
    std::string_view rest(text);
    while (!rest.empty()) {
        auto end = rest.find('\n');
        arguments.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    std::free(text);
    return arguments;
}

}  // namespace

// A seeded run's fingerprint as 16 hexadecimal digits, so that the browser test can hold the
// page's arithmetic to the same bits as the native build's. Safe to call while the program
// waits: the run has a machine of its own.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zepha_run_fingerprint(double mt, double mb, double ut,
                                                                  double vb, double ai, double ax,
                                                                  int seed, int collisions) {
    static char text[17];
    zepha::CollisionState entered;
    entered.mt = mt;
    entered.mb = mb;
    entered.ut = ut;
    entered.vb = vb;
    entered.ai = ai;
    entered.ax = ax;
    const std::uint64_t fingerprint =
        zepha::run_fingerprint(entered, static_cast<unsigned>(seed), collisions);
    std::snprintf(text, sizeof text, "%016" PRIx64, fingerprint);
    return text;
}

// The picture's place in a space of device pixels, by the rule every host shares, so that the
// page sizes its canvas as any host would: the numbers of page_protocol.h's kPlaceFields, for the
// rule of that code in kPixelRules (an unknown code is the sharp fit). The answer stays valid
// until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const int* zepha_place_picture(int width_px, int height_px,
                                                               int rule) {
    static zepha::web::PlaceNumbers place;
    place = zepha::web::place_numbers(zepha::hosts::place_picture(
        width_px, height_px,
        zepha::web::pixel_rule(rule).value_or(zepha::hosts::PixelRule::Sharp)));
    return place.data();
}

// The record of the current program start as `--record` writes it. The text stays valid until
// the next call; zepha_record_bytes gives its length (-1 when it could not be made) and
// zepha_record_cut whether the record stopped at its limit.
namespace {
char* record_text = nullptr;
int record_bytes = 0;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* zepha_record_csv() {
    std::free(record_text);
    record_text = nullptr;
    record_bytes = -1;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&record_text, &size);
    if (file == nullptr) {
        return nullptr;
    }
    page_record.write(file);
    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) == 0 && written) {
        record_bytes = static_cast<int>(size);
    }
    return record_text;
}

extern "C" EMSCRIPTEN_KEEPALIVE int zepha_record_bytes() {
    return record_bytes;
}

extern "C" EMSCRIPTEN_KEEPALIVE int zepha_record_cut() {
    return page_record.cut() ? 1 : 0;
}

// The window's name for a screenshot taken at this local time.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zepha_screenshot_name(int year, int month, int day,
                                                                  int hour, int minute,
                                                                  int second) {
    static std::string name;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    name = zepha::hosts::screenshot_name(local);
    return name.c_str();
}

namespace {

// Says why the address's answers were not typed: the command line's words, and the kind and
// facts of the refusal for the page's own words.
void answers_refused(const std::string& reason, const std::vector<std::string_view>& views) {
    using zepha::hosts::AnswersRefusal;
    constexpr std::string_view kOption = "--inputs=";
    zepha::hosts::FormAnswers read;
    for (std::string_view argument : views) {
        if (argument.starts_with(kOption)) {
            read = zepha::hosts::read_form_answers(argument.substr(kOption.size()));
        }
    }
    const char* kind = "";
    switch (read.kind) {
        case AnswersRefusal::ControlCharacter:
            kind = zepha::web::answers_refusal("controlCharacter");
            break;
        case AnswersRefusal::TooLong:
            kind = zepha::web::answers_refusal("tooLong");
            break;
        case AnswersRefusal::NotANumber:
            kind = zepha::web::answers_refusal("notANumber");
            break;
        case AnswersRefusal::BadMode:
            kind = zepha::web::answers_refusal("badMode");
            break;
        case AnswersRefusal::WrongCount:
            kind = zepha::web::answers_refusal("wrongCount");
            break;
        case AnswersRefusal::None:
            break;
    }
    zepha_page_answers_refused(reason.c_str(), kind, static_cast<int>(read.answer),
                               static_cast<int>(read.count), read.mode,
                               static_cast<int>(zepha::hosts::kMostAnswerCharacters));
}

}  // namespace

int main() {
    using namespace zepha::hosts;
    std::optional<WebHost> host;
    for (;;) {
        // Each start reads the page's options again: the page draws a new seed for it.
        std::vector<std::string> arguments = page_arguments();
        std::vector<std::string_view> views(arguments.begin(), arguments.end());
        CommandLine command_line = parse_command_line(views);
        // A bad list of answers leaves the form to be typed: the rest of the address starts the
        // program, and the page says why nothing was typed.
        if (command_line.action == CommandLineAction::Fail) {
            std::vector<std::string_view> rest;
            for (std::string_view argument : views) {
                if (!argument.starts_with("--inputs=") && argument != "--go") {
                    rest.push_back(argument);
                }
            }
            if (rest.size() != views.size()) {
                if (CommandLine without = parse_command_line(rest);
                    without.action == CommandLineAction::Run) {
                    answers_refused(command_line.error, views);
                    command_line = std::move(without);
                }
            }
        }
        if (command_line.action != CommandLineAction::Run) {
            zepha_page_refuse(command_line.error.c_str());
            return kStatusUsage;
        }
        if (!host) {
            host.emplace(command_line.options);
            page_observer.tell_also(host->run_observer());
        }
        host->start_options(command_line.options);
        run_program(*host, command_line.options, page_program);
        host->wait_for_new_start();
    }
}
