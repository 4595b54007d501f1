// The form's answers given ahead (`--inputs`): the program sees the keys a person types, so the
// text plane's bytes (bells included), the record and the frames are those of the same answers
// typed by a script; a bad list ends with one line and status 2 before the program starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "headless_run.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

using Outcome = test_support::HeadlessOutcome;
using test_support::read_file;

// What a session leaves: its outcome, the frame at the confirmation bar, the frame and the
// record after the run.
struct Session {
    Outcome outcome;
    std::string bar_shot;
    std::string end_shot;
    std::string record;
};

class TypedAnswers : public ::testing::Test {
protected:
    Session run(const std::string& script, const std::string& options) {
        fs::remove(dir / "record.csv");
        Session session;
        session.outcome = test_support::run_headless(dir, ZEPHA_BINARY, script,
                                                     options + " --record record.csv", 120);
        session.bar_shot = read_file(dir / "bar.png");
        session.end_shot = read_file(dir / "end.png");
        session.record = read_file(dir / "record.csv");
        fs::remove(dir / "bar.png");
        fs::remove(dir / "end.png");
        return session;
    }

    test_support::TempFolder folder_{"typed-answers"};
    const fs::path dir = folder_.path();
};

// The script after the form: the confirmation bar's frame, OK, the end of the run.
const std::string kAtTheBar = "shot bar.png\n";
const std::string kRunToItsEnd = "text /dev/null\nshot end.png\n";

// The same answers typed by a script, each then Enter.
std::string typed(const std::vector<std::string>& answers) {
    std::string keys = "type ";
    for (const std::string& answer : answers) {
        keys += answer + "\\n";
    }
    return keys + "\n";
}

std::string joined(const std::vector<std::string>& answers) {
    std::string list;
    for (const std::string& answer : answers) {
        list += (list.empty() ? "" : ",") + answer;
    }
    return list;
}

struct Case {
    const char* options;
    std::vector<std::string> answers;
};

const Case kCases[] = {
    {"--seed 7 --lang en", {"1", "10", "5", "1", "90", "0", "1", "50"}},
    {"--seed 7 --lang ja", {"1", "10", "5", "1", "90", "0", "1", "50"}},
    {"--seed 3 --lang en", {"0.5", "100", "-3", "1e1", "30", "+0.25", "2"}},
    {"--seed 65535 --lang ja", {".5", "20.", "5E-1", "0", "-45", "0", "1", "120.7"}},
};

TEST_F(TypedAnswers, AreTheAnswersAPersonTypes) {
    for (const Case& c : kCases) {
        const std::string list = joined(c.answers);
        SCOPED_TRACE(std::string(c.options) + " " + list);
        const Session by_script =
            run(typed(c.answers) + kAtTheBar + "type y\n" + kRunToItsEnd, c.options);
        const Session ahead = run(kAtTheBar + "type y\n" + kRunToItsEnd,
                                  std::string(c.options) + " --inputs " + list);
        const Session ahead_and_ok =
            run(kRunToItsEnd, std::string(c.options) + " --inputs=" + list + " --go");
        ASSERT_EQ(by_script.outcome.status, 3) << by_script.outcome.errors;
        EXPECT_NE(by_script.record.find('\n'), std::string::npos);
        ASSERT_FALSE(by_script.bar_shot.empty());
        ASSERT_FALSE(by_script.end_shot.empty());
        for (const Session* other : {&ahead, &ahead_and_ok}) {
            EXPECT_EQ(other->outcome.status, 3) << other->outcome.errors;
            EXPECT_EQ(other->outcome.trace, by_script.outcome.trace);
            EXPECT_EQ(other->record, by_script.record);
            EXPECT_EQ(other->end_shot, by_script.end_shot);
        }
        EXPECT_EQ(ahead.bar_shot, by_script.bar_shot);
    }
}

// With no more input, the program waits at the confirmation bar, the answers echoed above it.
TEST_F(TypedAnswers, StopAtTheConfirmationBar) {
    const Session typed_only = run("text bar.txt\n", "--seed 7 --lang en --inputs 1,10,5,1,90,0,2");
    EXPECT_EQ(typed_only.outcome.status, 3);
    EXPECT_EQ(typed_only.outcome.errors, "zepha: script ended while the program waits for input\n");
    const std::string text = read_file(dir / "bar.txt");
    EXPECT_NE(text.find("Initial direction: 1.571 (rad)"), std::string::npos) << text;
    EXPECT_NE(text.find("Mode: X/Y split"), std::string::npos) << text;
    EXPECT_EQ(typed_only.record, "");
}

TEST_F(TypedAnswers, BadListsAreRefusedBeforeTheProgramStarts) {
    const std::string long_answer(65, '1');
    const struct {
        std::string list;
        const char* reason;
    } cases[] = {
        {"1,10,5,1,90,0,1", "mode 1 takes 8 answers, not 7"},
        {"1,10,5,1,90,0,2,50", "mode 2 takes 7 answers, not 8"},
        {"1,10,5,1,90,0,1,50,1", "mode 1 takes 8 answers, not more than 8"},
        {"1,10,5", "the form takes 8 answers in mode 1 and 7 in mode 2, not 3"},
        {"1,10,5,1,90,0,3,50", "answer 7, the mode, is 1 or 2"},
        {"1,10,5,1,90,0,1.0,50", "answer 7, the mode, is 1 or 2"},
        {"1,ten,5,1,90,0,2", "answer 2 is not a number"},
        {"1,10,5,1,90,0,1,", "answer 8 is not a number"},
        {"1,10, 5,1,90,0,2", "answer 3 is not a number"},
        {"1,10,5,1,1e,0,2", "answer 5 is not a number"},
        {"1,10,5,1,90,0,1,--1", "answer 8 is not a number"},
        {"1,10,5,1,90,0,1," + long_answer, "answer 8 has more than 64 characters"},
        {"1,10,5,1,90,0,1,5\t0", "the answers hold a control character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const Session refused = run("", "--seed 7 '--inputs=" + c.list + "'");
        EXPECT_EQ(refused.outcome.status, 2);
        EXPECT_NE(refused.outcome.errors.find(std::string("(") + c.reason + ")"), std::string::npos)
            << refused.outcome.errors;
        EXPECT_EQ(std::count(refused.outcome.errors.begin(), refused.outcome.errors.end(), '\n'),
                  1);
        EXPECT_EQ(refused.outcome.trace, "");
    }
    const Session go_alone = run("", "--seed 7 --go");
    EXPECT_EQ(go_alone.outcome.status, 2);
    EXPECT_EQ(go_alone.outcome.errors, "zepha: --go needs --inputs LIST (try 'zepha --help')\n");
}

}  // namespace
