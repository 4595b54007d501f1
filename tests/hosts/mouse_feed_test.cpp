// What the program's position queries report when the host's pointer changes between them:
// every press and every release is seen once at least, where it happened and in order, a
// click made while the program reads keys is not saved up, and a flood of changes cannot
// overrun the feed.
#include "shared/mouse_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zepha::hosts {
namespace {

using pc98::MouseButton;
using pc98::WaitKind;

// One thing that happens: the host's events, the program's waits, its position query.
struct Step {
    // Move and the four button steps come from the host; KeyRead, KeyPoll and Query are what the
    // program does. Only the host's steps use x and y.
    enum What { Move, LeftDown, LeftUp, RightDown, RightUp, KeyRead, KeyPoll, Query } what;
    int x = 0;
    int y = 0;
};

// A query's answer as "buttons@x,y": L, R, LR or - for the buttons down.
std::string answer(const pc98::REGS& out) {
    std::string buttons = out.x.ax != 0 ? "L" : "";
    buttons += out.x.bx != 0 ? "R" : "";
    if (buttons.empty()) {
        buttons = "-";
    }
    return buttons + "@" + std::to_string(out.x.cx) + "," + std::to_string(out.x.dx);
}

// Replays the steps on a fresh mouse and feed, so nothing carries over between cases, and returns
// one answer for each Query step in order. Host steps and key waits give no answer of their own;
// they show only in what later queries report.
std::vector<std::string> answers_to(const std::vector<Step>& steps) {
    pc98::MouseService mouse(true);
    MouseFeed feed;
    std::vector<std::string> answers;
    for (const Step& step : steps) {
        switch (step.what) {
            case Step::Move:
                feed.move(mouse, step.x, step.y);
                break;
            case Step::LeftDown:
            case Step::LeftUp:
                // Down and up share this call; the comparison gives true for a press and false for
                // a release.
                feed.button(mouse, MouseButton::Left, step.what == Step::LeftDown, step.x, step.y);
                break;
            case Step::RightDown:
            case Step::RightUp:
                feed.button(mouse, MouseButton::Right, step.what == Step::RightDown, step.x,
                            step.y);
                break;
            case Step::KeyRead:
                // A blocking key read hands over all that still waits, and changes made during it
                // go straight through, so a click made then leaves only its position behind.
                feed.on_wait(mouse, WaitKind::KeyRead);
                break;
            case Step::KeyPoll:
                // A poll, unlike a read, must not hand anything over: programs poll the keyboard
                // between mouse queries, and a release given here would hide the press from the
                // next query.
                feed.on_wait(mouse, WaitKind::KeyPoll);
                break;
            case Step::Query: {
                // As the machine does it: the host's wait first, then the answer.
                feed.on_wait(mouse, WaitKind::MousePoll);
                pc98::REGS in{};
                pc98::REGS out{};
                in.x.ax = 3;
                mouse.handle(in, out, nullptr);
                answers.push_back(answer(out));
                break;
            }
        }
        // Checked after every step, not just at the end, so a feed that grew too large for a
        // moment and then drained would still be caught.
        EXPECT_LE(feed.waiting(), MouseFeed::kCapacity);
    }
    return answers;
}

struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> answers;
};

const Step kQuery{Step::Query};
const Step kKeyPoll{Step::KeyPoll};
const Step kKeyRead{Step::KeyRead};

