// The answering host and the session it drives.
#include "program_driver.h"

#include <utility>

#include "allocation_counter.h"
#include "platform/keyboard.h"
#include "zepha/program.h"

namespace zepha::bench {

AnsweringHost::AnsweringHost(std::vector<std::string> answers, std::size_t run_answer)
    : answers_(std::move(answers)), run_answer_(run_answer) {}

void AnsweringHost::look_at_loop_poll() {
    // Every collision bumps the graphics revision by two when it draws a track segment (the
    // line and its end pixel), by one more while the R dot is still inside its frame.
    const std::uint64_t revision = machine_->graphics().revision();
    if (figures_.loop_polls == 0) {
        first_loop_allocations_ = allocation_count();
    } else {
        figures_.loop_allocations = allocation_count() - first_loop_allocations_;
        if (revision - last_graphics_revision_ >= 2) {
            ++figures_.collisions_with_track;
        }
    }
    last_graphics_revision_ = revision;
    ++figures_.loop_polls;
}

void AnsweringHost::on_wait(pc98::WaitKind kind, bool idle) {
    const bool in_loop = next_ == run_answer_ + 1;
    if (in_loop && kind == pc98::WaitKind::KeyPoll && !idle) {
        look_at_loop_poll();
    }
    if (!machine_->keyboard().empty()) {
        return;
    }
    const bool waits_for_keys =
        kind == pc98::WaitKind::KeyRead || (kind == pc98::WaitKind::KeyPoll && idle);
    if (!waits_for_keys) {
        return;
    }
    if (next_ == answers_.size()) {
        throw pc98::ProgramExit{kOutOfAnswers};
    }
    for (char c : answers_[next_]) {
        machine_->keyboard().press(c == '\n' ? pc98::keys::kReturn : static_cast<unsigned char>(c));
    }
    ++next_;
}

Session::Session(std::vector<std::string> answers, std::size_t run_answer, std::uint16_t seed)
    : host(std::move(answers), run_answer) {
    pc98::MachineOptions options;
    options.clock_seconds = seed;
    machine = std::make_unique<pc98::Machine>(host, options);
    host.attach(*machine);
    machine->make_current();
}

int run_program(Session& session) {
    session.machine->make_current();
    reset_program_state();
    try {
        program_main();
    } catch (const pc98::ProgramExit& end) {
        return end.status;
    }
}

std::vector<std::string> whole_session_answers(long collisions) {
    // A light tracer hitting an equal mass slowly: the walk stays inside the track frame for a
    // million collisions, so every one of them draws its segment.
    return {
        "1\n1\n0.05\n0\n0\n0\n1\n" + std::to_string(collisions) + "\n", "\n", "\n", "X", "\n",
    };
}

}  // namespace zepha::bench
