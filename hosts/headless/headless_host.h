// The host of `--headless`: the script player alone, as fast as the machine goes.
#pragma once

#include "native/dumps.h"
#include "native/script_player.h"
#include "platform/machine.h"
#include "shared/runner.h"

namespace zepha::hosts {

// The host of `--headless`: never sleeps, presents nothing, ignores the bell, and ends the
// program with status 3 once the script is used up and the program waits for input, or with
// 128 + the signal's number at the first wait after a stop signal (StopSignals).
class HeadlessHost final : public ProgramHost {
public:
    // With `theory`, the shots show the expectation of R over the R page (TheoryOverlay).
    explicit HeadlessHost(Script script, ScriptOutputs* outputs = nullptr, bool theory = false);

    void attach(pc98::Machine& machine) override;
    void on_wait(pc98::WaitKind kind, bool idle) override;
    void on_bell() override {}
    int on_program_end(int status) override;
    RunObserver* run_observer() override { return theory_.shown() ? &theory_ : nullptr; }

private:
    TheoryOverlay theory_;
    FileOutputs files_;  // before the player, which writes through it
    ScriptPlayer player_;
    bool stopped_ = false;  // ended by a stop signal: the script's outputs are left undone
};

// Loads the script (refusing a malformed one with status 2), then runs `entry` headless with
// the stop signals handled.
int run_headless(const Options& options, ProgramEntry entry);

}  // namespace zepha::hosts
