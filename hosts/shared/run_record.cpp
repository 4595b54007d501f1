// Rows go straight into the C stream as each collision is told, so the record grows with the
// run; whoever owns the file closes it at the program's end, however the program ends.
#include "shared/run_record.h"

#include <cmath>

#include "platform/machine.h"
#include "zepha/display_mode.h"

namespace zepha::hosts {

RunRecord::RunRecord(std::FILE* file, SeedSource seed) : file_(file), seed_(seed) {}

double RunRecord::collisions_of(double no) {
    return no >= 1.0 ? std::floor(no) : 0.0;
}

void RunRecord::on_run_start(const CollisionState& m, int ch, double no) {
    std::fprintf(file_, "# zepha run record\n# version: %s\n", ZEPHA_VERSION);
    const std::optional<unsigned> seed = seed_ != nullptr ? seed_() : std::nullopt;
    if (seed) {
        std::fprintf(file_, "# seed: %u\n", *seed);
    } else {
        std::fprintf(file_, "# seed: unknown\n");
    }
    std::fprintf(file_,
                 "# mt: %.17g\n# mb: %.17g\n# ut: %.17g\n# vb: %.17g\n# angle_degrees: %.17g\n"
                 "# ax: %.17g\n",
                 m.mt, m.mb, m.ut, m.vb, m.ai, m.ax);
    std::fprintf(file_, "# mode: %d (%s)\n", ch,
                 display_mode(ch) == DisplayMode::Movement ? "real-time movement" : "X/Y split");
    std::fprintf(file_, "# collisions: %.17g\n%s\n", collisions_of(no), kRecordColumns);
}

void RunRecord::on_collision(double i, const CollisionState& m) {
    write_row(i, record_row(m));
}

void RunRecord::write_row(double i, const RecordRow& values) {
    std::fprintf(file_, "%.17g", i);
    for (double value : values) {
        std::fprintf(file_, ",%.17g", value);
    }
    std::fputc('\n', file_);
}

std::optional<unsigned> current_machine_seed() {
    return pc98::Machine::current().seed();
}

}  // namespace zepha::hosts
