// A seed gives the same run, bit for bit, on every build: a few seeded runs are pinned by their
// fingerprints (tests/fixtures/determinism/runs.txt, which the browser test checks as well).
// Any change to the generator, the step's arithmetic, or the machine's sine, cosine or square
// root shows here as a new fingerprint.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zepha/fingerprint.h"

namespace {

struct PinnedRun {
    std::string name;
    zepha::ModelParameters entered;
    unsigned seed = 0;
    long collisions = 0;
    std::uint64_t fingerprint = 0;
};

std::vector<PinnedRun> pinned_runs() {
    std::ifstream in(ZEPHA_FIXTURES "/determinism/runs.txt");
    std::vector<PinnedRun> runs;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        PinnedRun run;
        zepha::ModelParameters& m = run.entered;
        std::string hex;
        fields >> run.name >> m.mt >> m.mb >> m.ut >> m.vb >> m.ai >> m.ax >> run.seed >>
            run.collisions >> hex;
        EXPECT_FALSE(fields.fail()) << "unreadable line: " << line;
        run.fingerprint = std::stoull(hex, nullptr, 16);
        runs.push_back(run);
    }
    return runs;
}

std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

TEST(Determinism, SeededRunsKeepTheirFingerprints) {
    const std::vector<PinnedRun> runs = pinned_runs();
    ASSERT_GE(runs.size(), 3u);
    for (const PinnedRun& run : runs) {
        SCOPED_TRACE(run.name);
        const std::uint64_t now = zepha::run_fingerprint(run.entered, run.seed, run.collisions);
        EXPECT_EQ(hex(now), hex(run.fingerprint))
            << "the run is no longer the same bit for bit; if the change is meant, the new "
               "fingerprint of "
            << run.name << " is " << hex(now);
    }
}

TEST(Determinism, TheFingerprintSeesOneCollisionAndOneSeed) {
    const PinnedRun run = pinned_runs().front();
    const std::uint64_t whole = zepha::run_fingerprint(run.entered, run.seed, run.collisions);
    EXPECT_NE(zepha::run_fingerprint(run.entered, run.seed, run.collisions - 1), whole);
    EXPECT_NE(zepha::run_fingerprint(run.entered, run.seed + 1, run.collisions), whole);
    // Run twice, the same; and the machine a test has made current is left alone.
    EXPECT_EQ(zepha::run_fingerprint(run.entered, run.seed, run.collisions), whole);
}

}  // namespace
