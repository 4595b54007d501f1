// The script player. Inputs go to the machine one at a time and each waits until the program
// has taken the one before; outputs wait until the program is idle, so what a script captures
// never depends on how fast the machine runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "native/script.h"
#include "platform/machine.h"

namespace zepha::hosts {

enum class PlayerState {
    Busy,     // an input waits to be taken, or an output to be written
    UsedUp,   // every command carried out and every input taken
    Stalled,  // the program keeps waiting without taking the pending input
};

// Where the output commands go: the files (FileOutputs, common/dumps.h), or, in a test, a look
// at the machine at the very moment an output is due. An output that cannot be written says why
// on standard error and throws pc98::ProgramExit{2}.
class ScriptOutputs {
public:
    virtual ~ScriptOutputs() = default;
    virtual void shot(const pc98::Machine& machine, const std::string& path) = 0;
    virtual void page(const pc98::Machine& machine, int page, const std::string& path) = 0;
    virtual void text(const pc98::Machine& machine, const std::string& path) = 0;
};

// Plays a script into a machine from inside the host's waits. Both native hosts use it: headless
// runs only this, a window replays with it and then lets the user take over.
class ScriptPlayer {
public:
    // Idle waits in a row that may pass without the pending input being taken before the
    // player reports Stalled.
    static constexpr long kStallLimit = 100000;

    // `outputs` must outlive the player.
    ScriptPlayer(Script script, ScriptOutputs& outputs);

    void attach(pc98::Machine& machine);

    // Called at the start of every wait: settles whether the pending input was taken, then
    // delivers inputs and writes outputs until one input is pending or the program must run
    // on. An output that cannot be written ends the program with status 2.
    PlayerState advance(pc98::WaitKind kind, bool idle);

    // After the program ended: writes the outputs left (the final screen is still there) and
    // says on standard error when inputs were left over. Returns `status`, or 2 when an output
    // fails.
    int finish(int status);

    // The script line of the command in progress (the pending input or the next command).
    int current_line() const;
    const std::string& name() const { return script_.name(); }

private:
    enum class Pending { Nothing, Key, Mouse, Polls };

    // One input or output as the player carries it out: `type` is split into its keys and
    // `click` into a press where the pointer goes and a release. Made when it is due, from the
    // script's own bytes, so that the player holds no copy of the script.
    struct Step {
        enum class Kind { Key, Mouse, Polls, Shot, Page, Text } kind = Kind::Key;
        int line = 0;
        std::uint8_t key = 0;
        bool moves = false;
        int x = 0;
        int y = 0;
        bool changes_button = false;
        ChangeButton button{pc98::MouseButton::Left, ButtonAction::Press};
        long polls = 0;
        int page = 0;
        std::string_view path;
    };

    // The step due, and the move past it; only while next_ < script_.size().
    Step current_step() const;
    // The same, made once per step: a run that waits on an output polls it at every collision.
    const Step& due_step();
    void step_forward();
    // Passes over commands with no step in them (a `type` of no keys).
    void skip_empty_commands();
    bool pending_taken(pc98::WaitKind kind, bool idle);
    // Leaves the step pending unless nothing in the program could take it later.
    void deliver(const Step& step, pc98::WaitKind kind);
    static bool is_output(const Step& step);
    void write_output(const Step& step);

    Script script_;
    ScriptOutputs* outputs_;
    std::optional<Step> due_;  // current_step(), until step_forward()
    std::size_t next_ = 0;     // the command due
    std::size_t part_ = 0;     // the key of a `type`, the press or release of a `click`
    pc98::Machine* machine_ = nullptr;

    Pending pending_ = Pending::Nothing;
    int pending_line_ = 0;
    std::uint64_t key_target_ = 0;  // Keyboard::taken() once the key was read
    std::uint64_t queries_at_delivery_ = 0;
    long polls_wanted_ = 0;
    long polls_seen_ = 0;
    bool previous_idle_ = false;
    pc98::WaitKind previous_kind_ = pc98::WaitKind::KeyRead;
    bool has_previous_ = false;
    long idle_streak_ = 0;
    bool failed_ = false;  // an output could not be written
};

}  // namespace zepha::hosts
