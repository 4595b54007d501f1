// Whole sessions of the program, run headless from scripts with a fixed seed, checked by exit
// status, the exact bytes sent to the text plane, the text plane and the graphics pages.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"
#include "native/png_writer.h"
#include "platform/sjis_text.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

using Outcome = test_support::HeadlessOutcome;
using test_support::count;
using test_support::locate;
using test_support::read_file;

class Session : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }

    Outcome run(const std::string& script, const std::string& options = "--seed 1") {
        return test_support::run_headless(dir, ZEPHA_BINARY, script, options, 120);
    }

    std::vector<std::uint8_t> page(const std::string& name) {
        zepha::hosts::IndexedImage image;
        std::string error = zepha::hosts::read_indexed_png(path(name), image);
        EXPECT_EQ(error, "");
        return image.pixels;
    }

    test_support::TempFolder folder_{"session"};
    const fs::path dir = folder_.path();
};

const std::string kColour0 = "\x1b[30m";
const std::string kColour7 = "\x1b[m";
const std::string kBellsTwice = locate(1, 1) + "\a\a\n";
const std::string kEndPrompt = "Warning! Really End ?(Y or N) : ";
// An output command waits until the program is idle, which a run never is: after it, the next
// key reaches the end message instead of the run loop.
const std::string kAfterTheRun = "text run-end.txt\n";

// A movement-mode form: mt 1, mb 10, ut 5, vb 1, angle 90, push 0, mode 1, 100.7 collisions.
const std::string kMovementForm = "type 1\\n10\\n5\\n1\\n90\\n0\\n1\\n100.7\\n\n";
const std::string kSplitForm = "type 1\\n10\\n5\\n1\\n0\\n0\\n2\\n\n";

TEST_F(Session, MovementModeFromFormToFarewell) {
    Outcome o = run(kMovementForm + "type y\n" +  // OK
                    kAfterTheRun +
                    "type q\n"  // the end message waits for any key
                    "type x\n"  // End on the closing menu
                    "text farewell.txt\n"
                    "type q\n");
    EXPECT_EQ(o.status, 1) << o.errors;

    // The form: colour 0, then each prompt at column 8 of its row, in order.
    std::size_t at = o.trace.find(kColour0 + locate(8, 7) + SJIS("微量分子の質量は？： "));
    ASSERT_NE(at, std::string::npos);
    const char* prompts[] = {
        SJIS("ブラウン分子の質量は？： "),
        SJIS("微量分子の初期速度ベクトルは？： "),
        SJIS("ブラウン分子の初期速度ベクトルは？： "),
        SJIS("Ｘ軸からの角度は？： "),
        SJIS("Ｘ軸方向　外力？： "),
        SJIS("リアルタイム移動…１　Ｘ／Ｙ分割表示…２　: "),
        SJIS("何回繰り返しますか？： "),
    };
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        at = o.trace.find(locate(8, 8 + k) + prompts[k], at);
        ASSERT_NE(at, std::string::npos);
    }
    // The angle is echoed in radians.
    EXPECT_NE(o.trace.find(locate(8, 11) + SJIS("Ｘ軸からの角度は、1.571 (rad)")),
              std::string::npos);
    // 100.7 gives 100 collisions, each echoed at column 65.
    EXPECT_NE(o.trace.find(locate(65, 4) + "No.     1"), std::string::npos);
    EXPECT_NE(o.trace.find(locate(65, 4) + "No.   100"), std::string::npos);
    EXPECT_EQ(o.trace.find("No.   101"), std::string::npos);
    EXPECT_EQ(count(o.trace, locate(65, 5) + "R  = "), 200);
    // The farewell: cleared screen, colour 7, the line at column 22 of row 10, one more line.
    EXPECT_NE(o.trace.find(locate(22, 10) + kColour7 + SJIS("お 疲 れ さ ま で し た 。")),
              std::string::npos);
    std::string farewell = read_file(path("farewell.txt"));
    std::istringstream lines(farewell);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line)) {
        rows.push_back(line);
    }
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[10], std::string(22, ' ') + "お 疲 れ さ ま で し た 。");
    EXPECT_NE(rows[12].find("Zepha"), std::string::npos);
    EXPECT_NE(rows[12].find("1.0"), std::string::npos);
}

TEST_F(Session, SplitModeRunsFiveHundredFiftyCollisions) {
    Outcome o = run(kSplitForm + "type y\n" + kAfterTheRun + "type q\ntype x\ntype q\n");
    EXPECT_EQ(o.status, 1) << o.errors;
    EXPECT_EQ(o.trace.find(SJIS("何回繰り返しますか？： ")), std::string::npos);
    EXPECT_NE(o.trace.find("No.   550"), std::string::npos);
    EXPECT_EQ(o.trace.find("No.   551"), std::string::npos);
}

TEST_F(Session, FewerThanOneCollisionGoesStraightToTheEndMessage) {
    Outcome o = run("type 1\\n10\\n5\\n1\\n0\\n0\\n1\\n0.5\\n\ntype y\n" + kAfterTheRun +
                    "type q\ntype x\ntype q\n");
    EXPECT_EQ(o.status, 1) << o.errors;
    EXPECT_EQ(o.trace.find("No."), std::string::npos);
}

