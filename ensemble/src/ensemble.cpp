// The ensemble runs in fixed blocks of runs handed to the threads in order; each block sums its
// runs in run order, and the block sums join the totals strictly in block order. The order of
// every addition is thus fixed by the ensemble alone, never by the threads. One thread needs no
// other: it runs the blocks in order on the calling thread, which is also how the web page's
// worker takes them, a few at a time, with no threads at all.
#include "ensemble/ensemble.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

namespace zepha::ensemble {

// What SteppedEnsemble asks of the reducer, whatever its generator.
class detail::EnsembleSteps {
public:
    virtual ~EnsembleSteps() = default;
    virtual bool run_next_block() = 0;
    virtual long runs_done() const = 0;
    virtual bool finished() const = 0;
    virtual EnsembleResult result() const = 0;
};

namespace {

// Per collision and quantity: the sum of the distances from the reference, and of their squares.
constexpr std::size_t kSumsPerCollision = 2 * kQuantities;

constexpr Quantity kAllQuantities[kQuantities] = {
    Quantity::R2,  Quantity::Vx,  Quantity::Vy,   Quantity::V2,
    Quantity::Vx2, Quantity::Vy2, Quantity::VxVy,
};

template <class Generator>
class Reducer final : public detail::EnsembleSteps {
public:
    // Everything is allocated here, in the calling thread, so that a lack of memory shows there.
    Reducer(const EnsembleSpec& spec, const Theory& reference, long buffers)
        : spec_(spec),
          blocks_((spec.runs + kRunsPerBlock - 1) / kRunsPerBlock),
          totals_(static_cast<std::size_t>(spec.collisions) * kSumsPerCollision, 0.0),
          buffers_(static_cast<std::size_t>(buffers)),
          finished_(static_cast<std::size_t>(buffers), nullptr) {
        for (std::vector<double>& buffer : buffers_) {
            buffer.resize(totals_.size());
            free_.push_back(&buffer);
        }
        references_.resize(static_cast<std::size_t>(spec.collisions) * kQuantities);
        for (long n = 1; n <= spec.collisions; ++n) {
            for (int q = 0; q < kQuantities; ++q) {
                references_[static_cast<std::size_t>(n - 1) * kQuantities + q] =
                    expectation_of(reference.at(n), kAllQuantities[q]);
            }
        }
    }

    long runs_done() const override { return runs_done_.load(); }
    bool finished() const override { return runs_done() == spec_.runs; }

    // The next block on the calling thread, its sums added at once, in the very order the
    // threads keep: the one buffer is the one a single thread works with. False when every
    // block was added already. Not to be mixed with work() on other threads.
    bool run_next_block() override {
        if (reduced_ == blocks_) {
            return false;
        }
        const long first = reduced_ * kRunsPerBlock;
        const long count = std::min(kRunsPerBlock, spec_.runs - first);
        std::vector<double>& sums = buffers_.front();
        run_block(first, count, sums);
        for (std::size_t index = 0; index < totals_.size(); ++index) {
            totals_[index] += sums[index];
        }
        runs_done_ += count;
        ++reduced_;
        next_block_ = reduced_;
        return true;
    }

    // Waits until every block was added or `timeout` passed; true when all were.
    bool wait_done(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return reduced_ == blocks_; });
    }

