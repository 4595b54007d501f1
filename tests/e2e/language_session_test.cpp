// Whole sessions in each language and display mode, headless from scripts: every graphics text
// where its window, bar or button puts it (worked out from the text's length and the routine's
// coordinates), the English text plane cell for cell, and the run itself (record and figures)
// the same in every language.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"
#include "native/png_writer.h"
#include "platform/sjis.h"
#include "texts/texts.h"
#include "zepha/program.h"

namespace {

namespace fs = std::filesystem;

using test_support::locate;
using test_support::read_file;

// Pages are 640 by 400 with one byte per pixel, so the pixel at (x, y) is page[y * kWidth + x].
constexpr int kWidth = 640;
// Palette indices, compared directly with the bytes of a page.
constexpr int kBlack = 0, kNavy = 1, kWhite = 15;

// Since right and bottom belong to the box, loops over it use <=, and a text of n columns starting
// at left ends at left + 8 * n - 1.
struct Box {
    int left, top, right, bottom;  // inclusive
};

// Owns one temporary folder in which the program runs and its script leaves its captures. Call run
// first: page, rows and file read what that run wrote there.
class Sessions {
public:
    // The process id keeps test processes running side by side apart, and the name does so for
    // tests within one process. Removing the folder first matters because a failed test leaves its
    // folder behind, and an old capture could otherwise pass for a new one.
    explicit Sessions(const std::string& name) {
        dir_ = fs::temp_directory_path() /
               ("zepha-language-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Sessions() {
        // After a failure the folder stays, so that the captures can be looked at.
        if (!::testing::Test::HasFailure()) {
            fs::remove_all(dir_);
        }
    }
    // A copy would share the folder, and the first of the two destroyed would delete it under the
    // other.
    Sessions(const Sessions&) = delete;
    Sessions& operator=(const Sessions&) = delete;

    test_support::HeadlessOutcome run(const std::string& script, const std::string& options,
                                      const std::string& environment = "") {
        return test_support::run_headless(dir_, ZEPHA_BINARY, script, options, 120, environment);
    }
    std::vector<std::uint8_t> page(const std::string& name) const {
        zepha::hosts::IndexedImage image;
        // read_indexed_png returns its error as text, empty on success. These are EXPECTs because
        // gtest's ASSERT macros need a function returning void; expect_text_at checks the size
        // before it indexes the pixels.
        EXPECT_EQ(zepha::hosts::read_indexed_png((dir_ / name).string(), image), "");
        EXPECT_EQ(image.width, kWidth);
        return image.pixels;
    }
    std::vector<std::string> rows(const std::string& name) const {
        std::istringstream lines(read_file(dir_ / name));
        std::vector<std::string> rows;
        for (std::string line; std::getline(lines, line);) {
            rows.push_back(line);
        }
        EXPECT_EQ(rows.size(), 25u) << name;
        // Callers index rows by number. Padding a short capture with empty rows turns a missing
        // line into a failed comparison instead of a read past the end.
        rows.resize(25);
        return rows;
    }
    std::string file(const std::string& name) const { return read_file(dir_ / name); }

private:
    fs::path dir_;
};

// Within `region`, pixels of `colour` lie only inside `text` (the box a text of `first_px` ...
// `last_px` wide characters takes), and its first and last characters each show some: the text
// is there, whole, and nowhere else.
void expect_text_at(const std::vector<std::uint8_t>& page, const char* what, int colour, Box region,
                    Box text, int first_px, int last_px) {
    SCOPED_TRACE(what);
    // Guards the indexing below: the page must hold 640 * 400 = 256000 pixels. A failed ASSERT
    // returns from this helper only, and the calling test goes on.
    ASSERT_EQ(page.size(), static_cast<std::size_t>(kWidth * 400));
    bool in_first = false, in_last = false;
    // Strays are counted and the first one remembered, so a text drawn in the wrong place gives
    // one message rather than one for each pixel.
    int strays = 0;
    std::string first_stray;
    for (int y = region.top; y <= region.bottom; ++y) {
        for (int x = region.left; x <= region.right; ++x) {
            if (page[y * kWidth + x] != colour) {
                continue;
            }
            const bool inside =
                x >= text.left && x <= text.right && y >= text.top && y <= text.bottom;
            if (!inside) {
                if (strays++ == 0) {
                    first_stray = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
                continue;
            }
            // For ten single-byte columns from x 100 the box runs to 179: the first character is x
            // 100-107 and the last x 172-179. Ink in both shows that the text was cut at neither
            // end.
            in_first = in_first || x < text.left + first_px;
            in_last = in_last || x > text.right - last_px;
        }
    }
    EXPECT_EQ(strays, 0) << "pixels of colour " << colour << " outside x " << text.left << "-"
                         << text.right << ", y " << text.top << "-" << text.bottom
                         << "; the first at " << first_stray;
    EXPECT_TRUE(in_first) << "nothing drawn in the first character from x " << text.left;
    EXPECT_TRUE(in_last) << "nothing drawn in the last character up to x " << text.right;
}

// In Shift-JIS a double-byte character takes two bytes and two 8-pixel columns, so the byte count
// is also the column count and no decoding is needed.
int width_px(std::string_view text) {
    return static_cast<int>(text.size()) * 8;
}
bool is_lead(char byte) {
    return pc98::is_sjis_lead(static_cast<std::uint8_t>(byte));
}
// The widths of a text's first and last characters: 16 pixels for a double-byte one.
int first_px(std::string_view text) {
    return is_lead(text.front()) ? 16 : 8;
}
// Walks from the start because a trail byte can have the value of a lead byte, so the last byte
// alone does not tell. The step is one or two bytes, from the width just found: one single-byte
// character and one double-byte character visit i = 0 and 1, then stop at 3 with 16.
int last_px(std::string_view text) {
    int width = 8;
    for (std::size_t i = 0; i < text.size(); i += width / 8) {
        width = is_lead(text[i]) ? 16 : 8;
    }
    return width;
}

// gwindow's title: white, centred on (x1 + x2) / 2 in the title bar, between its boxes.
void expect_title(const std::vector<std::uint8_t>& page, int x1, int y1, int x2,
                  std::string_view title) {
    // For the main window, x1 = 10 and x2 = 629 give centre 319. A ten-byte title has half = 40,
    // so its box is x 280-359, exactly 80 pixels. The integer division rounds down, which is why
    // the box starts at centre - half + 1.
    const int centre = (x1 + x2) / 2;
    const int half = static_cast<int>(title.size()) * 4;
    expect_text_at(page, "window title", kWhite, {x1 + 24, y1 + 4, x2 - 44, y1 + 22},
                   {centre - half + 1, y1 + 6, centre + half, y1 + 21}, first_px(title),
                   last_px(title));
}

// gwindow's menu words: black from x1 + 28 under the title bar, left of the restore button.
void expect_menu(const std::vector<std::uint8_t>& page, int x1, int y1, int x2,
                 std::string_view menu) {
    // The region is wider than the words, so black ink just before or after them counts as stray.
    // With x1 = 10 the words start at x 38, and a menu of 20 bytes ends at x 197.
    expect_text_at(page, "menu words", kBlack, {x1 + 24, y1 + 25, x2 - 24, y1 + 42},
                   {x1 + 28, y1 + 26, x1 + 27 + width_px(menu), y1 + 41}, first_px(menu),
                   last_px(menu));
}

// Each label of a caption drawn from `x` at y 258, black inside its button's bevel.
void expect_caption(const std::vector<std::uint8_t>& page,
                    const zepha::text_places::CaptionPlace& place, std::string_view caption) {
    // The label's first character after each run of two or more blank columns.
    std::size_t at = 0;
    // Labels are paired with buttons by order: `at` moves past each label as it is checked, so the
    // buttons must be listed in the order of their labels in the caption.
    for (const auto& button : place.buttons) {
        SCOPED_TRACE(std::string("button ") + button.key);
        std::size_t start = caption.find_first_not_of(' ', at);
        // The bytes 81 40 are the double-byte blank of Shift-JIS, which the search for ' ' does
        // not skip. If the caption has fewer labels than there are buttons, start becomes npos and
        // substr throws, which fails the test.
        while (caption.substr(start, 2) == "\x81\x40") {
            start = caption.find_first_not_of(' ', start + 2);
        }
        // A single space stays within a label; two spaces or a double-byte blank end it. A search
        // that finds nothing gives npos, the largest value, so the minimum falls back to the
        // caption's end for the last label.
        std::size_t end = caption.find("  ", start);
        const std::size_t wide_blank = caption.find("\x81\x40", start);
        end = std::min({end, wide_blank, caption.size()});
        const std::string_view label = caption.substr(start, end - start);
        // Byte offset equals column here, so a label starting at byte 6 is expected 48 pixels
        // right of the caption's origin.
        const int left = place.x_px + static_cast<int>(start) * 8;
        expect_text_at(page, std::string(label).c_str(), kBlack,
                       {button.left_px + 3, 253, button.right_px - 3, 277},
                       {left, 258, left + width_px(label) - 1, 273}, first_px(label),
                       last_px(label));
        at = end;
    }
}

struct Case {
    const char* language;
    int mode;
};

// gtest finds this overload by argument lookup and prints the case readably in failure messages,
// instead of dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.language << ", mode " << c.mode;
}

// Gives names such as ja_movement. gtest accepts only letters, digits and underscores here, and
// the names must differ within the suite.
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.language) + (info.param.mode == 1 ? "_movement" : "_split");
}

