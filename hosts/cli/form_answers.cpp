// The answers are checked whole before any is typed: a list is typed entire or not at all.
#include "cli/form_answers.h"

namespace zepha::hosts {

namespace {

// Splits a comma-separated list into the answers of a form and accepts it only if each is a plain
// decimal number and their count fits the mode that the seventh one names. The checks run from the
// characters to the single answers, then to the count and the mode, and the first that fails
// decides the refusal. Accepted answers stay text, exactly as given.
constexpr std::size_t kModeAnswer = 7;  // 1-based: the form's seventh question
constexpr std::size_t kMovementAnswers = 8;
constexpr std::size_t kSplitAnswers = 7;

// Compares with ASCII directly, so the locale has no say and a negative char is harmless.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Skips the digits from `at`; returns how many there were.
std::size_t digits(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && is_digit(text[at])) {
        ++at;
    }
    return at - start;
}

// [+-] (D+ [. D*] | . D+) [(e|E) [+-] D+], the whole text.
bool is_decimal_number(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    std::size_t mantissa = digits(text, at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        mantissa += digits(text, at);
    }
    // Digits on either side of the point will do: "5." and ".5" pass, while "", "-" and "." stop
    // here.
    if (mantissa == 0) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        if (digits(text, at) == 0) {
            return false;
        }
    }
    // Anything left over refuses the text, such as the x in "0x10" or a trailing space. Only the
    // form is checked, not the size: "1e999" passes.
    return at == text.size();
}

bool holds_control_character(std::string_view text) {
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20
        // without the cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

// Starts from a fresh FormAnswers, so answers already read are not handed back with a refusal. A
// zero answer, count or mode means that the refusal does not concern it.
FormAnswers refused(std::string reason, AnswersRefusal kind, std::size_t answer = 0,
                    std::size_t count = 0, int mode = 0) {
    FormAnswers read;
    read.refusal = std::move(reason);
    read.kind = kind;
    read.answer = answer;
    read.count = count;
    read.mode = mode;
    return read;
}

}  // namespace

FormAnswers read_form_answers(std::string_view list) {
    if (holds_control_character(list)) {
        return refused("the answers hold a control character", AnswersRefusal::ControlCharacter);
    }
    FormAnswers read;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        // Without a further comma the length is huge and substr stops at the end of the list. An
        // empty list, or a trailing comma as in "1,2,", yields an empty answer, refused as not a
        // number.
        const std::string_view answer = list.substr(start, comma - start);
        const std::string number = std::to_string(read.answers.size() + 1);
        if (answer.size() > kMostAnswerCharacters) {
            return refused("answer " + number + " has more than " +
                               std::to_string(kMostAnswerCharacters) + " characters",
                           AnswersRefusal::TooLong, read.answers.size() + 1);
        }
        if (!is_decimal_number(answer)) {
            return refused("answer " + number + " is not a number", AnswersRefusal::NotANumber,
                           read.answers.size() + 1);
        }
        read.answers.emplace_back(answer);
        // A list as long as any, one of commas, stops at the first answer past a mode's count.
        if (read.answers.size() > kMovementAnswers) {
            break;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    const std::size_t count = read.answers.size();
    // Too short to hold a mode, so the message gives both counts. This also guards the index
    // below.
    if (count < kModeAnswer) {
        return refused("the form takes " + std::to_string(kMovementAnswers) +
                           " answers in mode 1 and " + std::to_string(kSplitAnswers) +
                           " in mode 2, not " + std::to_string(count),
                       AnswersRefusal::WrongCount, 0, count);
    }
    const std::string& mode = read.answers[kModeAnswer - 1];
    // Compared as text, so "1.0" and "+1" are refused although they are numbers.
    if (mode != "1" && mode != "2") {
        return refused("answer 7, the mode, is 1 or 2", AnswersRefusal::BadMode, kModeAnswer,
                       count);
    }
    const std::size_t wanted = mode == "1" ? kMovementAnswers : kSplitAnswers;
    if (count != wanted) {
        // Reading stopped at the ninth answer, so a count of 9 can stand for more and is worded as
        // "more than 8".
        return refused(
            "mode " + mode + " takes " + std::to_string(wanted) + " answers, not " +
                (count > kMovementAnswers ? "more than " + std::to_string(kMovementAnswers)
                                          : std::to_string(count)),
            AnswersRefusal::WrongCount, 0, count, mode == "1" ? 1 : 2);
    }
    return read;
}

}  // namespace zepha::hosts
