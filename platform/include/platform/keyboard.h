// The keyboard's type-ahead buffer: key codes in the order they were pressed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc98 {

// Key codes the machine delivers for keys that are not printable characters.
namespace keys {
inline constexpr int kReturn = 0x1C;  // Enter and keypad Enter
inline constexpr int kEscape = 0x1B;
inline constexpr int kBackspace = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kUp = 0x0B;
inline constexpr int kDown = 0x0A;
inline constexpr int kLeft = 0x08;
inline constexpr int kRight = 0x0C;
inline constexpr int kSpace = 0x20;
}  // namespace keys

class Keyboard {
public:
    static constexpr std::size_t kCapacity = 256;

    // Returns false (the key is dropped) when the buffer is full.
    bool press(int code);
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    int take();  // precondition: !empty()
    void clear() { count_ = 0; }
    // Keys taken by the program so far.
    std::uint64_t taken() const { return taken_; }

private:
    std::array<std::uint8_t, kCapacity> buffer_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::uint64_t taken_ = 0;
};

}  // namespace pc98
