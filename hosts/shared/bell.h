// The bell as every host sounds it: each BEL is a tone of its own, a bell that comes while
// another sounds waits its turn after a short silence, and a flood of bells is cut to a few so
// that the sound never falls behind the program.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

namespace zepha::hosts {

inline constexpr int kBellFrequencyHz = 2000;
inline constexpr int kBellLengthMs = 80;
// Each end of the tone fades over this long, so that it starts and stops without a click.
inline constexpr int kBellFadeMs = 4;
// The silence after a tone before the next bell may start: without it two bells in a row
// would be heard as one long tone.
inline constexpr int kBellGapMs = 40;
// The most bells sounding or waiting at once, the one sounding included; more are dropped, so
// a bell never waits longer than the ones before it take to sound.
inline constexpr int kMostBellsWaiting = 4;

// When each bell starts, on a clock of whole ticks: a sound device's samples, or the page's
// audio clock in a unit its host chooses. Each tone is followed by its silence; a bell that
// finds the previous tone or its silence still running starts when that silence ends.
class BellSchedule {
public:
    explicit BellSchedule(std::int64_t ticks_per_second);

    // A bell rung at `now`: the tick its tone starts at, or nothing when it is dropped because
    // kMostBellsWaiting bells are already sounding or waiting. `now` never goes back.
    std::optional<std::int64_t> ring(std::int64_t now);

    std::int64_t tone_ticks() const { return tone_ticks_; }
    std::int64_t gap_ticks() const { return gap_ticks_; }

private:
    std::int64_t tone_ticks_;
    std::int64_t gap_ticks_;
    // The first tick at which a new tone may start: the end of the last tone's silence.
    std::int64_t free_at_ = std::numeric_limits<std::int64_t>::min();
};

// The bell as mono 16-bit samples for a sound device that asks for them: a square wave of
// kBellFrequencyHz at `level`. The program's thread rings, the device's thread fills; the host
// keeps the two apart (a sound device's lock). Neither allocates.
class BellSound {
public:
    BellSound(int rate_hz, std::int16_t level);

    // A bell at the next sample to be filled.
    void ring();

    // The next samples: the tones due in them, silence elsewhere.
    void fill(std::span<std::int16_t> samples);

private:
    std::int16_t tone_sample(std::int64_t index) const;

    int rate_hz_;
    std::int16_t level_;
    BellSchedule schedule_;
    std::int64_t position_ = 0;  // the next sample to be filled
    // The start of every tone not yet fully filled, oldest first, as a ring of slots.
    std::array<std::int64_t, kMostBellsWaiting> starts_{};
    int first_ = 0;
    int count_ = 0;
};

}  // namespace zepha::hosts
