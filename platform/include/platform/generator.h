// The machine's random generator, the C standard's example as its rand and srand have it: a
// 32-bit state and 15-bit outputs, the same sequence for a seed on every platform. The
// program's rand, the ensemble's runs, the benchmarks and the fuzzers all draw from this type.
#pragma once

#include <cstdint>

namespace pc98 {

class Generator {
public:
    constexpr explicit Generator(std::uint32_t seed = 1) : state_(seed) {}

    constexpr void seed(std::uint32_t seed) { state_ = seed; }

    // The next number, 0 to 32767.
    constexpr int next() {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ / 65536u) % 32768u);
    }

private:
    std::uint32_t state_;
};

}  // namespace pc98
