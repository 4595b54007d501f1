// Composing the frame a host shows, and scaling it by whole numbers, on two screens: the
// confirmation bar as the program leaves it, and a text plane full in every cell (the most
// glyphs a frame can hold) with the pointer shown.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/machine.h"
#include "program_driver.h"

namespace {

using Frame = std::vector<std::uint32_t>;

constexpr std::size_t kFramePixels = std::size_t{pc98::kFrameWidth} * pc98::kFrameHeight;

// The program stopped at the confirmation bar: backdrop, windows, echoed parameters, buttons.
std::unique_ptr<zepha::bench::Session> confirmation_screen() {
    auto session = std::make_unique<zepha::bench::Session>(
        std::vector<std::string>{"1\n1\n0.05\n0\n0\n0\n1\n550\n"}, 1, 1);
    zepha::bench::run_program(*session);
    return session;
}

// One row of whole characters, ASCII and double-byte, `columns` cells wide.
std::string text_row(int columns) {
    static const char* const pieces[] = {"R = 12.345 ", "No. 67890 ", "\x94\xf7", "\x97\xca",
                                         "\x95\xaa",    "\x8e\x71",   "\x82\xcc", "\x8e\xbf"};
    std::string row;
    for (std::size_t i = 0;; ++i) {
        const std::string piece = pieces[i % std::size(pieces)];
        if (row.size() + piece.size() > static_cast<std::size_t>(columns)) {
            break;
        }
        row += piece;
    }
    row.append(static_cast<std::size_t>(columns) - row.size(), '.');
    return row;
}

// The confirmation screen with every text cell written. The last cell stays empty: writing it
// would move the cursor past the plane and scroll it.
std::unique_ptr<zepha::bench::Session> full_text_screen() {
    auto session = confirmation_screen();
    pc98::Console& console = session->machine->console();
    console.write("\x1b[1;1H");
    for (int row = 0; row < pc98::Console::kRows; ++row) {
        const bool last = row == pc98::Console::kRows - 1;
        console.write(
            text_row(last ? pc98::Console::kColumns - 1 : pc98::Console::kColumns).c_str());
    }
    return session;
}

std::unique_ptr<zepha::bench::Session> screen(int which) {
    return which == 0 ? confirmation_screen() : full_text_screen();
}

void label(benchmark::State& state, int which) {
    state.SetLabel(which == 0 ? "confirmation bar" : "full text plane");
}

void BM_ComposeFrame(benchmark::State& state) {
    auto session = screen(static_cast<int>(state.range(0)));
    Frame frame(kFramePixels);
    for (auto _ : state) {
        pc98::compose_frame(*session->machine, pc98::CursorPhase::Shown, frame);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    label(state, static_cast<int>(state.range(0)));
}

void BM_ScaleFrame(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    auto session = confirmation_screen();
    Frame frame(kFramePixels);
    pc98::compose_frame(*session->machine, pc98::CursorPhase::Shown, frame);
    Frame scaled(kFramePixels * static_cast<std::size_t>(scale * scale));
    for (auto _ : state) {
        pc98::scale_frame(frame, scale, scaled);
        benchmark::DoNotOptimize(scaled.data());
        benchmark::ClobberMemory();
    }
}

void BM_ComposeAndScaleFrame(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const int scale = static_cast<int>(state.range(1));
    auto session = screen(which);
    Frame frame(kFramePixels);
    Frame scaled(kFramePixels * static_cast<std::size_t>(scale * scale));
    for (auto _ : state) {
        pc98::compose_frame(*session->machine, pc98::CursorPhase::Shown, frame);
        pc98::scale_frame(frame, scale, scaled);
        benchmark::DoNotOptimize(scaled.data());
        benchmark::ClobberMemory();
    }
    label(state, which);
}

}  // namespace

BENCHMARK(BM_ComposeFrame)->ArgName("screen")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleFrame)->ArgName("scale")->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeAndScaleFrame)
    ->ArgNames({"screen", "scale"})
    ->ArgsProduct({{0, 1}, {2, 3}})
    ->Unit(benchmark::kMicrosecond);
