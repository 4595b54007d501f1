// A small ring of changes in front of the machine's mouse; the machine's count of answered
// position queries tells when a change was seen.
#include "shared/mouse_feed.h"

namespace zepha::hosts {

void MouseFeed::move(pc98::MouseService& mouse, int x_px, int y_px) {
    feed(mouse, Change{false, pc98::MouseButton::Left, false, x_px, y_px});
}

void MouseFeed::button(pc98::MouseService& mouse, pc98::MouseButton button, bool down, int x_px,
                       int y_px) {
    feed(mouse, Change{true, button, down, x_px, y_px});
}

void MouseFeed::on_wait(pc98::MouseService& mouse, pc98::WaitKind kind) {
    reading_keys_ = kind == pc98::WaitKind::KeyRead;
    if (reading_keys_) {
        hand_over_all(mouse);
    } else {
        hand_over_seen(mouse);
    }
}

void MouseFeed::feed(pc98::MouseService& mouse, const Change& change) {
    if (reading_keys_ || (count_ == 0 && !unseen(mouse))) {
        apply(mouse, change);
        return;
    }
    if (!change.is_button && count_ > 0) {
        // Only the last place of a movement matters, so moves in a row take one slot.
        Change& last = waiting_[(first_ + count_ - 1) % kCapacity];
        if (!last.is_button) {
            last = change;
            return;
        }
    }
    if (count_ == kCapacity) {
        hand_over_all(mouse);
        apply(mouse, change);
        return;
    }
    waiting_[(first_ + count_) % kCapacity] = change;
    ++count_;
}

void MouseFeed::apply(pc98::MouseService& mouse, const Change& change) {
    mouse.move_to(change.x_px, change.y_px);
    if (change.is_button && mouse.button_down(change.button) != change.down) {
        mouse.set_button(change.button, change.down);
        change_unseen_ = true;
        handed_at_query_ = mouse.queries();
    }
}

bool MouseFeed::unseen(const pc98::MouseService& mouse) const {
    return change_unseen_ && mouse.queries() == handed_at_query_;
}

void MouseFeed::hand_over_seen(pc98::MouseService& mouse) {
    while (count_ > 0 && !unseen(mouse)) {
        apply(mouse, waiting_[first_]);
        first_ = (first_ + 1) % kCapacity;
        --count_;
    }
}

void MouseFeed::hand_over_all(pc98::MouseService& mouse) {
    while (count_ > 0) {
        apply(mouse, waiting_[first_]);
        first_ = (first_ + 1) % kCapacity;
        --count_;
    }
    change_unseen_ = false;
}

}  // namespace zepha::hosts
