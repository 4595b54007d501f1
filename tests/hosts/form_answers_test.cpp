// The kind and facts of each refusal of a list of answers, which a host says in its own words,
// agree with the command line's words for the same list.
#include <gtest/gtest.h>

#include <string>

#include "cli/form_answers.h"

namespace {

using zepha::hosts::AnswersRefusal;
using zepha::hosts::read_form_answers;

struct Case {
    std::string list;
    AnswersRefusal kind;
    std::size_t answer;
    std::size_t count;
    int mode;
    const char* words;  // the command line's words for it
};

TEST(FormAnswers, EachRefusalGivesItsKindAndFacts) {
    const Case cases[] = {
        {"1,10,5,1,90,0,1,50", AnswersRefusal::None, 0, 0, 0, ""},
        {"1,10\r,5", AnswersRefusal::ControlCharacter, 0, 0, 0, "control character"},
        {"1," + std::string(65, '5'), AnswersRefusal::TooLong, 2, 0, 0, "answer 2 has more"},
        {"1,10,x", AnswersRefusal::NotANumber, 3, 0, 0, "answer 3 is not a number"},
        {"1,10,5,1,90,0,1,", AnswersRefusal::NotANumber, 8, 0, 0, "answer 8 is not"},
        {"1,10,5", AnswersRefusal::WrongCount, 0, 3, 0, "not 3"},
        {"1,10,5,1,90,0,3,50", AnswersRefusal::BadMode, 7, 8, 0, "the mode, is 1 or 2"},
        {"1,10,5,1,90,0,1", AnswersRefusal::WrongCount, 0, 7, 1, "mode 1 takes 8 answers, not 7"},
        {"1,10,5,1,90,0,2,50", AnswersRefusal::WrongCount, 0, 8, 2, "mode 2 takes 7 answers"},
        {"1,10,5,1,90,0,1,50,1,1", AnswersRefusal::WrongCount, 0, 9, 1, "not more than 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const auto read = read_form_answers(c.list);
        EXPECT_EQ(read.kind, c.kind);
        EXPECT_EQ(read.refusal.has_value(), c.kind != AnswersRefusal::None);
        if (c.kind == AnswersRefusal::None) {
            continue;
        }
        EXPECT_EQ(read.answer, c.answer);
        EXPECT_EQ(read.count, c.count);
        EXPECT_EQ(read.mode, c.mode);
        EXPECT_NE(read.refusal->find(c.words), std::string::npos) << *read.refusal;
    }
}

}  // namespace