// The answers pair up with the kQuery steps, starting from a pointer at 0,0 with no button down. A
// query takes at most one button change. Moves do not get queries of their own: after a press at
// 140,265, moves to 300,100 and 310,110, a release at 320,120 and a move to 5,6, three queries
// answer "L@140,265", "-@320,120" and "-@5,6". The two moves before the release are passed over,
// because the release carries its own position.
const Case kCases[] = {
    {"a click between two queries is seen down, then up",
     {kQuery,
      {Step::Move, 140, 265},
      {Step::LeftDown, 140, 265},
      {Step::LeftUp, 140, 265},
      kQuery,
      kQuery},
     {"-@0,0", "L@140,265", "-@140,265"}},
    {"a click before the first query of all",
     {{Step::Move, 140, 265}, {Step::LeftDown, 140, 265}, {Step::LeftUp, 140, 265}, kQuery, kQuery},
     {"L@140,265", "-@140,265"}},
    {"keyboard polls between do not hand the release over",
     {{Step::LeftDown, 140, 265},
      {Step::LeftUp, 140, 265},
      kKeyPoll,
      kKeyPoll,
      kQuery,
      kKeyPoll,
      kQuery},
     {"L@140,265", "-@140,265"}},
    {"the press is seen where it happened, the pointer's later moves after it",
     {kQuery,
      {Step::LeftDown, 140, 265},
      {Step::Move, 300, 100},
      {Step::Move, 310, 110},
      {Step::LeftUp, 320, 120},
      {Step::Move, 5, 6},
      kQuery,
      kQuery,
      kQuery},
     {"-@0,0", "L@140,265", "-@320,120", "-@5,6"}},
    {"two clicks between two queries are two presses",
     {kQuery,
      {Step::LeftDown, 10, 10},
      {Step::LeftUp, 10, 10},
      {Step::LeftDown, 20, 20},
      {Step::LeftUp, 20, 20},
      kQuery,
      kQuery,
      kQuery,
      kQuery,
      kQuery},
     {"-@0,0", "L@10,10", "-@10,10", "L@20,20", "-@20,20", "-@20,20"}},
    {"a release and a new press between two queries: the button is seen up between",
     {{Step::LeftDown, 10, 10},
      kQuery,
      {Step::LeftUp, 10, 10},
      {Step::LeftDown, 10, 10},
      kQuery,
      kQuery},
     {"L@10,10", "-@10,10", "L@10,10"}},
    {"both buttons, each change in turn",
     {{Step::LeftDown, 1, 2},
      {Step::RightDown, 1, 2},
      {Step::LeftUp, 1, 2},
      {Step::RightUp, 1, 2},
      kQuery,
      kQuery,
      kQuery,
      kQuery,
      kQuery},
     {"L@1,2", "LR@1,2", "R@1,2", "-@1,2", "-@1,2"}},
    {"a held button stays down across queries",
     {{Step::LeftDown, 50, 60},
      kQuery,
      kQuery,
      {Step::Move, 70, 80},
      kQuery,
      {Step::LeftUp, 70, 80},
      kQuery},
     {"L@50,60", "L@50,60", "L@70,80", "-@70,80"}},
    {"moves alone go straight to the machine",
     {kQuery, {Step::Move, 1, 1}, {Step::Move, 639, 399}, kQuery},
     {"-@0,0", "-@639,399"}},
    {"a click while the program reads keys is not saved for later",
     {kQuery, kKeyRead, {Step::LeftDown, 140, 265}, {Step::LeftUp, 140, 265}, kQuery},
     {"-@0,0", "-@140,265"}},
    {"a key read hands over what still waits",
     {kQuery,
      {Step::LeftDown, 140, 265},
      {Step::LeftUp, 140, 265},
      {Step::Move, 9, 9},
      kKeyRead,
      kQuery},
     {"-@0,0", "-@9,9"}},
    {"a button held down through a key read is down at the next query",
     {kKeyRead, {Step::LeftDown, 140, 265}, kQuery},
     {"L@140,265"}},
    {"after a key read, changes wait again",
     {kKeyRead, kQuery, {Step::LeftDown, 2, 3}, {Step::LeftUp, 2, 3}, kQuery, kQuery},
     {"-@0,0", "L@2,3", "-@2,3"}},
};

TEST(MouseFeed, EveryChangeIsSeenInOrder) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(answers_to(c.steps), c.answers);
    }
}

// Far more clicks than the feed holds, with no query between: nothing overruns, and the
// machine ends where the host's pointer is, with the button up.
TEST(MouseFeed, AFloodOfClicksEndsWhereThePointerIs) {
    std::vector<Step> steps = {kQuery};
    // Three times the capacity in clicks is six times as many button changes as the feed can hold.
    // The remainders keep the points within 640 by 400.
    for (int i = 0; i < 3 * static_cast<int>(MouseFeed::kCapacity); ++i) {
        steps.push_back({Step::LeftDown, i % 640, i % 400});
        steps.push_back({Step::LeftUp, i % 640, i % 400});
    }
    // The pointer ends away from where the last click was, so the final answer shows whether this
    // last move got through the full feed.
    steps.push_back({Step::Move, 600, 300});
    // One query hands over one button change at most, so twice the capacity and two more leave
    // ample room to empty a full feed before the last answer.
    for (std::size_t i = 0; i < 2 * MouseFeed::kCapacity + 2; ++i) {
        steps.push_back(kQuery);
    }
    const std::vector<std::string> answers = answers_to(steps);
    // Stops the test here if there are no answers, since back() on an empty vector is undefined.
    ASSERT_FALSE(answers.empty());
    // Only the end state is checked; which of the many clicks were seen on the way is left open.
    EXPECT_EQ(answers.back(), "-@600,300");
}

}  // namespace
}  // namespace zepha::hosts
