// The ensemble runs in fixed blocks of runs, handed to the threads in order a share of blocks at
// a time; each block sums its runs in run order, and the block sums join the totals strictly in
// block order. How many blocks make a share changes only who runs them. The order of
// every addition is thus fixed by the ensemble alone, never by the threads. One thread needs no
// other: it runs the blocks in order on the calling thread, which is also how the web page's
// worker takes them, a few at a time, with no threads at all. The page's workers on several
// cores run shares of blocks apart (run_blocks) and one of them joins their sums in block order
// (join_block), with the same add_block.
#include "ensemble/ensemble.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "ensemble/spread.h"

namespace zepha::ensemble {

// What SteppedEnsemble asks of the reducer, whatever its generator.
class detail::EnsembleSteps {
public:
    virtual ~EnsembleSteps() = default;
    virtual bool run_next_block() = 0;
    virtual long runs_done() const = 0;
    virtual bool finished() const = 0;
    virtual EnsembleResult result() const = 0;
    virtual long blocks() const = 0;
    virtual long blocks_joined() const = 0;
    virtual std::size_t sums_per_block() const = 0;
    virtual void run_blocks(long first, long last, double* sums) const = 0;
    virtual bool join_block(long block, const double* sums) = 0;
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
    // `buffers` buffers of `blocks_per_share` blocks' sums each.
    // With `spread`, run_next_block and run_blocks count their runs' R into it.
    Reducer(const EnsembleSpec& spec, const Theory& reference, long buffers, long blocks_per_share,
            ColumnSpread* spread = nullptr)
        : spec_(spec),
          spread_(spread),
          blocks_((spec.runs + kRunsPerBlock - 1) / kRunsPerBlock),
          blocks_per_share_(blocks_per_share),
          shares_((blocks_ + blocks_per_share - 1) / blocks_per_share),
          sums_per_block_(static_cast<std::size_t>(spec.collisions) * kSumsPerCollision),
          totals_(sums_per_block_, 0.0),
          buffers_(static_cast<std::size_t>(buffers)),
          finished_(static_cast<std::size_t>(buffers), nullptr) {
        for (std::vector<double>& buffer : buffers_) {
            buffer.resize(sums_per_block_ * static_cast<std::size_t>(blocks_per_share));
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
    // threads keep. False when every block was added already. Not to be mixed with work() on
    // other threads.
    bool run_next_block() override {
        if (reduced_blocks_ == blocks_) {
            return false;
        }
        double* sums = buffers_.front().data();
        run_block(reduced_blocks_, sums, spread_);
        add_block(reduced_blocks_, sums);
        return true;
    }

    long blocks() const override { return blocks_; }
    long blocks_joined() const override { return reduced_blocks_; }
    std::size_t sums_per_block() const override { return sums_per_block_; }

    void run_blocks(long first, long last, double* sums) const override {
        if (first < 0 || last > blocks_) {
            return;
        }
        for (long block = first; block < last; ++block) {
            run_block(block, sums + static_cast<std::size_t>(block - first) * sums_per_block_,
                      spread_);
        }
    }

    bool join_block(long block, const double* sums) override {
        if (block != reduced_blocks_ || block >= blocks_) {
            return false;
        }
        add_block(block, sums);
        return true;
    }

    // Waits until every block was added or `timeout` passed; true when all were.
    bool wait_done(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return done_.wait_for(lock, timeout, [&] { return reduced_blocks_ == blocks_; });
    }

    // One thread's work: take a free buffer, then the next share of blocks, until none is left.
    // A share finished ahead of its turn leaves its sums waiting and the thread goes on with a
    // fresh buffer, so one slow thread holds up the others only once every buffer waits. The
    // lock is taken twice a share, and a share holds enough collisions that this costs little.
    // The thread's runs are counted into `spread`, its own, when there is one.
    void work(ColumnSpread* spread) {
        for (;;) {
            std::vector<double>* sums = nullptr;
            {
                std::unique_lock lock(mutex_);
                buffer_freed_.wait(lock, [&] { return !free_.empty(); });
                sums = free_.back();
                free_.pop_back();
            }
            // Taken only while holding a buffer: every share handed out can always finish.
            const long share = next_share_.fetch_add(1);
            if (share >= shares_) {
                std::lock_guard lock(mutex_);
                free_.push_back(sums);
                buffer_freed_.notify_one();
                return;
            }
            const long first = share * blocks_per_share_;
            const long last = std::min(blocks_, first + blocks_per_share_);
            for (long block = first; block < last; ++block) {
                run_block(block,
                          sums->data() + static_cast<std::size_t>(block - first) * sums_per_block_,
                          spread);
            }

            std::lock_guard lock(mutex_);
            // At most buffers_.size() shares are out at a time, all from the next one to add on.
            finished_[static_cast<std::size_t>(share) % finished_.size()] = sums;
            long freed = 0;
            for (;;) {
                const long next_share = reduced_blocks_ / blocks_per_share_;
                std::vector<double>*& next =
                    finished_[static_cast<std::size_t>(next_share) % finished_.size()];
                if (reduced_blocks_ == blocks_ || next == nullptr) {
                    break;
                }
                const long next_last = std::min(blocks_, reduced_blocks_ + blocks_per_share_);
                for (std::size_t offset = 0; reduced_blocks_ < next_last;
                     offset += sums_per_block_) {
                    add_block(reduced_blocks_, next->data() + offset);
                }
                free_.push_back(next);
                next = nullptr;
                ++freed;
            }
            if (freed == 1) {
                buffer_freed_.notify_one();
            } else if (freed > 1) {
                buffer_freed_.notify_all();
            }
            if (reduced_blocks_ == blocks_) {
                done_.notify_all();
            }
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
    long runs_in(long block) const {
        return std::min(kRunsPerBlock, spec_.runs - block * kRunsPerBlock);
    }

    // Block `block`'s sums join the totals: always the next block, so every total is the sum of
    // the block sums in block order.
    void add_block(long block, const double* sums) {
        for (std::size_t index = 0; index < sums_per_block_; ++index) {
            totals_[index] += sums[index];
        }
        runs_done_.fetch_add(runs_in(block));
        ++reduced_blocks_;
    }

    // The block's runs step side by side, one collision of each in run order, so that their
    // states stay in cache and each collision's sums are made in one pass. With `spread`, each
    // run's R is counted into it after the collisions it names.
    void run_block(long block, double* sums, ColumnSpread* spread) const {
        const long first = block * kRunsPerBlock;
        const long count = runs_in(block);
        CollisionState states[kRunsPerBlock];
        Generator generators[kRunsPerBlock];
        for (long run = 0; run < count; ++run) {
            states[run] = start_state(spec_.parameters);
            generators[run] = Generator::for_run(spec_.seed, first + run);
        }
        const long* counted = spread != nullptr ? spread->collisions().data() : nullptr;
        const std::size_t chosen = spread != nullptr ? spread->collisions().size() : 0;
        std::size_t next = 0;
        for (long n = 1; n <= spec_.collisions; ++n) {
            const bool counting = next < chosen && counted[next] == n;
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
                if (counting) {
                    spread->count(next, std::sqrt(quantity_of(m, Quantity::R2)));
                }
            }
            next += counting ? 1 : 0;
        }
    }

    const EnsembleSpec& spec_;
    ColumnSpread* const spread_;
    const long blocks_;
    const long blocks_per_share_;
    const long shares_;
    const std::size_t sums_per_block_;
    std::vector<double> references_;
    std::vector<double> totals_;
    std::vector<std::vector<double>> buffers_;
    std::atomic<long> next_share_{0};
    std::atomic<long> runs_done_{0};
    std::mutex mutex_;
    std::condition_variable buffer_freed_;
    std::condition_variable done_;
    // Guarded by mutex_ when threads work: the buffers not in use, the finished shares waiting
    // for their turn (share s at s modulo their number), and how many blocks were added to the
    // totals.
    std::vector<std::vector<double>*> free_;
    std::vector<std::vector<double>*> finished_;
    long reduced_blocks_ = 0;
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

long blocks_per_share(long collisions, long runs, long threads) {
    if (threads <= 1 || collisions <= 0 || runs <= 0) {
        return 1;
    }
    const long blocks = (runs + kRunsPerBlock - 1) / kRunsPerBlock;
    const long for_cost =
        (kCollisionsPerShare + kRunsPerBlock * collisions - 1) / (kRunsPerBlock * collisions);
    const long for_balance = blocks / (kSharesPerThread * threads);
    return std::max(1L, std::min(for_cost, for_balance));
}

namespace {

template <class Generator>
EnsembleResult run_with(const EnsembleSpec& spec, const Theory& reference, unsigned threads,
                        const std::function<void(long runs_done)>& progress, ColumnSpread* spread) {
#ifdef __EMSCRIPTEN__
    // The page's build has no threads: everything runs on the calling one, with the same sums.
    (void)threads;
    const long workers = 1;
#else
    const long blocks = (spec.runs + kRunsPerBlock - 1) / kRunsPerBlock;
    const long workers = std::max(1L, std::min<long>(threads, blocks));
#endif
    Reducer<Generator> reducer(spec, reference, buffers_for(workers),
                               blocks_per_share(spec.collisions, spec.runs, workers),
                               workers == 1 ? spread : nullptr);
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
    // Each thread's own counts, made here so that a lack of memory shows on this thread.
    std::vector<ColumnSpread> spreads;
    if (spread != nullptr) {
        spreads.assign(static_cast<std::size_t>(workers), *spread);
        for (ColumnSpread& own : spreads) {
            own.clear();
        }
    }
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(workers));
    for (long worker = 0; worker < workers; ++worker) {
        ColumnSpread* own =
            spread != nullptr ? &spreads[static_cast<std::size_t>(worker)] : nullptr;
        pool.emplace_back([&reducer, own] { reducer.work(own); });
    }
    if (progress) {
        while (!reducer.wait_done(std::chrono::milliseconds(250))) {
            progress(reducer.runs_done());
        }
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
    for (const ColumnSpread& own : spreads) {
        spread->add(own);
    }
    if (progress) {
        progress(reducer.runs_done());
    }
#endif
    return reducer.result();
}

template <class Generator>
std::unique_ptr<detail::EnsembleSteps> steps_for(const EnsembleSpec& spec, const Theory& reference,
                                                 ColumnSpread* spread) {
    return std::make_unique<Reducer<Generator>>(spec, reference, buffers_for(1), 1, spread);
}

}  // namespace

SteppedEnsemble::SteppedEnsemble(const EnsembleSpec& spec, const Theory& reference,
                                 ColumnSpread* spread)
    : spec_(spec),
      steps_(spec.draws == DrawSource::Independent
                 ? steps_for<IndependentGenerator>(spec_, reference, spread)
                 : steps_for<ProgramGenerator>(spec_, reference, spread)) {}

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

long SteppedEnsemble::blocks() const {
    return steps_->blocks();
}

long SteppedEnsemble::blocks_joined() const {
    return steps_->blocks_joined();
}

std::size_t SteppedEnsemble::sums_per_block() const {
    return steps_->sums_per_block();
}

void SteppedEnsemble::run_blocks(long first, long last, double* sums) const {
    steps_->run_blocks(first, last, sums);
}

bool SteppedEnsemble::join_block(long block, const double* sums) {
    return steps_->join_block(block, sums);
}

EnsembleResult run_ensemble(const EnsembleSpec& spec, const Theory& reference, unsigned threads,
                            const std::function<void(long runs_done)>& progress,
                            ColumnSpread* spread) {
    switch (spec.draws) {
        case DrawSource::ProgramSeeds:
            return run_with<ProgramGenerator>(spec, reference, threads, progress, spread);
        case DrawSource::Independent:
            return run_with<IndependentGenerator>(spec, reference, threads, progress, spread);
    }
    return {};
}

}  // namespace zepha::ensemble