TEST_F(Session, ReenterAndNoToTheEndQuestionBringBackTheWholeForm) {
    Outcome o = run(kSplitForm + "type n\n" + kSplitForm + "type x\ntype N\\n\n" + kSplitForm +
                    "type x\ntype Y\\n\n");
    EXPECT_EQ(o.status, 1) << o.errors;
    EXPECT_EQ(count(o.trace, locate(8, 7) + SJIS("微量分子の質量は？： ")), 3);
    // The line end left by the form's last field is read by the first prompt of each visit,
    // which therefore comes twice, as with the standard input stream.
    EXPECT_EQ(count(o.trace, locate(8, 14) + "\a" + kEndPrompt), 4);
    EXPECT_EQ(o.trace.find("No."), std::string::npos);
}

TEST_F(Session, YesToTheEndQuestionEndsAtOnce) {
    Outcome o = run(kSplitForm + "type x\ntype y\\n\n");
    EXPECT_EQ(o.status, 1) << o.errors;
    EXPECT_NE(o.trace.find(locate(8, 14) + "\a" + kEndPrompt), std::string::npos);
}

TEST_F(Session, AnUnrecognisedAnswerIsReadWithItsLineEndAndPromptsTwice) {
    Outcome o = run(kSplitForm + "type x\ntype q\\n\ntype y\\n\n");
    EXPECT_EQ(o.status, 1) << o.errors;
    // Once for the form's pending line end, then "q", then its line end, then "y".
    EXPECT_EQ(count(o.trace, locate(8, 14) + "\a" + kEndPrompt), 4);
}

TEST_F(Session, UnlistedKeysRingTwiceAndChooseNothing) {
    Outcome o =
        run(kSplitForm + "type q\ntype y\n" + kAfterTheRun + "type q\ntype z\ntype x\ntype q\n");
    EXPECT_EQ(o.status, 1) << o.errors;
    // One at the confirmation bar, one on the closing menu.
    EXPECT_EQ(count(o.trace, kBellsTwice), 2);
}

TEST_F(Session, EnterChoosesTheFirstButtonOfBothBars) {
    Outcome o = run(kSplitForm + "key enter\n" +  // OK
                    kAfterTheRun +
                    "type q\n"     // end message
                    "key enter\n"  // Graph: page 0 alone
                    "page 0 graph.png\n"
                    "type q\n"  // back to the menu
                    "type x\ntype q\n");
    EXPECT_EQ(o.status, 1) << o.errors;
    EXPECT_NE(o.trace.find("No.   550"), std::string::npos);
}

TEST_F(Session, MouseClicksOnBothBars) {
    // Confirmation bar buttons span x 90-190, 230-330, 370-470 on rows 250-280.
    Outcome o =
        run(kSplitForm +
                "click 90 265\n"                            // on an outline: nothing
                "click 210 265\n"                           // in a gap: nothing
                "move 140 265\ndown\nmove 400 100\nup\n" +  // pressed on OK, released off it
                kAfterTheRun +
                "type q\n"
                "click 300 265\n"  // result-menu bar: button 3 (End) spans 290-380
                "type q\n",
            "--seed 7");
    EXPECT_EQ(o.status, 1) << o.errors;
    EXPECT_NE(o.trace.find("No.   550"), std::string::npos);
    EXPECT_NE(o.trace.find(SJIS("お 疲 れ さ ま で し た 。")), std::string::npos);
}

TEST_F(Session, SpaceAndDDuringARunLeaveTheSamePagesAsARunWithout) {
    const std::string tail = "type q\ntype x\ntype q\n";
    Outcome plain = run(kMovementForm + "type y\n" + kAfterTheRun +
                        "page 0 plain0.png\npage 1 plain1.png\n" + tail);
    ASSERT_EQ(plain.status, 1) << plain.errors;
    Outcome flipped = run(kMovementForm +
                          "type y\npolls 10\nkey space\npolls 10\ntype D\npolls 1\ntype q\n"
                          "polls 10\ntype d\ntype q\n" +
                          kAfterTheRun + "page 0 flipped0.png\npage 1 flipped1.png\n" + tail);
    ASSERT_EQ(flipped.status, 1) << flipped.errors;
    EXPECT_EQ(page("plain0.png"), page("flipped0.png"));
    EXPECT_EQ(page("plain1.png"), page("flipped1.png"));
    // D opened the result window twice; no key ended the run early.
    EXPECT_NE(flipped.trace.find("No.   100"), std::string::npos);
}

TEST_F(Session, AHeldLeftButtonPausesTheRunWithThePointerShown) {
    Outcome o = run(kMovementForm + "type y\npolls 20\ndown\npolls 5\nup\n" + kAfterTheRun +
                    "type q\ntype x\ntype q\n");
    EXPECT_EQ(o.status, 1) << o.errors;
    EXPECT_NE(o.trace.find("No.   100"), std::string::npos);
}

TEST_F(Session, ASeedGivesTheSameRunBitForBit) {
    const std::string script =
        kMovementForm + "type y\n" + kAfterTheRun + "type q\ntype x\ntype q\n";
    Outcome a = run(script, "--seed 321");
    Outcome b = run(script, "--seed 321");
    Outcome c = run(script, "--seed 322");
    EXPECT_EQ(a.trace, b.trace);
    EXPECT_NE(a.trace, c.trace);
}

TEST_F(Session, NoMouseDriverEndsAfterTheMessageAndOneKey) {
    Outcome o = run("type q\n", "--no-mouse");
    EXPECT_EQ(o.status, 1) << o.errors;
    EXPECT_EQ(o.trace, SJIS("mouse.sys をデバイスしてください！\n"));
}

}  // namespace