class WholeSession : public ::testing::TestWithParam<Case> {};

// A form typed to its last answer (mode 1: 100 collisions), the confirmation, the run, the
// closing menu, End and the farewell, with the text plane and the pages taken at each stage.
TEST_P(WholeSession, EveryTextInItsPlace) {
    const Case c = GetParam();
    // The index 0 is a filler, since case_name reads only the parameter. The result also names the
    // session's folder.
    const std::string name = case_name({c, 0});
    Sessions sessions(name);
    // The doubled backslash puts the two characters \n into the script as part of what is typed,
    // while a plain \n ends the script line. The last answer is held back so that form.txt shows
    // the form with one prompt still open. Mode 2 asks for no collision count, so its last answer
    // is the mode itself.
    const std::string answers =
        c.mode == 1 ? "1\\n10\\n5\\n1\\n90\\n0\\n1\\n" : "1\\n10\\n5\\n1\\n0\\n0\\n";
    const std::string last = c.mode == 1 ? "100\\n" : "2\\n";
    auto o = sessions.run("type " + answers +
                              "\ntext form.txt\npage 0 form.png\n"
                              "type " +
                              last +
                              "\ntext confirm.txt\npage 0 confirm.png\n"
                              "type y\n"
                              "text run.txt\npage 0 run0.png\npage 1 run1.png\n"
                              "type q\n"
                              "text menu.txt\npage 0 menu.png\n"
                              "type x\n"
                              "text farewell.txt\n"
                              "type q\n",
                          std::string("--seed 9 --lang ") + c.language);
    // The checks below read the captures, so there is no point in going on when the session did
    // not end as expected.
    ASSERT_EQ(o.status, 1) << o.errors;

    // The program ran as a separate process; this selects the language in the test's own process,
    // so that the expected texts come from the same table.
    ASSERT_TRUE(zepha::set_language(c.language));
    const zepha::Texts& text = zepha::texts();

    const auto form = sessions.page("form.png");
    expect_title(form, 10, 10, 629, text.main_title);
    expect_menu(form, 10, 10, 629, text.menu_widest);
    // The form's window lies over the main window, so one page is checked for the titles and menus
    // of both.
    expect_title(form, 50, 60, 500, text.entry_title);
    expect_menu(form, 50, 60, 500, text.menu_wide);

    const auto confirm = sessions.page("confirm.png");
    expect_title(confirm, 50, 60, 500, text.confirmation_title);
    expect_caption(confirm, zepha::text_places::kCaptions[0], text.confirmation_caption);

    const auto run0 = sessions.page("run0.png");
    expect_title(run0, 10, 10, 629, text.run_title);
    expect_menu(run0, 10, 10, 629, text.menu_widest);
    expect_text_at(run0, "the end of the run", kNavy, {440, 356, 625, 379},
                   {450, 360, 449 + width_px(text.run_ended), 375}, first_px(text.run_ended),
                   last_px(text.run_ended));
    const auto run1 = sessions.page("run1.png");
    expect_title(run1, 10, 10, 629, text.r_title);
    // The widths are given as 8, so this label is expected to begin and end with a single-byte
    // character.
    expect_text_at(run1, "the time axis", kBlack, {566, 356, 625, 379},
                   {570, 360, 569 + width_px(text.time_axis), 375}, 8, 8);

    const auto menu = sessions.page("menu.png");
    expect_title(menu, 50, 60, 400, text.parameters_title);
    expect_menu(menu, 50, 60, 400, text.menu_wide);
    expect_caption(menu, zepha::text_places::kCaptions[1], text.result_menu_caption);

    // `text` is not used after this point: the remaining checks compare with literal English
    // strings.
    zepha::reset_program_state();
    // The pixel checks above cover both languages; the cell checks below have English wording and
    // would fail for Japanese.
    if (std::string_view(c.language) != "en") {
        return;
    }

    // The English text plane, cell for cell: the form's prompts and answers from column 8.
    const std::string at8(8, ' ');
    const auto form_rows = sessions.rows("form.txt");
    std::vector<std::string> prompts = {
        "Mass of a small molecule? 1",
        "Mass of the Brownian particle? 10",
        "Speed of the small molecules? 5",
        "Initial speed of the Brownian particle? 1",
        c.mode == 1 ? "Initial direction (degrees from X axis)? 90"
                    : "Initial direction (degrees from X axis)? 0",
        "X velocity added per collision? 0",
        c.mode == 1 ? "Mode (1: real-time movement, 2: X/Y split)? 1"
                    : "Mode (1: real-time movement, 2: X/Y split)?",
    };
    // This prompt appears in mode 1 alone, and without an answer, because the capture was taken
    // before "100" was typed.
    if (c.mode == 1) {
        prompts.push_back("Number of collisions?");
    }
    for (std::size_t k = 0; k < prompts.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(form_rows[7 + k], at8 + prompts[k]);
    }
    // Nothing follows the open prompt: row 15 is empty after the eight prompts of mode 1, row 14
    // after the seven of mode 2.
    EXPECT_EQ(form_rows[7 + prompts.size()], "");

    // The confirmation repeats the answers with three decimals and turns the direction into
    // radians: 90 degrees is pi / 2, shown as 1.571.
    const std::vector<std::string> echo = {
        "Small molecule mass: 1.000",
        "Brownian particle mass: 10.000",
        "Small molecule speed: 5.000",
        "Brownian particle initial speed: 1.000",
        c.mode == 1 ? "Initial direction: 1.571 (rad)" : "Initial direction: 0.000 (rad)",
        "X velocity added per collision: 0.000",
        c.mode == 1 ? "Mode: real-time movement" : "Mode: X/Y split",
    };
    const auto confirm_rows = sessions.rows("confirm.txt");
    const auto menu_rows = sessions.rows("menu.txt");
    for (std::size_t k = 0; k < echo.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(confirm_rows[7 + k], at8 + echo[k]);
        // The closing menu shows the same list in the same rows as the confirmation.
        EXPECT_EQ(menu_rows[7 + k], at8 + echo[k]);
    }
    EXPECT_EQ(confirm_rows[14], "");

    // The figures of the last collision at column 65; mode 2 always runs 550.
    const auto run_rows = sessions.rows("run.txt");
    const std::string at65(65, ' ');
    // The number is right-aligned in six columns after "No.", so 100 has three blanks before it
    // and the 1 looked for in the trace below has five.
    EXPECT_EQ(run_rows[4], at65 + (c.mode == 1 ? "No.   100" : "No.   550"));
    EXPECT_TRUE(run_rows[5].starts_with(at65 + "R  = ")) << run_rows[5];
    // Twelve columns in all: five for "R  = " and seven for the figure, whose value is not checked
    // here.
    EXPECT_EQ(run_rows[5].size(), 65u + 12u) << run_rows[5];
    EXPECT_EQ(menu_rows[4], run_rows[4]);

    const auto farewell = sessions.rows("farewell.txt");
    EXPECT_EQ(farewell[10], std::string(22, ' ') + "Well done, and thank you.");
    EXPECT_EQ(farewell[12],
              std::string(22, ' ') + "Zepha Ver." ZEPHA_VERSION "  Brownian motion simulator");

    // The trace: the same bytes the text plane shows, each at its cell.
    EXPECT_NE(o.trace.find("\x1b[30m" + locate(8, 7) + "Mass of a small molecule? "),
              std::string::npos);
    EXPECT_NE(o.trace.find(locate(8, 7) + "Small molecule mass: 1.000"), std::string::npos);
    // The text plane keeps just the last collision's number, but the trace still holds the first
    // one, which shows that the count was written along the way.
    EXPECT_NE(o.trace.find(locate(65, 4) + "No.     1"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Languages, WholeSession,
                         ::testing::Values(Case{"ja", 1}, Case{"ja", 2}, Case{"en", 1},
                                           Case{"en", 2}),
                         case_name);

TEST(EnglishSession, TheEndQuestionAndItsAnswer) {
    Sessions sessions("question");
    // The form is answered in full for mode 2, then the confirmation gets x where the whole
    // sessions type y, and that brings up the question.
    auto o = sessions.run(
        "type 1\\n10\\n5\\n1\\n0\\n0\\n2\\n\ntype x\ntext question.txt\n"
        "type y\\n\n",
        "--seed 1 --lang en");
    EXPECT_EQ(o.status, 1) << o.errors;
    const auto rows = sessions.rows("question.txt");
    // The captured row lacks the blank after the colon and the bell; the trace below has both.
    EXPECT_EQ(rows[14], std::string(8, ' ') + "End the program? (Y or N, then Enter):");
    EXPECT_NE(o.trace.find(locate(8, 14) + "\aEnd the program? (Y or N, then Enter): "),
              std::string::npos);
}

// Without --lang the form speaks the locale's language: the first of LC_ALL, LC_MESSAGES and
// LANG set and not empty; --lang speaks over any locale.
TEST(LocaleSession, TheFormSpeaksTheLocalesLanguage) {
    // The environment words follow the env command: -u NAME removes a variable, so whatever the
    // machine running the tests has set cannot decide a case. A locale in a third language, de_DE,
    // expects English, while C or no locale at all expects Japanese.
    const struct {
        const char* environment;
        const char* options;
        std::string_view language;
    } cases[] = {
        {"-u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8", "", "en"},
        {"-u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8", "", "en"},
        {"-u LC_ALL -u LC_MESSAGES LANG=C", "", "ja"},
        {"-u LC_ALL -u LC_MESSAGES -u LANG", "", "ja"},
        {"-u LC_ALL -u LC_MESSAGES LANG=ja_JP.UTF-8", "", "ja"},
        {"-u LC_ALL LC_MESSAGES=en_GB.UTF-8 LANG=ja_JP.UTF-8", "", "en"},
        {"LC_ALL=ja_JP.UTF-8 LC_MESSAGES=en_GB.UTF-8 LANG=en_GB.UTF-8", "", "ja"},
        {"-u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8", "--lang ja", "ja"},
        {"LC_ALL=C", "--lang en", "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.environment) + " " + c.options);
        const zepha::Texts* table = nullptr;
        // Looks the table up by its code without selecting a language in the test process. A code
        // with no table leaves nullptr, which the ASSERT below catches before it is used.
        for (const zepha::Texts* each : zepha::language_tables()) {
            table = each->code == c.language ? each : table;
        }
        ASSERT_NE(table, nullptr);
        Sessions sessions("locale");
        auto o = sessions.run("type q\n", c.options, c.environment);
        // The script runs out while the form is still waiting for its answers, and the status for
        // that is 3, not the 1 of a finished session.
        EXPECT_EQ(o.status, 3) << o.errors;
        EXPECT_NE(o.trace.find(locate(8, 7) + table->prompt_trace_mass), std::string::npos);
    }
}

TEST(EnglishSession, NoMouseDriverSaysSoOnTheFirstLine) {
    Sessions sessions("mouse");
    auto o = sessions.run("text mouse.txt\ntype q\n", "--no-mouse --lang en");
    EXPECT_EQ(o.status, 1) << o.errors;
    // The whole trace is compared, not searched, so anything written besides the message fails the
    // test.
    EXPECT_EQ(o.trace, "Please install the mouse driver (mouse.sys)!\n");
    EXPECT_EQ(sessions.rows("mouse.txt")[0], "Please install the mouse driver (mouse.sys)!");
}

// The same seed and form give the same run in every language: the same record, and the same
// pages but for the texts (the title bar and menu row of the main window, the end message).
class SameRun : public ::testing::TestWithParam<int> {};

TEST_P(SameRun, InEveryLanguageButForTheTexts) {
    const int mode = GetParam();
    Sessions sessions(std::string("same-run-") + std::to_string(mode));
    // Mode 1 ends with the number of collisions, 1000; the mode 2 form has no such answer.
    const std::string form = mode == 1 ? "type 1\\n10\\n5\\n1\\n30\\n0.5\\n1\\n1000\\n\n"
                                       : "type 1\\n10\\n5\\n1\\n30\\n0.5\\n2\\n\n";
    // Indexed as pages[language][page], with 0 for Japanese and 1 for English.
    std::vector<std::vector<std::uint8_t>> pages[2];
    std::string records[2];
    for (int k = 0; k < 2; ++k) {
        const std::string language = k == 0 ? "ja" : "en";
        SCOPED_TRACE(language);
        auto o = sessions.run(form + "type y\ntext end.txt\npage 0 " + language + "0.png\npage 1 " +
                                  language + "1.png\ntype q\ntype x\ntype q\n",
                              "--seed 4321 --record " + language + ".csv --lang " + language);
        ASSERT_EQ(o.status, 1) << o.errors;
        pages[k] = {sessions.page(language + "0.png"), sessions.page(language + "1.png")};
        records[k] = sessions.file(language + ".csv");
    }
    // Two empty or broken-off records would also be equal, so the comparison counts only once the
    // record has a real size.
    EXPECT_GT(records[0].size(), 1000u);
    EXPECT_EQ(records[0], records[1]);

    // Both boxes are masked on both pages. A difference anywhere else means that the language
    // changed the drawing of the run itself.
    const Box texts_of_page[] = {
        {10, 13, 629, 53},     // the main window's title bar and menu row
        {450, 360, 625, 375},  // the end message
    };
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        int differing_texts = 0;
        std::string first;
        int differing = 0;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool same = pages[0][p][y * kWidth + x] == pages[1][p][y * kWidth + x];
                bool masked = false;
                for (const Box& box : texts_of_page) {
                    masked = masked ||
                             (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom);
                }
                // Differences inside the boxes are expected and counted apart. Outside them,
                // differing++ is reached only for unequal pixels, and its old value of 0 marks the
                // first one, whose position goes into the message.
                if (masked) {
                    differing_texts += same ? 0 : 1;
                } else if (!same && differing++ == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
        EXPECT_EQ(differing, 0) << "the first differing pixel at " << first;
        // The texts do differ, so the comparison did look at two languages.
        EXPECT_GT(differing_texts, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SameRun, ::testing::Values(1, 2));

}  // namespace
