// Many runs of the program's collision model, averaged collision by collision. Run k is the
// very run the program makes with --seed (S + k) mod 65536, and the averages are the same bit
// for bit whatever the number of threads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ensemble/theory.h"
#include "platform/generator.h"
#include "zepha/collision_model.h"

namespace zepha::ensemble {

class ColumnSpread;

// The seed of run k of an ensemble started from `seed`.
inline std::uint16_t run_seed(std::uint16_t seed, long k) {
    return static_cast<std::uint16_t>((seed + static_cast<unsigned long>(k)) % 65536u);
}

// The machine's generator (the C standard's example, as the program's rand has it) with the
// program's scaling into [0, 1): one of these per run, so runs can go side by side.
class ProgramGenerator {
public:
    explicit ProgramGenerator(std::uint16_t seed = 0) : generator_(seed) {}
    static ProgramGenerator for_run(std::uint16_t seed, long k) {
        return ProgramGenerator(run_seed(seed, k));
    }
    double operator()() { return generator_.next() / kRandDivisor; }

private:
    pc98::Generator generator_;
};

// The same values k / 32767.1, k = 0 to 32767, equally likely, but drawn independently of one
// another and from run to run (SplitMix64 on a stream of its own per run). The program's runs
// for consecutive seeds are not independent: its generator is linear in the seed, so across
// the seeds the draws of one collision lie on a lattice. These draws are the model's
// assumption made true, against which the theory is exact.
class IndependentGenerator {
public:
    explicit IndependentGenerator(std::uint64_t stream = 0) : state_(mix(stream)) {}
    static IndependentGenerator for_run(std::uint16_t seed, long k) {
        return IndependentGenerator((std::uint64_t{seed} << 40) ^ static_cast<std::uint64_t>(k));
    }
    double operator()() {
        state_ += kGolden;
        return static_cast<int>(mix(state_) >> 49) / kRandDivisor;
    }

private:
    static constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
    static std::uint64_t mix(std::uint64_t value) {
        value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
        value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
        return value ^ (value >> 31);
    }
    std::uint64_t state_;
};

// One run: `visit(n, m)` after each collision n = 1 to `collisions`.
template <class Visit>
void run_one(const ModelParameters& parameters, std::uint16_t seed, long collisions,
             Visit&& visit) {
    CollisionState m = start_state(parameters);
    ProgramGenerator draw(seed);
    for (long n = 1; n <= collisions; ++n) {
        collide(m, draw);
        visit(n, static_cast<const CollisionState&>(m));
    }
}

// The figures averaged over the runs, after each collision.
enum class Quantity { R2, Vx, Vy, V2, Vx2, Vy2, VxVy };
inline constexpr int kQuantities = 7;

// The value a run contributes: R^2 = x^2 + y^2, the velocity and its squares.
double quantity_of(const CollisionState& m, Quantity quantity);
// The same quantity's exact expectation.
double expectation_of(const Expectation& expectation, Quantity quantity);

struct Estimate {
    double mean = 0;
    double standard_error = 0;  // of the mean: sample standard deviation / sqrt(runs)
};

enum class DrawSource {
    ProgramSeeds,  // run k is the program's run with seed (seed + k) mod 65536
    Independent,   // independent draws of the same values (IndependentGenerator)
};

struct EnsembleSpec {
    ModelParameters parameters;
    long collisions = 0;
    long runs = 0;  // at least 2, for a standard error
    std::uint16_t seed = 0;
    DrawSource draws = DrawSource::ProgramSeeds;
};

struct EnsembleResult {
    long collisions = 0;
    long runs = 0;
    // Row n - 1 holds the estimates after collision n.
    std::vector<std::array<Estimate, kQuantities>> rows;
    const Estimate& at(long n, Quantity quantity) const {
        return rows[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(quantity)];
    }
};

// Runs go in blocks of this many, side by side; the block sums are added in block order.
inline constexpr long kRunsPerBlock = 16;

// Threads take the blocks a share at a time: consecutive blocks, as many as hold about
// kCollisionsPerShare collisions (1-2 ms of work), so that taking one (an atomic count, and the
// lock under which finished sums join the totals in block order) costs little beside its runs;
// but at least kSharesPerThread shares a thread, so that the threads finish together. A share's
// sums thus take at most about 2 * kCollisionsPerShare / kRunsPerBlock collisions' sums, or
// one block's. One thread takes one block at a time.
inline constexpr long kCollisionsPerShare = 1L << 14;
inline constexpr long kSharesPerThread = 8;
long blocks_per_share(long collisions, long runs, long threads);

// Bytes of one block's sums (for every collision), and the number of buffers of one share's
// sums a number of threads works with: twice as many, so that a thread that finishes ahead of
// an earlier share goes on instead of waiting.
std::size_t bytes_per_buffer(long collisions);
long buffers_for(long threads);

// Runs the ensemble on `threads` threads (at least 1). `reference` must cover `collisions`:
// each value is summed as its distance from the expectation, so that the sums keep their
// digits however far the mean is from 0. `progress(runs_done)` is called now and then from the
// calling thread, and once at the end. With `spread`, every run's R is counted into it too
// (spread.h) at the collisions it names: each thread counts its own runs into a copy of its
// own, made here, and the copies' counts are added to `spread` at the end, which gives the same
// counts whatever the number of threads.
EnsembleResult run_ensemble(const EnsembleSpec& spec, const Theory& reference, unsigned threads,
                            const std::function<void(long runs_done)>& progress = {},
                            ColumnSpread* spread = nullptr);

namespace detail {
class EnsembleSteps;
}

// The same ensemble on the calling thread, one block of runs at a time, for a host that must
// have its turn between blocks (the web page's worker, which has no threads). Once finished,
// result() is run_ensemble's bit for bit; before, it averages the runs done so far.
class SteppedEnsemble {
public:
    // Allocates all it needs here (std::bad_alloc when memory is short). With `spread`, which
    // must outlive it, the runs of every block it runs (run_block and run_blocks) are counted
    // into it (spread.h).
    SteppedEnsemble(const EnsembleSpec& spec, const Theory& reference,
                    ColumnSpread* spread = nullptr);
    ~SteppedEnsemble();
    SteppedEnsemble(const SteppedEnsemble&) = delete;
    SteppedEnsemble& operator=(const SteppedEnsemble&) = delete;

    const EnsembleSpec& spec() const { return spec_; }
    long runs_done() const;
    bool finished() const;
    // Runs the next kRunsPerBlock runs (fewer for the last block) and joins their sums; false
    // when none was left.
    bool run_block();

    // The same blocks split between hosts: any SteppedEnsemble of the same spec and reference
    // runs blocks into sums, and one of them joins each block's sums in block order, which gives
    // the totals of run_block() bit for bit.
    long blocks() const;
    // How many blocks' sums were joined so far: the next block to join.
    long blocks_joined() const;
    // Doubles in one block's sums.
    std::size_t sums_per_block() const;
    // Runs blocks [first, last) and writes their sums, sums_per_block() doubles a block in block
    // order, to `sums`; joins nothing. No allocation. A range not within [0, blocks()) runs
    // nothing.
    void run_blocks(long first, long last, double* sums) const;
    // Joins the sums of `block` (as run_blocks wrote them) to the totals when it is the next
    // block to join (blocks_joined()); otherwise joins nothing and returns false.
    bool join_block(long block, const double* sums);
    // The estimates over the runs done so far; no rows before the first block.
    EnsembleResult result() const;

private:
    EnsembleSpec spec_;
    std::unique_ptr<detail::EnsembleSteps> steps_;
};

}  // namespace zepha::ensemble
