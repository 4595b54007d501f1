// Runs one program on one machine under one host: the machine is built from the options, made
// current, and the program's end (by exit() or by the host) becomes the process's exit status.
#pragma once

#include <cstdio>

#include "cli/command_line.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "zepha/run_observer.h"

namespace zepha::hosts {

// The program's entry: zepha::program_main for the real thing, a small program in tests.
using ProgramEntry = void (*)();

class ProgramHost;
int run_program(ProgramHost& host, const Options& options, ProgramEntry entry);

// A host that learns its machine before the program starts and hears of the program's end.
class ProgramHost : public pc98::Host {
public:
    // Called once, after the machine is built and before the program's first instruction.
    virtual void attach(pc98::Machine& machine) = 0;
    // Called once with the program's exit status, the machine still alive; returns the
    // process's exit status (a host may still fail on what is left to do).
    virtual int on_program_end(int status) { return status; }
    // What the host itself is told of the run (beside the record), or none; asked once, before
    // the program starts.
    virtual RunObserver* run_observer() { return nullptr; }

protected:
    // Hands what the program wrote so far to the record and the trace over to their files, so
    // that a file opened while the program waits holds every row and byte so far. For the
    // waits for input (a run ended, a form, a menu), never a collision's: a run's waits are
    // never idle, and a stream with nothing held back costs no system call.
    void flush_outputs();

private:
    friend int run_program(ProgramHost& host, const Options& options, ProgramEntry entry);
    // The outputs' streams while run_program runs the program; none otherwise.
    std::FILE* outputs_[2] = {nullptr, nullptr};
};

// The machine's options for the command line, the trace file aside.
pc98::MachineOptions machine_options(const Options& options);

// Opens the trace and the record when asked, both before either is emptied (failing with
// status 2 and one line on standard error, and leaving both as they were), builds the machine,
// runs `entry` on it and returns the exit status. A program entry that returns instead of
// calling exit() ends with status 0.
int run_program(ProgramHost& host, const Options& options, ProgramEntry entry);

}  // namespace zepha::hosts
