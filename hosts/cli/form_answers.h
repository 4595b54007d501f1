// The form's answers given ahead, as `--inputs` and the page's `?inputs=` give them: a
// comma-separated list in the order the form asks, eight in real-time movement and seven in
// the X/Y split, where the form asks no number of collisions. Each answer is a number as the
// form reads one, so that every answer typed is taken at the first asking.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zepha::hosts {

// The most characters of one answer: far more than a number needs, and the form's line.
inline constexpr std::size_t kMostAnswerCharacters = 64;

// The answers of `list`, or why it is refused, as what --inputs takes ("answer 3 is not a
// number"): a control character, an answer longer than kMostAnswerCharacters, an answer that is
// not a decimal number (an optional sign, digits with an optional point, an optional exponent),
// a mode (the seventh answer) other than 1 or 2, or a count other than the mode's.
struct FormAnswers {
    std::vector<std::string> answers;
    std::optional<std::string> refusal;
};
FormAnswers read_form_answers(std::string_view list);

}  // namespace zepha::hosts
