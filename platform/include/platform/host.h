// The interface between the emulated machine and whatever shows it (a window, a script runner).
// The machine never sleeps, draws to a screen or reads events itself; it calls its host at the
// moments listed here, and the host does those things.
#pragma once

namespace pc98 {

enum class WaitKind {
    KeyRead,    // the program blocks until a key arrives (getch, line input); always idle
    KeyPoll,    // kbhit
    MousePoll,  // the mouse position query
};

class Host {
public:
    virtual ~Host() = default;

    // Called on every poll and on every blocking key read that finds the keyboard empty.
    // `idle` is true when nothing was drawn or written since the previous wait of the same
    // kind (always true for KeyRead). The host pumps its events, feeds keys and mouse state to
    // the machine, presents the frame when something changed, paces, and sleeps when idle.
    // For KeyRead the machine calls again until a key is there. The host may end the program
    // by throwing ProgramExit.
    virtual void on_wait(WaitKind kind, bool idle) = 0;

    // The console received BEL.
    virtual void on_bell() = 0;
};

// A host that does nothing: for tests that drive the machine by hand.
class NullHost final : public Host {
public:
    void on_wait(WaitKind, bool) override {}
    void on_bell() override {}
};

}  // namespace pc98
