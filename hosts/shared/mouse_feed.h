// The host's pointer fed to the machine's mouse so that the program sees every change of a
// button. The program only asks where the mouse is and which buttons are down; a press and
// its release that both reach the host between two of those questions would leave no trace,
// and a quick click would be lost. So each change waits until a question has seen the one
// before it, and the pointer waits with it, so that a press is seen where it happened.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/host.h"
#include "platform/mouse_service.h"

namespace zepha::hosts {

class MouseFeed {
public:
    // Changes that may wait for the program; past this many, everything waiting is handed
    // over at once (the state ends where the host's pointer is, some changes unseen).
    static constexpr std::size_t kCapacity = 64;

    // The pointer is at (x_px, y_px), in machine pixels.
    void move(pc98::MouseService& mouse, int x_px, int y_px);
    // A button went down or up with the pointer at (x_px, y_px).
    void button(pc98::MouseService& mouse, pc98::MouseButton button, bool down, int x_px, int y_px);
    // At every wait of the program, before it is answered: hands over the next change once
    // the one before it was seen. A blocking key read does not look at the mouse, so there
    // nothing waits: a click made while the program reads a line is not saved up for a
    // later button bar.
    void on_wait(pc98::MouseService& mouse, pc98::WaitKind kind);

    // Changes not yet handed to the machine.
    std::size_t waiting() const { return count_; }

private:
    struct Change {
        bool is_button = false;
        pc98::MouseButton button = pc98::MouseButton::Left;
        bool down = false;
        int x_px = 0;
        int y_px = 0;
    };

    void feed(pc98::MouseService& mouse, const Change& change);
    void apply(pc98::MouseService& mouse, const Change& change);
    // True while the last button change handed over has not been answered by a query.
    bool unseen(const pc98::MouseService& mouse) const;
    void hand_over_seen(pc98::MouseService& mouse);
    void hand_over_all(pc98::MouseService& mouse);

    std::array<Change, kCapacity> waiting_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    bool change_unseen_ = false;
    std::uint64_t handed_at_query_ = 0;
    bool reading_keys_ = false;
};

}  // namespace zepha::hosts
