// The headless host: the script player at every wait, the stop signals, and the end of a
// used-up script.
#include "headless/headless_host.h"

#include <cstdio>
#include <cstring>

#include "native/output_clash.h"
#include "native/stop_signals.h"
#include "shared/typed_answers.h"
#include "shared/wait_policy.h"

namespace zepha::hosts {

// The player writes through the caller's outputs if there are any, otherwise through files_. The
// theory overlay is connected to files_ only.
HeadlessHost::HeadlessHost(Script script, ScriptOutputs* outputs, bool theory)
    : theory_(theory), player_(std::move(script), outputs != nullptr ? *outputs : files_) {
    if (theory) {
        files_.show_theory(&theory_);
    }
}

void HeadlessHost::attach(pc98::Machine& machine) {
    player_.attach(machine);
}

// A stop signal is looked at first, so it wins over any script input still to be given. The
// program is ended by throwing ProgramExit with the status.
void HeadlessHost::on_wait(pc98::WaitKind kind, bool idle) {
    if (const int signal = StopSignals::received(); signal != 0) {
        std::fprintf(stderr, "zepha: stopped by signal %d (%s)\n", signal, ::strsignal(signal));
        // Must be set before the throw: on_program_end reads it to skip the player's finish.
        stopped_ = true;
        throw pc98::ProgramExit{status_for_signal(signal)};
    }
    // Before the player: a script's output taken here finds the record and the trace on the
    // disk as the program has them.
    if (WaitPolicy::program_waits(kind, idle)) {
        flush_outputs();
    }
    switch (player_.advance(kind, idle)) {
        case PlayerState::Busy:
            return;
        case PlayerState::UsedUp:
            // A used-up script ends the program only where it needs input. At other waits it runs
            // on, so it can finish its work or end by itself.
            if (kind == pc98::WaitKind::KeyRead || idle) {
                std::fprintf(stderr, "zepha: script ended while the program waits for input\n");
                throw pc98::ProgramExit{kStatusScriptUsedUp};
            }
            return;
        case PlayerState::Stalled:
            std::fprintf(stderr, "zepha: the program waits without taking the input of %s:%d\n",
                         player_.name().c_str(), player_.current_line());
            throw pc98::ProgramExit{kStatusScriptUsedUp};
    }
}

int HeadlessHost::on_program_end(int status) {
    if (stopped_) {
        return status;
    }
    return player_.finish(status);
}

// Every refusal comes before the host exists. Without a script name the script is read from
// standard input.
int run_headless(const Options& options, ProgramEntry entry) {
    ScriptParse parse = load_script(options.script.value_or("-"));
    if (!parse.script) {
        std::fprintf(stderr, "%s\n", parse.error.c_str());
        return kStatusUsage;
    }
    // Typed answers go in front of the script's own commands, and before the checks below.
    if (!options.answers.empty()) {
        parse.script->add_first(0, TypeKeys{typed_answer_keys(options)});
    }
    for (const std::string& fault :
         {output_clash(options, &*parse.script), unwritable_script_output(*parse.script)}) {
        if (!fault.empty()) {
            std::fprintf(stderr, "%s\n", fault.c_str());
            return kStatusUsage;
        }
    }
    // Declared before the host and alive until run_program returns, so signals are handled
    // throughout the run.
    StopSignals stop_signals;
    HeadlessHost host(std::move(*parse.script), nullptr, options.theory);
    return run_program(host, options, entry);
}

}  // namespace zepha::hosts
