// The mouse driver's answers to interrupt 33h. Functions 0-4 are what the program relies on;
// the rest answer as their function numbers suggest. Without a driver nothing answers: every
// register comes back as it went in, except that the installation check reads 0.
#include "platform/mouse_service.h"

#include <algorithm>

namespace pc98 {

namespace {
// Keeps the state of a two-button mouse and answers register-style calls about it. Movement and
// button changes come in through move_to and set_button, which update the position, motion totals
// and press or release counts; handle then copies that state into registers or changes the
// settings. Button counts and motion totals are cleared when read, so each report covers only what
// happened since the previous one. The position is kept inside the current x and y limits.
constexpr std::uint16_t kTrue = 0xFFFF;

// Register words carry two's-complement values, so 0xFFFF is read as -1.
int as_signed(std::uint16_t word) {
    return static_cast<std::int16_t>(word);
}
std::uint16_t as_word(int value) {
    return static_cast<std::uint16_t>(value & 0xFFFF);
}
}  // namespace

MouseService::MouseService(bool installed) : installed_(installed) {}

void MouseService::move_to(int x, int y) {
    int new_x = std::clamp(x, x_min_, x_max_);
    int new_y = std::clamp(y, y_min_, y_max_);
    // Motion is taken from the clamped position, before x_ is overwritten, so pushing against a
    // limit adds nothing. The ratio is mickeys per 8 pixels: at 16, a move of 10 pixels adds 10 *
    // 16 / 8 = 20.
    motion_x_ += (new_x - x_) * mickeys_x_ / 8;
    motion_y_ += (new_y - y_) * mickeys_y_ / 8;
    x_ = new_x;
    y_ = new_y;
}

void MouseService::set_button(MouseButton button, bool down) {
    int b = static_cast<int>(button);
    // Repeating the current state is ignored, so the counts hold real transitions and the last
    // position stays that of the first report.
    if (down_[b] == down) {
        return;
    }
    down_[b] = down;
    if (down) {
        ++presses_[b];
        last_press_x_[b] = x_;
        last_press_y_[b] = y_;
    } else {
        ++releases_[b];
        last_release_x_[b] = x_;
        last_release_y_[b] = y_;
    }
}

void MouseService::handle(const REGS& in, REGS& out, const SREGS* segments) {
    out = in;
    const std::uint16_t function = in.x.ax;
    if (!installed_) {
        if (function == 0) {
            out.x.ax = 0;
        }
        return;
    }
    auto button_report = [&](int b, bool presses) {
        out.x.ax = down_[b] ? kTrue : 0;
        // A reference, so that zeroing it below clears the stored count; presses and releases are
        // cleared separately.
        int& count = presses ? presses_[b] : releases_[b];
        out.x.bx = as_word(count);
        out.x.cx = as_word(presses ? last_press_x_[b] : last_release_x_[b]);
        out.x.dx = as_word(presses ? last_press_y_[b] : last_release_y_[b]);
        count = 0;
    };
    switch (function) {
        case 0x00:  // installation check and reset
            out.x.ax = kTrue;
            out.x.bx = 2;
            if (visible_) {
                ++revision_;
            }
            visible_ = false;
            // Limits set by functions 10h and 11h lie within these, so the position needs no
            // clamping here.
            x_min_ = 0, x_max_ = 639, y_min_ = 0, y_max_ = 399;
            mickeys_x_ = 8, mickeys_y_ = 16;
            break;
        case 0x01:
            if (!visible_) {
                ++revision_;
            }
            visible_ = true;
            break;
        case 0x02:
            if (visible_) {
                ++revision_;
            }
            visible_ = false;
            break;
        case 0x03:
            ++queries_;
            out.x.ax = down_[0] ? kTrue : 0;
            out.x.bx = down_[1] ? kTrue : 0;
            out.x.cx = as_word(x_);
            out.x.dx = as_word(y_);
            break;
        case 0x04:
            // Placing the pointer adds nothing to the motion totals, unlike move_to.
            x_ = std::clamp(as_signed(in.x.cx), x_min_, x_max_);
            y_ = std::clamp(as_signed(in.x.dx), y_min_, y_max_);
            ++revision_;
            break;
        case 0x05:
            button_report(0, true);
            break;
        case 0x06:
            button_report(0, false);
            break;
        case 0x07:
            button_report(1, true);
            break;
        case 0x08:
            button_report(1, false);
            break;
        case 0x09:
            pointer_hot_x_ = in.x.bx;
            pointer_hot_y_ = in.x.cx;
            break;
        case 0x0B:
            out.x.cx = as_word(motion_x_);
            out.x.dx = as_word(motion_y_);
            motion_x_ = motion_y_ = 0;
            break;
        case 0x0C:
            handler_mask_ = in.x.cx;
            handler_offset_ = in.x.dx;
            handler_segment_ = segments != nullptr ? segments->es : 0;
            break;
        case 0x0F:
            // A ratio of zero or below becomes 1, so motion can't change sign or stop entirely.
            mickeys_x_ = std::max(1, as_signed(in.x.cx));
            mickeys_y_ = std::max(1, as_signed(in.x.dx));
            break;
        case 0x10:
        case 0x11: {
            // The limits may come in either order: cx = 500 and dx = -5 give 0 to 500. Sorting
            // before clamping keeps low <= high, which std::clamp requires.
            int low = std::clamp(std::min(as_signed(in.x.cx), as_signed(in.x.dx)), 0,
                                 function == 0x10 ? 639 : 399);
            int high = std::clamp(std::max(as_signed(in.x.cx), as_signed(in.x.dx)), 0,
                                  function == 0x10 ? 639 : 399);
            if (function == 0x10) {
                x_min_ = low, x_max_ = high;
                // A pointer left outside the new range is pulled to its nearest edge.
                x_ = std::clamp(x_, low, high);
            } else {
                y_min_ = low, y_max_ = high;
                y_ = std::clamp(y_, low, high);
            }
            break;
        }
        case 0x12:  // accepted, no visible effect
        case 0x13:  // the answer's bx echoes the request
            break;
        default:
            break;
    }
}

}  // namespace pc98
