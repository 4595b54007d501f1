/*
 * Turns the form's answers into one flat list of keys, then presses at most one of them at each
 * wait.
 */
#include "shared/typed_answers.h"

namespace zepha::hosts {

std::vector<std::uint8_t> typed_answer_keys(const Options& options) {
    std::vector<std::uint8_t> keys;
    for (const std::string& answer : options.answers) {
        keys.insert(keys.end(), answer.begin(), answer.end());
        keys.push_back(pc98::keys::kReturn);
    }
    // Without answers there is no form to confirm, so `go` alone types nothing.
    if (options.go && !keys.empty()) {
        keys.push_back('y');
    }
    return keys;
}

bool AnswerTyping::on_wait(pc98::Keyboard& keyboard) {
    if (!typing() || !keyboard.empty()) {
        return false;
    }
    keyboard.press(keys_[next_++]);
    return true;
}

}  // namespace zepha::hosts
