// Runs the whole program in this process on a machine of its own, typing prepared answers
// whenever the program waits for the keyboard, so a benchmark sees exactly the work of a
// session: no script player, no files, no window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/machine.h"

namespace zepha::bench {

// The status a run ends with when the program waits after the last answer was typed.
inline constexpr int kOutOfAnswers = 3;

// What a run of the collision loop cost and did, seen from the keyboard polls of the loop.
struct RunFigures {
    std::uint64_t loop_polls = 0;             // keyboard polls in the run phase, one per collision
    std::uint64_t loop_allocations = 0;       // heap calls between the first and the last of them
    std::uint64_t collisions_with_track = 0;  // collisions that drew a track segment
};

// Each answer is typed in full when the keyboard is empty and the program either blocks for a
// key or polls it with nothing drawn since its previous poll (a waiting button bar). The answer
// with index `run_answer` starts the collision loop.
class AnsweringHost final : public pc98::Host {
public:
    AnsweringHost(std::vector<std::string> answers, std::size_t run_answer);

    void attach(pc98::Machine& machine) { machine_ = &machine; }
    void on_wait(pc98::WaitKind kind, bool idle) override;
    void on_bell() override { ++bells_; }

    const RunFigures& figures() const { return figures_; }
    std::size_t answers_typed() const { return next_; }

private:
    void look_at_loop_poll();

    std::vector<std::string> answers_;
    std::size_t run_answer_;
    std::size_t next_ = 0;
    pc98::Machine* machine_ = nullptr;
    RunFigures figures_;
    std::uint64_t first_loop_allocations_ = 0;
    std::uint64_t last_graphics_revision_ = 0;
    long bells_ = 0;
};

// A machine with its host, made current; big enough (two pages) to live on the heap.
struct Session {
    Session(std::vector<std::string> answers, std::size_t run_answer, std::uint16_t seed);
    AnsweringHost host;
    std::unique_ptr<pc98::Machine> machine;
};

// Runs the program until it ends; returns its exit status.
int run_program(Session& session);

// The answers of a whole session: the form (movement mode, `collisions` collisions), Enter at
// the confirmation bar, a key after the run, End (X) at the closing menu, a key at the farewell.
// The collision loop starts with answer 1.
std::vector<std::string> whole_session_answers(long collisions);

}  // namespace zepha::bench
