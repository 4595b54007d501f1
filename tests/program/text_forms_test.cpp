// The parameter form, the echo lines and their blanking, checked as bytes at their places on
// the text plane.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/machine.h"
#include "platform/sjis_text.h"
#include "routines.h"
#include "test_host.h"

namespace {

using zepha::testing::TestHost;

// Drives the parameter form and its echo through a machine built on a test host, then reads back
// the text plane as Shift-JIS bytes. Input tests queue keystrokes first, call `fill_form`, and
// check the values, the rows and the bell count. Output tests call `result` or `clr_txt` directly
// and compare rows. The routines are given no machine, so the constructor must make this one
// current before any of them runs.
class TextForms : public ::testing::Test {
protected:
    TextForms() : machine(host) { machine.make_current(); }

    // The bytes shown on a row from a column on, trailing blanks dropped.
    std::string row_text(int row, int column = 0) const {
        std::string s;
        for (int c = column; c < pc98::Console::kColumns; ++c) {
            const pc98::Cell& cell = machine.console().cell(c, row);
            // The Lead cell already supplied both bytes of a double-byte character, so adding its
            // Trail cell would corrupt the string.
            if (cell.kind == pc98::CellKind::Trail) {
                continue;
            }
            s += static_cast<char>(cell.bytes[0]);
            if (cell.kind == pc98::CellKind::Lead) {
                s += static_cast<char>(cell.bytes[1]);
            }
        }
        while (!s.empty() && s.back() == ' ') {
            s.pop_back();
        }
        return s;
    }

    // The same, with trailing ideographic blanks dropped as well.
    std::string shown_text(int row) const {
        // Both kinds of blank can alternate at the end of a row, so the loop strips either until
        // neither is left: "A", 81 40, space, 81 40 comes back as "A".
        std::string s = row_text(row);
        for (;;) {
            if (!s.empty() && s.back() == ' ') {
                s.pop_back();
            } else if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\x81\x40") == 0) {
                s.resize(s.size() - 2);
            } else {
                return s;
            }
        }
    }

    struct Values {
        // No test types -1, so a field the form never stored stands out.
        double mt = -1, mb = -1, ut = -1, vb = -1, ai = -1, ax = -1;
        int ch = -1;
        double no = 550.0;
    };
    void fill_form(Values& v) {
        zepha::dat_in(&v.mt, &v.mb, &v.ut, &v.vb, &v.ai, &v.ax, &v.ch, &v.no);
    }

    // Must stay declared before `machine`, which is constructed from it; members are built in
    // declaration order.
    TestHost host;
    pc98::Machine machine;
};

// In the order the form asks: entry k belongs on row 7 + k. The closing blank matters because the
// typed answer follows it directly.
const std::string kPrompts[] = {
    SJIS("微量分子の質量は？： "),
    SJIS("ブラウン分子の質量は？： "),
    SJIS("微量分子の初期速度ベクトルは？： "),
    SJIS("ブラウン分子の初期速度ベクトルは？： "),
    SJIS("Ｘ軸からの角度は？： "),
    SJIS("Ｘ軸方向　外力？： "),
    SJIS("リアルタイム移動…１　Ｘ／Ｙ分割表示…２　: "),
    SJIS("何回繰り返しますか？： "),
};

TEST_F(TextForms, MovementModeAsksEightFieldsAtColumn8) {
    // The seventh answer, 1, picks the mode that also asks for the repeat count, so an eighth
    // answer is queued.
    zepha::testing::type(machine, "1\n2\n3\n4\n90\n0.5\n1\n100.7\n");
    Values v;
    fill_form(v);
    EXPECT_EQ(v.mt, 1);
    EXPECT_EQ(v.mb, 2);
    EXPECT_EQ(v.ut, 3);
    EXPECT_EQ(v.vb, 4);
    EXPECT_EQ(v.ai, 90);
    EXPECT_EQ(v.ax, 0.5);
    EXPECT_EQ(v.ch, 1);
    EXPECT_EQ(v.no, 100.7);
    const char* typed[] = {"1", "2", "3", "4", "90", "0.5", "1", "100.7"};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(row_text(7 + k), std::string(8, ' ') + kPrompts[k] + typed[k]);
    }
    EXPECT_EQ(machine.console().colour(), pc98::TextColour::Black);
    EXPECT_EQ(host.bells, 0);
}

TEST_F(TextForms, OtherModesAskSevenFieldsAndKeepTheCount) {
    for (const char* mode : {"2", "0", "7"}) {
        SCOPED_TRACE(mode);
        machine.console().clear();
        zepha::testing::type(machine, std::string("1\n1\n1\n1\n1\n1\n") + mode + "\n");
        Values v;
        fill_form(v);
        EXPECT_EQ(v.no, 550.0);
        // Row 14 is where the eighth prompt would stand (7 + 7).
        EXPECT_EQ(row_text(14), "");
        // Nothing left over shows that the form read all seven answers, line end included.
        EXPECT_TRUE(machine.keyboard().empty());
    }
}

TEST_F(TextForms, FieldsMayComeOnOneLineOrAcrossBlankLines) {
    zepha::testing::type(machine, "1 2\n\n\n3 4 5 6 2\n");
    Values v;
    fill_form(v);
    EXPECT_EQ(v.mb, 2);
    EXPECT_EQ(v.ut, 3);
    EXPECT_EQ(v.ch, 2);
}

