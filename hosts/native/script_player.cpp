// The player settles the previous input at the start of each wait, so an input is only ever
// judged by what the program has done since it came.
#include "native/script_player.h"

#include <cstdio>

namespace zepha::hosts {

ScriptPlayer::ScriptPlayer(Script script, ScriptOutputs& outputs)
    : script_(std::move(script)), outputs_(&outputs) {
    skip_empty_commands();
}

void ScriptPlayer::skip_empty_commands() {
    // current_step() reads bytes[part_] of a Keys command, so next_ must not rest on one without
    // bytes. The size test comes first because next_ may already be at the end of the script.
    while (next_ < script_.size() && script_.at(next_).kind == CommandKind::Keys &&
           script_.at(next_).bytes.empty()) {
        ++next_;
    }
}

ScriptPlayer::Step ScriptPlayer::current_step() const {
    const CommandView command = script_.at(next_);
    Step step;
    step.line = command.line;
    switch (command.kind) {
        case CommandKind::Keys:
            step.kind = Step::Kind::Key;
            step.key = static_cast<std::uint8_t>(command.bytes[part_]);
            break;
        case CommandKind::Move:
            step.kind = Step::Kind::Mouse;
            step.moves = true;
            step.x = command.x;
            step.y = command.y;
            break;
        case CommandKind::Button:
            step.kind = Step::Kind::Mouse;
            step.changes_button = true;
            step.button = command.button;
            break;
        case CommandKind::Click:
            step.kind = Step::Kind::Mouse;
            step.changes_button = true;
            // A click makes two steps from one command: part 0 moves and presses, part 1 releases
            // without moving. Being separate steps, they give the program a chance to see the
            // button down before it goes up.
            if (part_ == 0) {
                step.moves = true;
                step.x = command.x;
                step.y = command.y;
                step.button = {pc98::MouseButton::Left, ButtonAction::Press};
            } else {
                step.button = {pc98::MouseButton::Left, ButtonAction::Release};
            }
            break;
        case CommandKind::Polls:
            step.kind = Step::Kind::Polls;
            step.polls = command.polls;
            break;
        case CommandKind::Shot:
            step.kind = Step::Kind::Shot;
            step.path = command.bytes;
            break;
        case CommandKind::Page:
            step.kind = Step::Kind::Page;
            step.page = command.page;
            step.path = command.bytes;
            break;
        case CommandKind::Text:
            step.kind = Step::Kind::Text;
            step.path = command.bytes;
            break;
    }
    return step;
}

const ScriptPlayer::Step& ScriptPlayer::due_step() {
    if (!due_) {
        due_ = current_step();
    }
    return *due_;
}

void ScriptPlayer::step_forward() {
    due_.reset();
    const CommandView command = script_.at(next_);
    // A type command of abc has three parts: part_ goes 0, 1, 2, and the third call raises it to
    // 3, which sends it back to 0 and moves next_ on. A click is left on the second call, the
    // other kinds on the first.
    const std::size_t parts = command.kind == CommandKind::Keys    ? command.bytes.size()
                              : command.kind == CommandKind::Click ? 2
                                                                   : 1;
    if (++part_ >= parts) {
        part_ = 0;
        ++next_;
        skip_empty_commands();
    }
}

void ScriptPlayer::attach(pc98::Machine& machine) {
    machine_ = &machine;
}

int ScriptPlayer::current_line() const {
    // step_forward() ran before the pending input was delivered, so next_ may already stand on a
    // later command. 0 means the script is used up.
    if (pending_ != Pending::Nothing) {
        return pending_line_;
    }
    return next_ < script_.size() ? script_.at(next_).line : 0;
}

// Judges by counters raised since the delivery, or by waits that show the program will not look.
// The previous_ fields must still describe the wait before this one, so advance() updates them
// only after calling here.
bool ScriptPlayer::pending_taken(pc98::WaitKind kind, bool idle) {
    using pc98::WaitKind;
    switch (pending_) {
        case Pending::Nothing:
            return true;
        case Pending::Key:
            return machine_->keyboard().taken() >= key_target_;
        case Pending::Mouse:
            // A query after delivery saw it. A program that blocks for a key, or that polls the
            // keyboard twice in a row while idle, is not looking at the mouse and never will.
            return machine_->mouse().queries() > queries_at_delivery_ ||
                   kind == WaitKind::KeyRead ||
                   (kind == WaitKind::KeyPoll && idle && has_previous_ &&
                    previous_kind_ == WaitKind::KeyPoll && previous_idle_);
        case Pending::Polls:
            // The same reasoning the other way round: a program waiting on a key read or on the
            // mouse alone makes no more keyboard polls.
            return polls_seen_ >= polls_wanted_ || kind == WaitKind::KeyRead ||
                   (kind == WaitKind::MousePoll && idle && has_previous_ &&
                    previous_kind_ == WaitKind::MousePoll && previous_idle_);
    }
    return true;
}

void ScriptPlayer::deliver(const Step& step, pc98::WaitKind kind) {
    pending_line_ = step.line;
    switch (step.kind) {
        case Step::Kind::Key: {
            pc98::Keyboard& keyboard = machine_->keyboard();
            keyboard.press(step.key);
            // With 5 keys taken so far and 2 queued, this one included, the target is 7: the keys
            // ahead of it have to be read first.
            key_target_ = keyboard.taken() + keyboard.size();
            pending_ = Pending::Key;
            return;
        }
        case Step::Kind::Mouse: {
            pc98::MouseService& mouse = machine_->mouse();
            if (step.moves) {
                mouse.move_to(step.x, step.y);
            }
            if (step.changes_button) {
                mouse.set_button(step.button.button, step.button.action == ButtonAction::Press);
            }
            // With no driver, or while the program blocks in a key read, no query can see it.
            if (!mouse.installed() || kind == pc98::WaitKind::KeyRead) {
                return;
            }
            queries_at_delivery_ = mouse.queries();
            pending_ = Pending::Mouse;
            return;
        }
        case Step::Kind::Polls:
            // A program blocked in a key read makes no polls, so the step is dropped and the next
            // one can come in the same wait, perhaps the very key the read needs.
            if (kind == pc98::WaitKind::KeyRead) {
                return;
            }
            polls_wanted_ = step.polls;
            // The poll now starting counts as the first. For a step of 2 polls the count starts at
            // 1, the next keyboard poll raises it to 2, and the wait after that finds the step
            // settled.
            polls_seen_ = kind == pc98::WaitKind::KeyPoll ? 1 : 0;
            pending_ = Pending::Polls;
            return;
        case Step::Kind::Shot:
        case Step::Kind::Page:
        case Step::Kind::Text:
            break;
    }
}

bool ScriptPlayer::is_output(const Step& step) {
    return step.kind == Step::Kind::Shot || step.kind == Step::Kind::Page ||
           step.kind == Step::Kind::Text;
}

void ScriptPlayer::write_output(const Step& step) {
    ScriptOutputs& outputs = *outputs_;
    const std::string path(step.path);
    // A failed output ends the program; nothing after it is carried out.
    failed_ = true;
    switch (step.kind) {
        case Step::Kind::Shot:
            outputs.shot(*machine_, path);
            break;
        case Step::Kind::Page:
            outputs.page(*machine_, step.page, path);
            break;
        case Step::Kind::Text:
            outputs.text(*machine_, path);
            break;
        case Step::Kind::Key:
        case Step::Kind::Mouse:
        case Step::Kind::Polls:
            break;
    }
    // Reached only when the output call returned. If it throws, failed_ stays true, and finish()
    // then returns at once without writing the outputs that remain.
    failed_ = false;
}

PlayerState ScriptPlayer::advance(pc98::WaitKind kind, bool waiting) {
    const bool idle = waiting || kind == pc98::WaitKind::KeyRead;
    bool progressed = false;
    if (pending_ != Pending::Nothing && pending_taken(kind, idle)) {
        pending_ = Pending::Nothing;
        progressed = true;
    }
    if (pending_ == Pending::Polls && kind == pc98::WaitKind::KeyPoll) {
        ++polls_seen_;
    }
    while (pending_ == Pending::Nothing && next_ < script_.size()) {
        if (is_output(due_step()) && !idle) {
            break;
        }
        // A copy, because step_forward() clears due_ and would leave a reference dangling. The
        // path in it still holds, as it views the script's own bytes.
        const Step step = due_step();
        if (is_output(step)) {
            if (!idle) {
                break;
            }
            // Moved past before writing: should the write throw, the output is already behind
            // next_ and is not tried again.
            step_forward();
            write_output(step);
        } else {
            step_forward();
            // When deliver() leaves nothing pending, the loop goes on within the same wait. In a
            // key read, mouse steps and polls therefore all pass at once, until a key is delivered
            // or the script ends.
            deliver(step, kind);
        }
        progressed = true;
    }
    has_previous_ = true;
    previous_kind_ = kind;
    previous_idle_ = idle;

    if (pending_ == Pending::Nothing && next_ == script_.size()) {
        idle_streak_ = 0;
        return PlayerState::UsedUp;
    }
    // Only idle waits without progress count towards a stall, which is reported at the 100001st in
    // a row. A settled input, a delivery, a written output or a wait that is not idle starts the
    // count again.
    if (progressed || !idle) {
        idle_streak_ = 0;
    } else if (++idle_streak_ > kStallLimit) {
        return PlayerState::Stalled;
    }
    return PlayerState::Busy;
}

int ScriptPlayer::finish(int status) {
    if (machine_ == nullptr || failed_) {
        return status;
    }
    // The program may have taken the last input and ended before another wait settled it.
    bool taken = true;
    // Only keys and mouse steps are checked, and by their counters alone. A polls step cut short
    // by the program's end is no input lost, so it counts as taken.
    if (pending_ == Pending::Key) {
        taken = machine_->keyboard().taken() >= key_target_;
    } else if (pending_ == Pending::Mouse) {
        taken = machine_->mouse().queries() > queries_at_delivery_;
    }
    int unused_line = taken ? 0 : pending_line_;
    pending_ = Pending::Nothing;
    try {
        // Outputs left are written whatever their place among the inputs, which are skipped
        // without being delivered. Only the first input not taken gives its line to the message,
        // and a pending one comes before those skipped here.
        for (; next_ < script_.size(); step_forward()) {
            const Step step = current_step();
            if (is_output(step)) {
                write_output(step);
            } else if (unused_line == 0 && step.kind != Step::Kind::Polls) {
                unused_line = step.line;
            }
        }
    } catch (const pc98::ProgramExit& failure) {
        return failure.status;
    }
    if (unused_line != 0) {
        std::fprintf(stderr, "zepha: the program ended before it took the input of %s:%d\n",
                     script_.name().c_str(), unused_line);
    }
    return status;
}

}  // namespace zepha::hosts
