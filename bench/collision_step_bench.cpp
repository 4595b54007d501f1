// The collision step as the system runs it against the same arithmetic written out inline with
// the generator inline too: the second is what this model costs on this machine at the least.
#include <benchmark/benchmark.h>

#include "platform/libm.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/generator.h"
#include "platform/host.h"
#include "platform/libc.h"
#include "platform/machine.h"
#include "zepha/collision_model.h"

namespace {

constexpr unsigned kSeed = 1;

zepha::CollisionState prepared_state() {
    return zepha::start_state({.mt = 1, .mb = 1, .ut = 0.05, .vb = 0, .ai = 0, .ax = 0});
}

// The machine's generator and the model's step, written out as one loop body.
struct BareModel {
    pc98::Generator generator;
    double z, ut, ax;
    double x = 0, y = 0, vx, vy, r = 0;

    explicit BareModel(const zepha::CollisionState& m, unsigned seed)
        : generator(seed), z(m.z), ut(m.ut), ax(m.ax), vx(m.vx), vy(m.vy) {}

    double draw() { return generator.next() / zepha::kRandDivisor; }

    void step() {
        const double an = zepha::kTwoPi * draw();
        const double ux = pc98::cos(an) * ut;
        const double uy = pc98::sin(an) * ut;
        const double wx = vx - ux;
        const double wy = vy - uy;
        const double ac = zepha::kTwoPi * draw();
        const double c = pc98::cos(ac);
        const double s = pc98::sin(ac);
        vx = ((c - 1) * wx - wy * s) * z + vx + ax;
        vy = ((c - 1) * wy + wx * s) * z + vy;
        x = x + vx;
        y = y + vy;
        r = std::sqrt(x * x + y * y);
    }
};

bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Both loops must compute the very same numbers, or comparing their times says nothing.
// Needs a current machine, whose generator it reseeds.
bool bare_loop_matches_the_system() {
    pc98::srand(kSeed);
    zepha::CollisionState m = prepared_state();
    BareModel bare(m, kSeed);
    for (int i = 0; i < 100000; ++i) {
        zepha::collide(m);
        bare.step();
    }
    return same_bits(m.x, bare.x) && same_bits(m.y, bare.y) && same_bits(m.vx, bare.vx) &&
           same_bits(m.vy, bare.vy) && same_bits(m.r, bare.r);
}

void BM_CollisionStep_System(benchmark::State& state) {
    pc98::NullHost host;
    auto machine = std::make_unique<pc98::Machine>(host);
    machine->make_current();
    pc98::srand(kSeed);
    zepha::CollisionState m = prepared_state();
    for (auto _ : state) {
        zepha::collide(m);
        benchmark::DoNotOptimize(m.r);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CollisionStep_SystemStepInlineGenerator(benchmark::State& state) {
    zepha::CollisionState m = prepared_state();
    pc98::Generator generator(kSeed);
    auto draw = [&generator] { return generator.next() / zepha::kRandDivisor; };
    for (auto _ : state) {
        zepha::collide(m, draw);
        benchmark::DoNotOptimize(m.r);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CollisionStep_Bare(benchmark::State& state) {
    pc98::NullHost host;
    auto machine = std::make_unique<pc98::Machine>(host);
    machine->make_current();
    if (!bare_loop_matches_the_system()) {
        state.SkipWithError("the bare loop does not compute what the system computes");
        return;
    }
    BareModel bare(prepared_state(), kSeed);
    for (auto _ : state) {
        bare.step();
        benchmark::DoNotOptimize(bare.r);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_CollisionStep_Bare);
BENCHMARK(BM_CollisionStep_System);
BENCHMARK(BM_CollisionStep_SystemStepInlineGenerator);