TEST_F(TextForms, TextThatDoesNotConvertIsAskedAgainWithTheBell) {
    // Letters for the first field: the line is thrown away and the field asked again in place.
    zepha::testing::type(machine, "abc\n1.5\n2\n3\n4\n5\n6\nx\n2\n");
    Values v;
    fill_form(v);
    EXPECT_EQ(v.mt, 1.5);
    EXPECT_EQ(v.ch, 2);
    EXPECT_EQ(host.bells, 2);
    EXPECT_EQ(row_text(7), std::string(8, ' ') + kPrompts[0] + "1.5");
    EXPECT_EQ(row_text(13), std::string(8, ' ') + kPrompts[6] + "2");
}

TEST_F(TextForms, ALineThatConvertsInPartLeavesTheRestForTheNextField) {
    // "12abc": 12 for the first field, "abc" fails the second, which is asked again.
    zepha::testing::type(machine, "12abc\n7\n3\n4\n5\n6\n2\n");
    Values v;
    v.mb = 42;
    fill_form(v);
    EXPECT_EQ(v.mt, 12);
    EXPECT_EQ(v.mb, 7);
    EXPECT_EQ(host.bells, 1);
}

TEST_F(TextForms, AFailedFieldKeepsItsValueUntilAnswered) {
    zepha::testing::type(machine, "zzz\n");
    Values v;
    v.mt = 3.25;
    EXPECT_THROW(fill_form(v), pc98::ProgramExit);  // no more keys
    EXPECT_EQ(v.mt, 3.25);
}

TEST_F(TextForms, ResultEchoesSevenLinesWithTheAngleAsGiven) {
    // 90 degrees is passed in radians, 1.5708, and echoed to three decimals as 1.571.
    zepha::result(1, 2, 3, 4, 90 * 3.141592653589793 / 180.0, 0.5, 1);
    const std::string pad(8, ' ');
    EXPECT_EQ(shown_text(7), pad + SJIS("微量分子の質量は、1.000"));
    EXPECT_EQ(shown_text(8), pad + SJIS("ブラウン分子の質量は、2.000"));
    EXPECT_EQ(shown_text(9), pad + SJIS("微量分子の初期速度ベクトルは、3.000"));
    EXPECT_EQ(shown_text(10), pad + SJIS("ブラウン分子の初期速度ベクトルは、4.000"));
    EXPECT_EQ(shown_text(11), pad + SJIS("Ｘ軸からの角度は、1.571 (rad)"));
    EXPECT_EQ(shown_text(12), pad + SJIS("Ｘ軸方向　外力は、0.500"));
    EXPECT_EQ(shown_text(13), pad + SJIS("モード：リアルタイム移動表示"));
    // Any mode but 1 gets the split-display label, even 3, which the prompt does not offer.
    for (int ch : {0, 2, 3}) {
        zepha::result(1, 2, 3, 4, 0, 0, ch);
        EXPECT_EQ(shown_text(13), pad + SJIS("モード：Ｘ／Ｙ分割表示")) << ch;
    }
}

TEST_F(TextForms, EchoNeverTruncatesAndBlanksTheOldLinesFirst) {
    zepha::result(123456.789, 2, 3, 4, 0, 0, 1);
    EXPECT_EQ(shown_text(7), std::string(8, ' ') + SJIS("微量分子の質量は、123456.789"));
    zepha::result(1, 2, 3, 4, 0, 0, 2);
    // The new text covers columns 8 to 30; its last digit lands on the left half of an
    // ideographic blank, whose right half (column 31) then shows as a plain blank.
    std::string blanks;
    // Blanking puts 22 ideographic blanks on columns 8 to 51. Those on columns 8 to 31 are
    // overwritten or broken by the new text, leaving (51 - 31) / 2 = 10 whole ones.
    for (int k = 0; k < 10; ++k) {
        blanks += SJIS("　");
    }
    EXPECT_EQ(row_text(7, 8), std::string(SJIS("微量分子の質量は、1.000")) + " " + blanks);
}

TEST_F(TextForms, ClrTxtCoversRows7To13Columns8To51AndLeavesRow14) {
    // Every row is filled, so a blank written outside the intended block would show as a missing
    // Z.
    for (int row = 0; row < 25; ++row) {
        zepha::locate(0, row);
        pc98::printf("%s", std::string(79, 'Z').c_str());
    }
    zepha::clr_txt();
    const std::string blanks = [] {
        std::string s;
        // 22 double-width blanks make 44 columns, 8 to 51.
        for (int k = 0; k < 22; ++k)
            s += SJIS("　");
        return s;
    }();
    for (int row = 7; row <= 13; ++row) {
        // The Zs on columns 52 to 78 (79 - 52 = 27) must survive.
        EXPECT_EQ(row_text(row), std::string(8, 'Z') + blanks + std::string(79 - 52, 'Z')) << row;
    }
    EXPECT_EQ(row_text(14), std::string(79, 'Z'));
    EXPECT_EQ(row_text(6), std::string(79, 'Z'));
}

}  // namespace
