// Tone bursts in a stream of 16-bit samples, as a listener tells them apart: runs of sound
// parted by silence. Shared by the bell's unit test and the window test that records the bell.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zepha::test {

struct ToneBurst {
    std::size_t first = 0;  // the first sounding sample
    std::size_t last = 0;   // the last sounding sample
    int sign_changes = 0;   // between sounding samples, two for every period of the tone
    int peak = 0;           // the largest magnitude

    std::size_t length() const { return last - first + 1; }
};

// A burst ends at a run of at least `least_silence` silent samples; shorter runs of silence
// belong to the burst around them.
inline std::vector<ToneBurst> tone_bursts(std::span<const std::int16_t> samples,
                                          std::size_t least_silence) {
    std::vector<ToneBurst> bursts;
    bool open = false;
    int previous = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const int sample = samples[i];
        if (sample == 0) {
            continue;
        }
        if (!open || i - bursts.back().last > least_silence) {
            bursts.push_back({i, i, 0, 0});
            open = true;
            previous = 0;
        }
        ToneBurst& burst = bursts.back();
        burst.last = i;
        if (previous != 0 && (previous < 0) != (sample < 0)) {
            ++burst.sign_changes;
        }
        previous = sample;
        burst.peak = std::max(burst.peak, sample < 0 ? -sample : sample);
    }
    return bursts;
}

}  // namespace zepha::test
