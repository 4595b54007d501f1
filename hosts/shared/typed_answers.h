// The form's answers given ahead (`--inputs`, the page's `?inputs=`), as the keys a person types
// for them: every host types these, the native ones through the script player and the page one
// key at a time as the program takes each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cli/command_line.h"
#include "platform/keyboard.h"

namespace zepha::hosts {

// Each answer's characters then Enter, and, with `go`, Y: OK at the confirmation bar.
std::vector<std::uint8_t> typed_answer_keys(const Options& options);

// Presses the keys one at a time, the next once the program has taken every key pressed before
// it, so that none waits in the type-ahead buffer: the program reads them as a person's.
class AnswerTyping {
public:
    explicit AnswerTyping(std::vector<std::uint8_t> keys = {}) : keys_(std::move(keys)) {}

    bool typing() const { return next_ < keys_.size(); }
    // Called at every wait; returns true when it pressed a key.
    bool on_wait(pc98::Keyboard& keyboard);

private:
    std::vector<std::uint8_t> keys_;
    std::size_t next_ = 0;
};

}  // namespace zepha::hosts
