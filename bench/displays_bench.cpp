// The pieces of one collision of a run, each on its own, to say where a run's time goes: the
// run displays (figures, R dot, track segment), the figures alone, one formatted line, the
// console taking its bytes, one track segment, and the two polls the loop makes.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/bgi.h"
#include "platform/host.h"
#include "platform/libc.h"
#include "platform/machine.h"
#include "zepha/collision_model.h"
#include "zepha/run_displays.h"

namespace {

// A machine with its device open, as the loop finds it.
class LoopMachine {
public:
    LoopMachine() : machine_(std::make_unique<pc98::Machine>(host_)) {
        machine_->make_current();
        int driver = pc98::DETECT;
        int mode = 0;
        pc98::registerbgidriver(pc98::PC98_driver);
        pc98::initgraph(&driver, &mode, "");
        pc98::setcolor(4);
    }
    pc98::Machine& machine() { return *machine_; }

private:
    pc98::NullHost host_;
    std::unique_ptr<pc98::Machine> machine_;
};

// A state inside the track frame, as most collisions of the whole-run benchmark are.
zepha::CollisionState state_in_frame() {
    zepha::CollisionState m = zepha::start_state({.mt = 1, .mb = 1, .ut = 0.05});
    m.tempx = 10.5;
    m.tempy = -20.25;
    m.x = 11.0;
    m.y = -20.0;
    m.r = 22.825;
    return m;
}

void BM_Piece_RunDisplays(benchmark::State& state) {
    LoopMachine loop;
    const zepha::CollisionState m = state_in_frame();
    double i = 2000.0;
    for (auto _ : state) {
        zepha::run_displays(m, i, zepha::DisplayMode::Movement);
        i = i + 1.0;
    }
}

void BM_Piece_DataOut(benchmark::State& state) {
    LoopMachine loop;
    double i = 2000.0;
    for (auto _ : state) {
        zepha::data_out(i, 22.825);
        i = i + 1.0;
    }
}

void BM_Piece_PrintfLocate(benchmark::State& state) {
    LoopMachine loop;
    for (auto _ : state) {
        // What the program's cursor positioning writes for column 65, row 5.
        pc98::printf("\x1b[%lld;%lldH", 6LL, 66LL);
    }
}

void BM_Piece_PrintfReal(benchmark::State& state) {
    LoopMachine loop;
    pc98::Console& console = loop.machine().console();
    double r = 22.825;
    for (auto _ : state) {
        pc98::printf("R  = %7.3lf", r);
        benchmark::DoNotOptimize(r);
        console.put('\r');  // back to the start of the row, so the plane never scrolls
    }
}

void BM_Piece_ConsoleWrite(benchmark::State& state) {
    LoopMachine loop;
    pc98::Console& console = loop.machine().console();
    for (auto _ : state) {
        console.write("\x1b[6;66H", 7);
        console.write("R  =  22.825", 12);
    }
}

void BM_Piece_TrackSegment(benchmark::State& state) {
    LoopMachine loop;
    for (auto _ : state) {
        pc98::line(324, 210, 324, 210);
        pc98::putpixel(324, 210, 4);
    }
}

void BM_Piece_Polls(benchmark::State& state) {
    LoopMachine loop;
    pc98::REGS in{};
    pc98::REGS out{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(pc98::kbhit());
        in.x.ax = 3;  // the position query, as the program's loop makes it
        pc98::int86(0x33, &in, &out);
        benchmark::DoNotOptimize(out.x.bx);
    }
}

}  // namespace

BENCHMARK(BM_Piece_RunDisplays);
BENCHMARK(BM_Piece_DataOut);
BENCHMARK(BM_Piece_PrintfLocate);
BENCHMARK(BM_Piece_PrintfReal);
BENCHMARK(BM_Piece_ConsoleWrite);
BENCHMARK(BM_Piece_TrackSegment);
BENCHMARK(BM_Piece_Polls);
