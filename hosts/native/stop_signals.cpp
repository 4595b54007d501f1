// The handler writes one lock-free atomic and nothing else, which is all a handler may safely
// do; the first signal wins, so a second Ctrl-C does not change the status the run ends with.
#include "native/stop_signals.h"

#include <atomic>
#include <cstring>
#include <iterator>

namespace zepha::hosts {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

std::atomic<int> received_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void note_stop_signal(int signal) {
    int none = 0;
    received_signal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
}

}  // namespace

StopSignals::StopSignals() {
    received_signal.store(0, std::memory_order_relaxed);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = note_stop_signal;
    sigemptyset(&action.sa_mask);
    // Interrupted writes and reads carry on: the signal is answered at the next wait, not by
    // a short write into the record.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], nullptr, &previous_[i]);
        // A signal ignored by whoever started the process (nohup, `trap '' HUP`, a shell's
        // background job) stays ignored: the run is not theirs to stop that way. A broken pipe
        // is no one's request but an output gone, and ignoring SIGPIPE only asks not to be
        // killed by it, which the handler never does: it is always noted.
        if (previous_[i].sa_handler != SIG_IGN || kStopSignals[i] == SIGPIPE) {
            sigaction(kStopSignals[i], &action, nullptr);
        }
    }
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &previous_[i], nullptr);
    }
    received_signal.store(0, std::memory_order_relaxed);
}

int StopSignals::received() {
    return received_signal.load(std::memory_order_relaxed);
}

}  // namespace zepha::hosts
