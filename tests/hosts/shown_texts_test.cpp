// What a host reads of the texts the program draws, through the graphics device's report and the
// text plane's converter: Shift-JIS to UTF-8 as the plane's cells are, a caption over its shadow
// once, and in a whole session, in each language, the windows' titles, the bars' captions and
// the run's end message at the moments they come into view, the hidden R page's not before it
// is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/machine.h"
#include "shared/runner.h"
#include "shared/text_plane_text.h"
#include "shared/wait_policy.h"
#include "texts/texts.h"
#include "zepha/languages.h"
#include "zepha/program.h"

namespace {

using zepha::hosts::sjis_text_utf8;
using zepha::hosts::take_shown_texts_utf8;

TEST(ShownTexts, ShiftJisBecomesTheCharactersTheDeviceDraws) {
    struct Case {
        const char* sjis;
        const char* utf8;
    };
    const Case cases[] = {
        {"OK (Y)", "OK (Y)"},
        {"\x8f\x49\x97\xb9", "終了"},  // a pair each
        {"\x82\x60(X)", "Ａ(X)"},      // a full-width letter, then ASCII
        {"\xb1\xb2", "ｱｲ"},            // half-width katakana
        {"\x81", "\xEF\xBF\xBD"},      // a lead at the end: one box
        {
            "\x81 (",
            "\xEF\xBF\xBD (",
        },                             // a lead before no trail: a box, then the rest
        {"\x85\x40", "\xEF\xBF\xBD"},  // a pair that names no character
        {"\x7f", "\xEF\xBF\xBD"},      // a control byte the font has not
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sjis_text_utf8(c.sjis), c.utf8) << c.sjis;
    }
}

TEST(ShownTexts, ACaptionOverItsShadowCountsOnce) {
    pc98::GraphicsDevice device;
    device.open();
    std::vector<std::string> out{"before"};
    take_shown_texts_utf8(device, out);
    EXPECT_EQ(out, std::vector<std::string>{"before"}) << "nothing shown, nothing added";
    for (const char* text : {"A", "A", "B", "A", "B", "B"}) {
        device.out_text(100, 100, text);
    }
    take_shown_texts_utf8(device, out);
    EXPECT_EQ(out, (std::vector<std::string>{"before", "A", "B", "A", "B"}));
    take_shown_texts_utf8(device, out);
    EXPECT_EQ(out.size(), 5u) << "each text is taken once";
}

// Runs the program, typing each step's keys when it waits with nothing to take, and keeps the
// texts that came into view before each step: what a reader would have heard by then.
class ReadingHost final : public zepha::hosts::ProgramHost {
public:
    explicit ReadingHost(std::vector<std::string> steps) : steps_(std::move(steps)) {}

    void attach(pc98::Machine& machine) override { machine_ = &machine; }
    void on_wait(pc98::WaitKind kind, bool idle) override {
        take_shown_texts_utf8(machine_->graphics(), heard_);
        if (!zepha::hosts::WaitPolicy::program_waits(kind, idle) || !machine_->keyboard().empty()) {
            return;
        }
        moments.push_back(heard_);
        heard_.clear();
        if (next_ == steps_.size()) {
            throw pc98::ProgramExit{kOutOfSteps};
        }
        for (char c : steps_[next_++]) {
            machine_->keyboard().press(c == '\n' ? 28 : static_cast<unsigned char>(c));
        }
    }
    void on_bell() override {}

    static constexpr int kOutOfSteps = 99;
    // The texts heard before each step, and after the last.
    std::vector<std::vector<std::string>> moments;

private:
    pc98::Machine* machine_ = nullptr;
    std::vector<std::string> steps_;
    std::size_t next_ = 0;
    std::vector<std::string> heard_;
};

bool heard(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(ShownTexts, ASessionIsHeardAsItIsDrawnInEachLanguage) {
    for (std::string_view code : zepha::language_codes()) {
        SCOPED_TRACE(std::string(code));
        zepha::hosts::Options options;
        options.seed = 3;
        options.speed = 0;
        options.headless = true;
        options.language = std::string(code);
        // The form, OK, on from the end of the run, the R page from the closing menu, on, End, on
        // from the farewell.
        ReadingHost host({"0.1\n100\n10\n0\n0\n0\n1\n30\n", "y", " ", "r", " ", "x", " "});
        EXPECT_EQ(zepha::hosts::run_program(host, options, zepha::program_main), 1);
        ASSERT_TRUE(zepha::set_language(code));
        const zepha::Texts& text = zepha::texts();
        auto said = [](const char* sjis) { return sjis_text_utf8(sjis); };

        const auto& moments = host.moments;
        ASSERT_GE(moments.size(), 7u);
        // At the form's first question: the main window and the entry window with their menus.
        EXPECT_TRUE(heard(moments[0], said(text.main_title)));
        EXPECT_TRUE(heard(moments[0], said(text.entry_title)));
        // The form's answers are typed at once; the bar waits after them.
        EXPECT_TRUE(heard(moments[1], said(text.confirmation_title)));
        EXPECT_TRUE(heard(moments[1], said(text.confirmation_caption)));
        EXPECT_EQ(moments[1].back(), said(text.confirmation_caption));
        // The run's window, and at its end the message, last; the R page was drawn hidden.
        EXPECT_TRUE(heard(moments[2], said(text.run_title)));
        EXPECT_EQ(moments[2].back(), said(text.run_ended));
        EXPECT_FALSE(heard(moments[2], said(text.r_title)));
        // The closing menu.
        EXPECT_TRUE(heard(moments[3], said(text.result_menu_caption)));
        // R shows the R page: its window's title comes now.
        EXPECT_TRUE(heard(moments[4], said(text.r_title)));
        // The closing menu over the R page, then End: the farewell is the text plane's.
        EXPECT_TRUE(heard(moments[5], said(text.result_menu_caption)));
        if (code == "ja") {
            EXPECT_EQ(moments[2].back(), "処理が終了しました。");
            EXPECT_TRUE(heard(moments[1], " ＯＫ (Y)         再入力 (N)    　  終了 (X)"));
        }
    }
}

}  // namespace