    // One thread's work: take a free buffer, then the next block, until no block is left. A
    // block finished ahead of its turn leaves its sums waiting and the thread goes on with a
    // fresh buffer, so one slow thread holds up the others only once every buffer waits.
    void work() {
        for (;;) {
            std::vector<double>* sums = nullptr;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !free_.empty(); });
                sums = free_.back();
                free_.pop_back();
            }
            // Taken only while holding a buffer: every block handed out can always finish.
            const long block = next_block_.fetch_add(1);
            if (block >= blocks_) {
                std::lock_guard lock(mutex_);
                free_.push_back(sums);
                return;
            }
            const long first = block * kRunsPerBlock;
            const long count = std::min(kRunsPerBlock, spec_.runs - first);
            run_block(first, count, *sums);

            std::lock_guard lock(mutex_);
            // At most buffers_.size() blocks are out at a time, all from reduced_ on.
            finished_[static_cast<std::size_t>(block) % finished_.size()] = sums;
            for (;;) {
                std::vector<double>*& next =
                    finished_[static_cast<std::size_t>(reduced_) % finished_.size()];
                if (next == nullptr || reduced_ == blocks_) {
                    break;
                }
                for (std::size_t index = 0; index < totals_.size(); ++index) {
                    totals_[index] += (*next)[index];
                }
                free_.push_back(next);
                next = nullptr;
                runs_done_ += std::min(kRunsPerBlock, spec_.runs - reduced_ * kRunsPerBlock);
                ++reduced_;
            }
            changed_.notify_all();
        }
    }

    // The estimates over the runs added so far (every run once all are done). A block holds at
    // least two runs, so after the first there is a standard error.
    EnsembleResult result() const override {
        EnsembleResult result;
        result.collisions = spec_.collisions;
        result.runs = runs_done();
        if (result.runs < 2) {
            return result;
        }
        result.rows.resize(static_cast<std::size_t>(spec_.collisions));
        const double runs = static_cast<double>(result.runs);
        for (std::size_t row = 0; row < result.rows.size(); ++row) {
            for (std::size_t q = 0; q < kQuantities; ++q) {
                const double sum = totals_[row * kSumsPerCollision + 2 * q];
                const double squares = totals_[row * kSumsPerCollision + 2 * q + 1];
                const double variance = std::max(0.0, (squares - sum * sum / runs) / (runs - 1));
                Estimate& estimate = result.rows[row][q];
                estimate.mean = references_[row * kQuantities + q] + sum / runs;
                estimate.standard_error = std::sqrt(variance / runs);
            }
        }
        return result;
    }

private:
    // The block's runs step side by side, one collision of each in run order, so that their
    // states stay in cache and each collision's sums are made in one pass.
    void run_block(long first, long count, std::vector<double>& sums) const {
        CollisionState states[kRunsPerBlock];
        Generator generators[kRunsPerBlock];
        for (long run = 0; run < count; ++run) {
            states[run] = start_state(spec_.parameters);
            generators[run] = Generator::for_run(spec_.seed, first + run);
        }
        for (long n = 1; n <= spec_.collisions; ++n) {
            double* row = &sums[static_cast<std::size_t>(n - 1) * kSumsPerCollision];
            const double* reference = &references_[static_cast<std::size_t>(n - 1) * kQuantities];
            for (std::size_t index = 0; index < kSumsPerCollision; ++index) {
                row[index] = 0;
            }
            for (long run = 0; run < count; ++run) {
                CollisionState& m = states[run];
                collide(m, generators[run]);
                for (std::size_t q = 0; q < kQuantities; ++q) {
                    const double distance = quantity_of(m, kAllQuantities[q]) - reference[q];
                    row[2 * q] += distance;
                    row[2 * q + 1] += distance * distance;
                }
            }
        }
    }

    const EnsembleSpec& spec_;
    const long blocks_;
    std::vector<double> references_;
    std::vector<double> totals_;
    std::vector<std::vector<double>> buffers_;
    std::atomic<long> next_block_{0};
    std::atomic<long> runs_done_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_: the buffers not in use, the finished blocks waiting for their turn
    // (block b at b modulo their number), and how many blocks were added to the totals.
    std::vector<std::vector<double>*> free_;
    std::vector<std::vector<double>*> finished_;
    long reduced_ = 0;
};

}  // namespace

double quantity_of(const CollisionState& m, Quantity quantity) {
    switch (quantity) {
        case Quantity::R2:
            return m.x * m.x + m.y * m.y;
        case Quantity::Vx:
            return m.vx;
        case Quantity::Vy:
            return m.vy;
        case Quantity::V2:
            return m.vx * m.vx + m.vy * m.vy;
        case Quantity::Vx2:
            return m.vx * m.vx;
        case Quantity::Vy2:
            return m.vy * m.vy;
        case Quantity::VxVy:
            return m.vx * m.vy;
    }
    return 0;
}

