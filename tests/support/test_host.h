// A host for unit tests: counts bells and waits, and ends the program (status 99) when it
// blocks for a key that the test did not type, so a test can never hang.
#pragma once

#include <string_view>

#include "platform/host.h"
#include "platform/machine.h"

namespace zepha::testing {

inline constexpr int kOutOfKeys = 99;

class TestHost final : public pc98::Host {
public:
    void on_wait(pc98::WaitKind kind, bool) override {
        ++waits;
        if (kind == pc98::WaitKind::KeyRead) {
            throw pc98::ProgramExit{kOutOfKeys};
        }
    }
    void on_bell() override { ++bells; }
    int bells = 0;
    int waits = 0;
};

// Types each byte of `text` as a key; '\n' is Enter (28).
inline void type(pc98::Machine& machine, std::string_view text) {
    for (char c : text) {
        machine.keyboard().press(c == '\n' ? 28 : static_cast<unsigned char>(c));
    }
}

}  // namespace zepha::testing
