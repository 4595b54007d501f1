// The record of one run as CSV: a commented header with the parameters, the seed and the
// version, a line of column names, then one row per collision whose reals read back bit for bit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string_view>

#include "zepha/run_observer.h"

namespace zepha::hosts {

// The column names, in order, as the header's last line gives them.
inline constexpr const char* kRecordColumns = "collision,an,ac,x,y,vx,vy,r";

// The values of a collision's state each row holds after the collision's number, in the order of
// the columns. Whoever keeps rows to write them later keeps exactly these, so that a column
// added here can never come out empty from a copy that forgot it.
struct RecordValue {
    const char* name;
    double CollisionState::*member;
};
inline constexpr RecordValue kRecordValues[] = {
    {"an", &CollisionState::an}, {"ac", &CollisionState::ac}, {"x", &CollisionState::x},
    {"y", &CollisionState::y},   {"vx", &CollisionState::vx}, {"vy", &CollisionState::vy},
    {"r", &CollisionState::r},
};
inline constexpr std::size_t kRecordValueCount = std::size(kRecordValues);

// The values of one row, as kRecordValues takes them from a collision's state.
using RecordRow = std::array<double, kRecordValueCount>;
constexpr RecordRow record_row(const CollisionState& m) {
    RecordRow row{};
    for (std::size_t k = 0; k < kRecordValueCount; ++k) {
        row[k] = m.*kRecordValues[k].member;
    }
    return row;
}

// True when the header's column names are "collision" and then kRecordValues' names.
constexpr bool record_columns_named_by_values() {
    std::string_view rest = kRecordColumns;
    constexpr std::string_view kFirst = "collision";
    if (!rest.starts_with(kFirst)) {
        return false;
    }
    rest.remove_prefix(kFirst.size());
    for (const RecordValue& value : kRecordValues) {
        const std::string_view name = value.name;
        if (rest.empty() || rest.front() != ',' || !rest.substr(1).starts_with(name)) {
            return false;
        }
        rest.remove_prefix(1 + name.size());
    }
    return rest.empty();
}
static_assert(record_columns_named_by_values(), "the record's header names its values in order");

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
    // A row kept from an earlier collision `i`, written as on_collision would have written it.
    void write_row(double i, const RecordRow& values);

    // Collisions a run with this `no` makes: one for every whole i from 1 while i <= no.
    static double collisions_of(double no);

private:
    std::FILE* file_;
    SeedSource seed_;
};

// The seed of the current machine's generator.
std::optional<unsigned> current_machine_seed();

}  // namespace zepha::hosts