double expectation_of(const Expectation& expectation, Quantity quantity) {
    switch (quantity) {
        case Quantity::R2:
            return expectation.r2;
        case Quantity::Vx:
            return expectation.vx;
        case Quantity::Vy:
            return expectation.vy;
        case Quantity::V2:
            return expectation.v2;
        case Quantity::Vx2:
            return expectation.vx2;
        case Quantity::Vy2:
            return expectation.vy2;
        case Quantity::VxVy:
            return expectation.vxvy;
    }
    return 0;
}

std::size_t bytes_per_buffer(long collisions) {
    return static_cast<std::size_t>(collisions) * kSumsPerCollision * sizeof(double);
}

long buffers_for(long threads) {
    return threads == 1 ? 1 : 2 * threads;
}

namespace {

template <class Generator>
EnsembleResult run_with(const EnsembleSpec& spec, const Theory& reference, unsigned threads,
                        const std::function<void(long runs_done)>& progress) {
#ifdef __EMSCRIPTEN__
    // The page's build has no threads: everything runs on the calling one, with the same sums.
    (void)threads;
    const long workers = 1;
#else
    const long blocks = (spec.runs + kRunsPerBlock - 1) / kRunsPerBlock;
    const long workers = std::max(1L, std::min<long>(threads, blocks));
#endif
    Reducer<Generator> reducer(spec, reference, buffers_for(workers));
    if (workers == 1) {
        // Progress as often as the threads' waiting would give it.
        auto reported = std::chrono::steady_clock::now();
        while (reducer.run_next_block()) {
            const auto now = std::chrono::steady_clock::now();
            if (progress && now - reported >= std::chrono::milliseconds(250)) {
                progress(reducer.runs_done());
                reported = now;
            }
        }
        if (progress) {
            progress(reducer.runs_done());
        }
        return reducer.result();
    }
#ifndef __EMSCRIPTEN__
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(workers));
    for (long worker = 0; worker < workers; ++worker) {
        pool.emplace_back([&reducer] { reducer.work(); });
    }
    if (progress) {
        while (!reducer.wait_done(std::chrono::milliseconds(250))) {
            progress(reducer.runs_done());
        }
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
    if (progress) {
        progress(reducer.runs_done());
    }
#endif
    return reducer.result();
}

template <class Generator>
std::unique_ptr<detail::EnsembleSteps> steps_for(const EnsembleSpec& spec,
                                                 const Theory& reference) {
    return std::make_unique<Reducer<Generator>>(spec, reference, buffers_for(1));
}

}  // namespace

SteppedEnsemble::SteppedEnsemble(const EnsembleSpec& spec, const Theory& reference)
    : spec_(spec),
      steps_(spec.draws == DrawSource::Independent
                 ? steps_for<IndependentGenerator>(spec_, reference)
                 : steps_for<ProgramGenerator>(spec_, reference)) {}

SteppedEnsemble::~SteppedEnsemble() = default;

long SteppedEnsemble::runs_done() const {
    return steps_->runs_done();
}

bool SteppedEnsemble::finished() const {
    return steps_->finished();
}

bool SteppedEnsemble::run_block() {
    return steps_->run_next_block();
}

EnsembleResult SteppedEnsemble::result() const {
    return steps_->result();
}

EnsembleResult run_ensemble(const EnsembleSpec& spec, const Theory& reference, unsigned threads,
                            const std::function<void(long runs_done)>& progress) {
    switch (spec.draws) {
        case DrawSource::ProgramSeeds:
            return run_with<ProgramGenerator>(spec, reference, threads, progress);
        case DrawSource::Independent:
            return run_with<IndependentGenerator>(spec, reference, threads, progress);
    }
    return {};
}

}  // namespace zepha::ensemble
