// The graphics device's report of the texts it draws: a text comes when it comes into view (at
// once on the page shown, when its page is shown for the hidden one), once, in the order the
// texts appeared, with its page and its bytes as given; cleared, off-screen and empty texts never.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics.h"

namespace {

using pc98::DrawnText;
using pc98::GraphicsDevice;

// One step on the device: a page made active or shown, a text drawn, the active page cleared,
// the device opened again, or the texts taken (each take is a list of its own in the result).
struct Step {
    enum Kind { Active, Visual, Text, Clear, Open, Take, Justify } kind;
    int a = 0;
    int b = 0;
    const char* text = nullptr;
};

Step active(int page) {
    return {Step::Active, page};
}
Step visual(int page) {
    return {Step::Visual, page};
}
Step text(const char* sjis, int x = 100, int y = 100) {
    return {Step::Text, x, y, sjis};
}
Step justify(int horizontal, int vertical) {
    return {Step::Justify, horizontal, vertical};
}
constexpr Step kClear{Step::Clear};
constexpr Step kOpen{Step::Open};
constexpr Step kTake{Step::Take};

using Takes = std::vector<std::vector<DrawnText>>;

Takes play(const std::vector<Step>& steps) {
    GraphicsDevice device;
    device.open();
    Takes takes;
    for (const Step& step : steps) {
        switch (step.kind) {
            case Step::Active:
                device.set_active_page(step.a);
                break;
            case Step::Visual:
                device.set_visual_page(step.a);
                break;
            case Step::Text:
                device.out_text(step.a, step.b, step.text);
                break;
            case Step::Justify:
                device.set_text_justify(step.a, step.b);
                break;
            case Step::Clear:
                device.clear_device();
                break;
            case Step::Open:
                device.open();
                break;
            case Step::Take: {
                const bool any = device.has_shown_texts();
                takes.push_back(device.take_shown_texts());
                EXPECT_EQ(any, !takes.back().empty());
                EXPECT_FALSE(device.has_shown_texts()) << "a take leaves none";
                break;
            }
        }
    }
    return takes;
}

struct Case {
    const char* name;
    std::vector<Step> steps;
    Takes expected;
};

// "終了" in Shift-JIS.
constexpr const char* kEnd = "\x8f\x49\x97\xb9";

TEST(DrawnTexts, EachTextComesOnceWhenItComesIntoView) {
    const std::vector<Case> cases = {
        {"on the page shown at once, bytes as given",
         {text("OK (Y)"), text(kEnd), kTake},
         {{{0, "OK (Y)"}, {0, kEnd}}}},
        {"on the hidden page only when it is shown",
         {active(1), text("R"), kTake, visual(1), kTake},
         {{}, {{1, "R"}}}},
        {"hidden texts follow those already shown, in their own order",
         {active(1), text("a"), active(0), text("b"), active(1), text("c"), visual(1), kTake},
         {{{0, "b"}, {1, "a"}, {1, "c"}}}},
        {"a hidden page cleared before it is shown drops its texts",
         {active(1), text("gone"), kClear, text("kept"), visual(1), kTake},
         {{{1, "kept"}}}},
        {"clearing the page shown keeps what already came into view",
         {text("seen"), kClear, kTake},
         {{{0, "seen"}}}},
        {"clearing one page keeps the other's waiting texts",
         {active(1), text("waits"), active(0), kClear, visual(1), kTake},
         {{{1, "waits"}}}},
        {"showing a page again repeats nothing",
         {text("once"), visual(1), visual(0), visual(0), kTake},
         {{{0, "once"}}}},
        {"a text shown, taken, and its page shown again comes no more",
         {active(1), text("x"), visual(1), kTake, visual(0), visual(1), kTake},
         {{{1, "x"}}, {}}},
        {"texts drawn on the page shown after a flip come at once",
         {visual(1), active(1), text("now"), kTake},
         {{{1, "now"}}}},
        {"off the screen to the left or below: never",
         {text("left", -1, 100), text("below", 0, 400), text("right", 639, 0), kTake},
         {{{0, "right"}}}},
        {"centred so that it starts left of the screen: never",
         {justify(1, 2), text("wide", 2, 50), text("fits", 320, 50), kTake},
         {{{0, "fits"}}}},
        {"empty and null texts: never", {text(""), text(nullptr), text(" "), kTake}, {{{0, " "}}}},
        {"opening the device again drops everything waiting",
         {text("shown"), active(1), text("hidden"), kOpen, visual(1), kTake},
         {{}}},
        {"a page out of range shows nothing new",
         {active(1), text("h"), visual(2), visual(-1), kTake},
         {{}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(play(c.steps), c.expected) << c.name;
    }
}

TEST(DrawnTexts, AtMostTheNewestWaitOnEachSide) {
    const int count = static_cast<int>(GraphicsDevice::kMostTextsWaiting) + 5;
    std::vector<Step> steps;
    std::vector<std::string> names;
    for (int k = 0; k < count; ++k) {
        names.push_back("t" + std::to_string(k));
    }
    // As many again on the hidden page, then that page shown: the newest of all stay.
    for (int k = 0; k < count; ++k) {
        steps.push_back(text(names[k].c_str()));
    }
    steps.push_back(kTake);
    steps.push_back(active(1));
    for (int k = 0; k < count; ++k) {
        steps.push_back(text(names[k].c_str()));
    }
    steps.push_back(visual(1));
    steps.push_back(kTake);
    const Takes takes = play(steps);
    ASSERT_EQ(takes.size(), 2u);
    for (int side = 0; side < 2; ++side) {
        ASSERT_EQ(takes[side].size(), GraphicsDevice::kMostTextsWaiting);
        EXPECT_EQ(takes[side].front().sjis, names[count - GraphicsDevice::kMostTextsWaiting]);
        EXPECT_EQ(takes[side].back().sjis, names[count - 1]);
        EXPECT_EQ(takes[side].back().page, side);
    }
}

}  // namespace
