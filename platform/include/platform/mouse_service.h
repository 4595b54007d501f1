// The mouse driver the machine provides behind interrupt 33h: pointer position within the
// screen, two buttons, press and release records, motion counters, ranges, and the pointer's
// visibility (outright, not counted).
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace pc98 {

enum class MouseButton { Left = 0, Right = 1 };

class MouseService {
public:
    explicit MouseService(bool installed);

    // One driver request: `in.x.ax` is the function number.
    void handle(const REGS& in, REGS& out, const SREGS* segments);

    // What the host feeds in.
    void move_to(int x, int y);  // clamped to the current range
    void set_button(MouseButton button, bool down);

    bool installed() const { return installed_; }
    int x() const { return x_; }
    int y() const { return y_; }
    bool button_down(MouseButton button) const { return down_[static_cast<int>(button)]; }
    bool pointer_visible() const { return visible_; }
    // Position queries (function 3) answered so far.
    std::uint64_t queries() const { return queries_; }
    // Bumped when the pointer is shown, hidden or moved by the program.
    std::uint64_t revision() const { return revision_; }

private:
    bool installed_;
    int x_ = 0;
    int y_ = 0;
    int x_min_ = 0, x_max_ = 639, y_min_ = 0, y_max_ = 399;
    bool down_[2] = {false, false};
    int presses_[2] = {0, 0};
    int releases_[2] = {0, 0};
    int last_press_x_[2] = {0, 0}, last_press_y_[2] = {0, 0};
    int last_release_x_[2] = {0, 0}, last_release_y_[2] = {0, 0};
    int motion_x_ = 0, motion_y_ = 0;  // mickeys since the last motion query
    int mickeys_x_ = 8, mickeys_y_ = 16;
    std::uint16_t handler_mask_ = 0, handler_segment_ = 0, handler_offset_ = 0;
    std::uint16_t pointer_hot_x_ = 0, pointer_hot_y_ = 0;
    bool visible_ = false;
    std::uint64_t queries_ = 0;
    std::uint64_t revision_ = 0;
};

}  // namespace pc98
