// The fingerprint draws through the machine's own rand, exactly as the program's run does.
#include "zepha/fingerprint.h"

#include <cstring>

#include "platform/host.h"
#include "platform/libc.h"
#include "platform/machine.h"

namespace zepha {

namespace {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

// Shifting the bits out low byte first keeps the result independent of memory byte order; 0.0 and
// -0.0 fold differently.
void fold(std::uint64_t& hash, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int byte = 0; byte < 8; ++byte) {
        // XOR before multiply is the FNV-1a order; swapping the two gives different fingerprints.
        hash ^= bits & 0xFFu;
        hash *= kFnvPrime;
        bits >>= 8;
    }
}

}  // namespace

std::uint64_t run_fingerprint(const ModelParameters& entered, unsigned seed, long collisions) {
    pc98::NullHost host;
    pc98::Machine machine(host);
    machine.make_current();
    // Seeded after the new machine becomes current and before the first collide, which draws
    // through randf.
    pc98::srand(seed);
    CollisionState m = start_state(entered);
    std::uint64_t hash = kFnvOffset;
    // A zero or negative count skips the loop and returns kFnvOffset.
    for (long i = 1; i <= collisions; ++i) {
        collide(m);
        fold(hash, m.x);
        fold(hash, m.y);
        fold(hash, m.vx);
        fold(hash, m.vy);
    }
    return hash;
}

}  // namespace zepha
