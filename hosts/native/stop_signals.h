// The signals that ask a run to stop (SIGINT, SIGTERM, SIGHUP), and SIGPIPE, which says that
// the reader of an output (a record or a trace into a pipe, standard error) went away. Their
// handler only notes which one came; the host looks at its next wait, which is a collision
// boundary during a run, and ends the program the way it ends it for any other reason, so that
// every output is closed whole.
#pragma once

#include <signal.h>

namespace zepha::hosts {

// Handles the stop signals while it lives and gives back the handlers there were before; a
// stop signal the process was started with ignored stays ignored (SIGPIPE is noted all the
// same). One at a time; a signal that came while it lived is forgotten when it goes.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The number of the first stop signal that came, or 0. Cheap enough for every wait.
    static int received();

private:
    struct sigaction previous_[4];
};

// The exit status of a process that stopped itself on `signal`, as a shell reports one killed
// by it.
constexpr int status_for_signal(int signal) {
    return 128 + signal;
}

}  // namespace zepha::hosts
