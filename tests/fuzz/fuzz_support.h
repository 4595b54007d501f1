// What every fuzz target shares: a reader that turns the fuzzer's bytes into values without ever
// running past them, and an invariant check that stops the run with a message libFuzzer keeps
// beside the input that broke it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace zepha::fuzz {

// Bytes are taken from the front; a value asked for after the end reads as zero, so every input
// means something and a shorter input is a prefix of a longer one's meaning.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return position_ >= size_; }
    std::size_t left() const { return empty() ? 0 : size_ - position_; }

    std::uint8_t byte() { return empty() ? 0 : data_[position_++]; }

    // Little endian, so a corpus file can be written with Python's struct "<i".
    std::int32_t int32() {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            value |= static_cast<std::uint32_t>(byte()) << shift;
        }
        return static_cast<std::int32_t>(value);
    }

    // Everything not yet read.
    std::string_view rest() {
        std::string_view text(reinterpret_cast<const char*>(data_) + position_, left());
        position_ = size_;
        return text;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// A command line as the system hands it over: arguments ended by NUL bytes, as argv's strings
// are, the last one by the end of the input. None can hold a NUL.
inline std::vector<std::string_view> arguments_of(std::string_view text) {
    std::vector<std::string_view> arguments;
    while (!text.empty()) {
        const std::size_t end = text.find('\0');
        arguments.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return arguments;
}

// Whether `text` holds a control byte (C0 or DEL), which no refusal and no output file may.
inline bool has_control_byte(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

// Aborts (libFuzzer then saves the input as a crash) when an invariant does not hold.
#define ZEPHA_FUZZ_CHECK(condition, ...)                                                \
    do {                                                                                \
        if (!(condition)) {                                                             \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n  ", __FILE__, __LINE__, \
                         #condition);                                                   \
            std::fprintf(stderr, __VA_ARGS__);                                          \
            std::fprintf(stderr, "\n");                                                 \
            std::abort();                                                               \
        }                                                                               \
    } while (false)

}  // namespace zepha::fuzz
