// The page's program: the options come from the page's address, and every start of the program,
// the first and each one the page asks for after an end, runs on a fresh machine from its first
// instruction.
#include <emscripten.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/run_record.h"
#include "common/runner.h"
#include "common/scaling.h"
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

// The parameters of the run the program starts, as typed (the angle in degrees), and its seed
// (-1 when unknown): the page keeps them and tells whoever listens, the lab's panel.
EM_JS(void, zepha_page_run_started,
      (double mt, double mb, double ut, double vb, double angle, double push, double collisions,
       int seed),
      {
          Module.zephaLastRun = {
              mt : mt,
              mb : mb,
              ut : ut,
              vb : vb,
              angle : angle,
              push : push,
              collisions : collisions,
              seed : seed < 0 ? null : seed
          };
          window.dispatchEvent(new CustomEvent("zepha-run", {detail : Module.zephaLastRun}));
      });

namespace {

class PageRunObserver final : public zepha::RunObserver {
public:
    void on_run_start(const zepha::CollisionState& m, int, double no) override {
        const auto seed = zepha::hosts::current_machine_seed();
        zepha_page_run_started(m.mt, m.mb, m.ut, m.vb, m.ai, m.ax, no,
                               seed ? static_cast<int>(*seed) : -1);
    }
    void on_collision(double, const zepha::CollisionState&) override {}
};

// The program under the page's observer. The runner installs its own observer (the record's,
// which the page never asks for) before the program starts; this one takes its place.
void page_program() {
    static PageRunObserver observer;
    zepha::set_run_observer(&observer);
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
// page sizes its canvas as any host would: x, y, width, height, whole scale and 1 when a smooth
// reduction follows, in that order. `rule` is 0 for the sharp fit, 1 for whole
// pixels only. The answer stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const int* zepha_place_picture(int width_px, int height_px,
                                                               int rule) {
    static int place[6];
    const auto found = zepha::hosts::place_picture(
        width_px, height_px,
        rule == 1 ? zepha::hosts::PixelRule::WholeOnly : zepha::hosts::PixelRule::Sharp);
    place[0] = found.x_px;
    place[1] = found.y_px;
    place[2] = found.width_px;
    place[3] = found.height_px;
    place[4] = found.whole_scale;
    place[5] = found.smooth_reduction ? 1 : 0;
    return place;
}

int main() {
    using namespace zepha::hosts;
    std::vector<std::string> arguments = page_arguments();
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    CommandLine command_line = parse_command_line(views);
    if (command_line.action != CommandLineAction::Run) {
        zepha_page_refuse(command_line.error.c_str());
        return kStatusUsage;
    }
    WebHost host(command_line.options);
    for (;;) {
        run_program(host, command_line.options, page_program);
        host.wait_for_new_start();
    }
}
