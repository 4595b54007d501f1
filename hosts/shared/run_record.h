// The record of one run as CSV: a commented header with the parameters, the seed and the
// version, a line of column names, then one row per collision whose reals read back bit for bit.
#pragma once

#include <cstdio>
#include <optional>

#include "zepha/run_observer.h"

namespace zepha::hosts {

// The column names, in order, as the header's last line gives them.
inline constexpr const char* kRecordColumns = "collision,an,ac,x,y,vx,vy,r";

// Writes into a file it does not own, a row as each collision is told; nothing is allocated
// per collision. Every real is printed with 17 significant digits, enough for strtod to give
// back the very double.
class RunRecord final : public RunObserver {
public:
    // `seed` is asked for when the run starts: by then the program has seeded its generator.
    using SeedSource = std::optional<unsigned> (*)();

    RunRecord(std::FILE* file, SeedSource seed);

    void on_run_start(const CollisionState& m, int ch, double no) override;
    void on_collision(double i, const CollisionState& m) override;

    // Collisions a run with this `no` makes: one for every whole i from 1 while i <= no.
    static double collisions_of(double no);

private:
    std::FILE* file_;
    SeedSource seed_;
};

// The seed of the current machine's generator.
std::optional<unsigned> current_machine_seed();

}  // namespace zepha::hosts
