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
// The kind of a refusal, and its facts, are there for a host that says it in its own words.
enum class AnswersRefusal {
    None,
    ControlCharacter,  // a control character anywhere in the list
    TooLong,           // answer `answer` has more than kMostAnswerCharacters characters
    NotANumber,        // answer `answer` is not a number
    BadMode,           // answer 7, the mode, is not 1 or 2
    WrongCount,        // `count` answers (more than eight: 9), not what `mode` takes (0: none)
};
struct FormAnswers {
    std::vector<std::string> answers;
    std::optional<std::string> refusal;
    AnswersRefusal kind = AnswersRefusal::None;
    std::size_t answer = 0;  // 1-based, the answer refused
    std::size_t count = 0;   // the answers read
    int mode = 0;            // the mode read, 1 or 2; 0 before the seventh answer
};
FormAnswers read_form_answers(std::string_view list);

}  // namespace zepha::hosts
