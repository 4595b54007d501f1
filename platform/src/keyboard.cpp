// The type-ahead buffer as a fixed ring: pressing a key never allocates.
#include "platform/keyboard.h"

namespace pc98 {

bool Keyboard::press(int code) {
    if (count_ == kCapacity) {
        return false;
    }
    buffer_[(head_ + count_) % kCapacity] = static_cast<std::uint8_t>(code);
    ++count_;
    return true;
}

int Keyboard::take() {
    int code = buffer_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    ++taken_;
    return code;
}

}  // namespace pc98
