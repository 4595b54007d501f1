// Whatever a class types, clicks or closes, the program ends with the right exit status, on a
// screen it can show (the form asking again, a bar waiting, a run drawing, the closing menu or
// the farewell), and never hangs: each case is a headless script run by the program binary under
// a time limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"
#include "machine_fixture.h"
#include "native/png_writer.h"
#include "platform/sjis_text.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEnded = 1;   // every end of the program
constexpr int kUsedUp = 3;  // the script ran out while the program waits for input
constexpr int kTimeLimitSeconds = 60;

using test_support::count;
using test_support::locate;
using test_support::read_file;

struct Outcome : test_support::HeadlessOutcome {
    fs::path dir;

    // A text dump as its 25 rows.
    std::vector<std::string> rows(const std::string& name) const {
        std::ifstream in(dir / name);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            lines.push_back(line);
        }
        return lines;
    }
    zepha::hosts::IndexedImage page(const std::string& name) const {
        zepha::hosts::IndexedImage image;
        const std::string error = zepha::hosts::read_indexed_png((dir / name).string(), image);
        EXPECT_EQ(error, "") << name;
        return image;
    }
};

struct Case {
    std::string name;
    std::string script;
    int status;
    std::function<void(const Outcome&)> check;
    std::string options = "--seed 1";
};

const std::string kBellsTwice = locate(1, 1) + "\a\a\n";
const std::string kEndPrompt = locate(8, 14) + "\a" + "Warning! Really End ?(Y or N) : ";

// Row `row` of a dump shows `text` from column `column`; the columns before it hold
// single-width characters only, so a column is a byte there.
void expect_at(const std::vector<std::string>& rows, int row, int column, const std::string& text,
               const std::string& dump) {
    ASSERT_EQ(rows.size(), 25u) << dump << " is not a dump of 25 rows";
    const std::string& line = rows[static_cast<std::size_t>(row)];
    EXPECT_TRUE(line.size() >= static_cast<std::size_t>(column) &&
                line.compare(static_cast<std::size_t>(column), text.size(), text) == 0)
        << dump << " row " << row << " column " << column << ": expected \"" << text
        << "\", the row reads \"" << line << "\"";
}

// Row `row` of a dump holds `text` somewhere, or nowhere.
void expect_in_row(const std::vector<std::string>& rows, int row, const std::string& text,
                   bool present, const std::string& dump) {
    ASSERT_EQ(rows.size(), 25u) << dump << " is not a dump of 25 rows";
    const std::string& line = rows[static_cast<std::size_t>(row)];
    EXPECT_EQ(line.find(text) != std::string::npos, present)
        << dump << " row " << row << (present ? " lacks" : " still shows") << " \"" << text
        << "\": \"" << line << "\"";
}

void expect_blank(const std::vector<std::string>& rows, int row, const std::string& dump) {
    ASSERT_EQ(rows.size(), 25u) << dump << " is not a dump of 25 rows";
    EXPECT_EQ(rows[static_cast<std::size_t>(row)], "") << dump << " row " << row;
}

// Two page dumps hold the same colour numbers; otherwise names the first pixel that differs.
void expect_same_page(const Outcome& o, const std::string& before, const std::string& after) {
    EXPECT_TRUE(test_support::same_pixels(o.page(before).pixels, o.page(after).pixels))
        << after << " against " << before;
}

void expect_no_colour(const Outcome& o, const std::string& name, int colour) {
    const auto image = o.page(name);
    ASSERT_EQ(image.pixels.size(), 640u * 400u) << name;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        if (image.pixels[i] == colour) {
            ADD_FAILURE() << name << ": pixel (" << i % 640 << ", " << i / 640 << ") has colour "
                          << colour;
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The form. Each field has a row, a prompt and a place in the echo of the confirmation window.

struct Field {
    const char* name;
    int row;
    const char* prompt;  // Shift-JIS, as sent to the text plane
    const char* echo;    // UTF-8, as the text dump shows the echo line before its value
    const char* good;    // a value typed for it when it is not under test
    const char* good_echo;
};

const Field kFields[] = {
    {"mt", 7, SJIS("微量分子の質量は？： "), "微量分子の質量は、", "1", "1.000"},
    {"mb", 8, SJIS("ブラウン分子の質量は？： "), "ブラウン分子の質量は、", "10", "10.000"},
    {"ut", 9, SJIS("微量分子の初期速度ベクトルは？： "), "微量分子の初期速度ベクトルは、", "5",
     "5.000"},
    {"vb", 10, SJIS("ブラウン分子の初期速度ベクトルは？： "), "ブラウン分子の初期速度ベクトルは、",
     "1", "1.000"},
    // The angle is typed in degrees and echoed in radians.
    {"ai", 11, SJIS("Ｘ軸からの角度は？： "), "Ｘ軸からの角度は、", "90", "1.571 (rad)"},
    {"ax", 12, SJIS("Ｘ軸方向　外力？： "), "Ｘ軸方向　外力は、", "0", "0.000"},
    {"ch", 13, SJIS("リアルタイム移動…１　Ｘ／Ｙ分割表示…２　: "), nullptr, "1", nullptr},
    {"no", 14, SJIS("何回繰り返しますか？： "), nullptr, "100", nullptr},
};
constexpr int kModeField = 6;
constexpr int kCountField = 7;
const std::string kMovementLine = "モード：リアルタイム移動表示";
const std::string kSplitLine = "モード：Ｘ／Ｙ分割表示";

std::string type_line(const std::string& text) {
    return "type " + text + "\\n\n";
}

// The form with good values from field `first` on, as script lines.
std::string good_form(int first = 0) {
    std::string script;
    for (int k = first; k < static_cast<int>(std::size(kFields)); ++k) {
        script += type_line(kFields[k].good);
    }
    return script;
}

// What becomes of a line typed into a field.
enum class Fate {
    Stored,   // converts: the field takes it and the form goes on
    Retried,  // converts nothing: dropped with the bell, the field is asked again
    Skipped,  // only white space: the read goes on waiting, on the next row
};

struct BadLine {
    const char* name;
    std::string typed;  // script text for `type`, without its line end
    Fate real_fate;
    const char* real_echo;  // how a stored real is echoed with "%5.3lf"
    Fate integer_fate;
    int integer_value;  // what %d stores when it is Stored
};

const BadLine kBadLines[] = {
    {"empty_line", "", Fate::Skipped, nullptr, Fate::Skipped, 0},
    {"letters", "abc", Fate::Retried, nullptr, Fate::Retried, 0},
    {"nan", "nan", Fate::Stored, "  nan", Fate::Retried, 0},
    {"inf", "inf", Fate::Stored, "  inf", Fate::Retried, 0},
    {"minus_inf", "-inf", Fate::Stored, " -inf", Fate::Retried, 0},
    // Beyond the largest double: the read gives infinity. For %d only the "1" converts and
    // "e400" is left for the next read.
    {"overflow", "1e400", Fate::Stored, "  inf", Fate::Stored, 1},
    {"minus_zero", "-0", Fate::Stored, "-0.000", Fate::Stored, 0},
    // 199 zeros and a 5: the echo refuses every key past the end of the row, so the 5 never
    // arrives and the value is 0.
    {"long_line", std::string(199, '0') + "5", Fate::Stored, "0.000", Fate::Stored, 0},
    // Control keys echo nothing and put nothing into the line (cursor keys, ESC, tab, DEL).
    {"control_keys", "\\x01\\x1b\\x09\\x0b\\x0c\\x7f\\x1f", Fate::Skipped, nullptr, Fate::Skipped,
     0},
    // A lead byte typed last waits for a trail that Enter is not; the line is what came before.
    {"lone_lead_byte", "0\\x82", Fate::Stored, "0.000", Fate::Stored, 0},
    // Full-width digits and half-width kana are characters, but not numbers.
    {"non_ascii", "\\x82\\x50\\x82\\x51\\xb1\\xdf", Fate::Retried, nullptr, Fate::Retried, 0},
};

// A number of collisions that no run of a test can reach: the run is looked at mid-way.
bool endless_count(const BadLine& line) {
    return line.name == std::string("inf") || line.name == std::string("overflow");
}

bool no_collision_count(const BadLine& line) {
    const std::string name = line.name;
    return name == "nan" || name == "minus_inf" || name == "minus_zero" || name == "long_line" ||
           name == "lone_lead_byte";
}

// Ends a run that finishes: the end message, any key, End on the closing menu, the farewell.
std::string finish_after_run() {
    return "text run-end.txt\ntype q\ntype x\ntext farewell.txt\ntype q\n";
}

void expect_farewell_in(const Outcome& o, const std::string& dump) {
    expect_at(o.rows(dump), 10, 22, "お 疲 れ さ ま で し た 。", dump);
}

void expect_farewell(const Outcome& o) {
    expect_farewell_in(o, "farewell.txt");
}

// The collision figures at the end of a run, or none at all.
void expect_collisions(const Outcome& o, const std::string& dump, int collisions) {
    const auto rows = o.rows(dump);
    if (collisions == 0) {
        expect_blank(rows, 4, dump);
        EXPECT_EQ(o.trace.find("No."), std::string::npos);
        return;
    }
    char figure[32];
    std::snprintf(figure, sizeof figure, "No. %5d", collisions);
    expect_at(rows, 4, 65, figure, dump);
    expect_at(rows, 5, 65, "R  = ", dump);
}

Case field_case(int field_index, const BadLine& bad) {
    const Field& field = kFields[field_index];
    const bool integer = field_index == kModeField;
    const Fate fate = integer ? bad.integer_fate : bad.real_fate;

    std::string script;
    for (int k = 0; k < field_index; ++k) {
        script += type_line(kFields[k].good);
    }
    script += type_line(bad.typed);
    if (fate != Fate::Stored) {
        script += type_line(field.good);
    }
    // What the rest of the form asks follows from the mode the form ends up with.
    const bool movement = !integer || fate != Fate::Stored || bad.integer_value == 1;
    int count_prompts = 1;
    for (int k = field_index + 1; k < static_cast<int>(std::size(kFields)); ++k) {
        if (k == kCountField && !movement) {
            break;
        }
        script += type_line(kFields[k].good);
    }
    // "1e400" in the mode field leaves "e400" for the count, which converts nothing.
    if ((integer && bad.name == std::string("overflow")) ||
        (field_index == kCountField && fate == Fate::Retried)) {
        count_prompts = 2;
    }
    script += "text confirm.txt\ntype y\n";

    int collisions = movement ? 100 : 550;
    bool endless = false;
    if (field_index == kCountField && fate == Fate::Stored) {
        endless = endless_count(bad);
        collisions = no_collision_count(bad) ? 0 : collisions;
    }
    int status = kEnded;
    if (endless) {
        // Nothing ends a run early: after 2000 polls D opens the result window, and the
        // script ends while that window waits for its key.
        script += "polls 2000\ntype d\ntext mid-run.txt\n";
        status = kUsedUp;
    } else {
        script += finish_after_run();
    }

    const std::string prompt = field.prompt;
    const std::string stored_echo = fate == Fate::Stored && bad.real_echo ? bad.real_echo : "";
    auto check = [field_index, fate, prompt, stored_echo, movement, count_prompts, collisions,
                  endless](const Outcome& o) {
        // The field was asked once, or again after text that converts nothing.
        EXPECT_EQ(count(o.trace, locate(8, kFields[field_index].row) + prompt),
                  fate == Fate::Retried ? 2 : 1);
        if (movement) {
            EXPECT_EQ(
                count(o.trace, locate(8, kFields[kCountField].row) + kFields[kCountField].prompt),
                count_prompts);
        } else {
            EXPECT_EQ(o.trace.find(kFields[kCountField].prompt), std::string::npos);
        }
        const auto rows = o.rows("confirm.txt");
        for (int k = 0; k < kModeField; ++k) {
            SCOPED_TRACE(kFields[k].name);
            const std::string value =
                k == field_index && fate == Fate::Stored ? stored_echo : kFields[k].good_echo;
            expect_at(rows, kFields[k].row, 8, std::string(kFields[k].echo) + value, "confirm.txt");
        }
        expect_at(rows, 13, 8, movement ? kMovementLine : kSplitLine, "confirm.txt");
        if (endless) {
            const auto mid = o.rows("mid-run.txt");
            expect_at(mid, 4, 65, "No.  2001", "mid-run.txt");
            expect_at(mid, 7, 8, std::string(kFields[0].echo) + kFields[0].good_echo,
                      "mid-run.txt");
        } else {
            expect_collisions(o, "run-end.txt", collisions);
            expect_farewell(o);
        }
    };
    return {std::string("field_") + field.name + "_" + bad.name, script, status, check};
}

void add_field_cases(std::vector<Case>& cases) {
    for (int k = 0; k < static_cast<int>(std::size(kFields)); ++k) {
        for (const BadLine& bad : kBadLines) {
            cases.push_back(field_case(k, bad));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Masses that sum to zero and collision counts of every size.

std::string form_with(const char* mt, const char* mb, const char* count) {
    return type_line(mt) + type_line(mb) + type_line("5") + type_line("1") + type_line("90") +
           type_line("0") + type_line("1") + type_line(count);
}

void add_model_cases(std::vector<Case>& cases) {
    // The mass ratio is undefined: the run takes its course with values that are not finite,
    // and a value that is not finite is never drawn, so the plot colour appears on neither page.
    const struct {
        const char* name;
        const char* mt;
        const char* mb;
    } masses[] = {{"zero_and_zero", "0", "0"},
                  {"one_and_minus_one", "1", "-1"},
                  {"minus_one_and_one", "-1", "1"},
                  {"minus_zero_and_zero", "-0", "0"}};
    for (const auto& m : masses) {
        cases.push_back({std::string("mass_sum_") + m.name,
                         form_with(m.mt, m.mb, "100") +
                             "type y\ntext run-end.txt\npage 0 plot.png\npage 1 r.png\n"
                             "type q\ntype x\ntext farewell.txt\ntype q\n",
                         kEnded, [](const Outcome& o) {
                             expect_collisions(o, "run-end.txt", 100);
                             expect_no_colour(o, "plot.png", 4);
                             expect_no_colour(o, "r.png", 4);
                             expect_farewell(o);
                         }});
    }

    const struct {
        const char* name;
        const char* count;
        int collisions;
    } counts[] = {{"minus_five", "-5", 0},
                  {"minus_huge", "-1e300", 0},
                  {"zero", "0", 0},
                  {"half", "0.5", 0},
                  {"one", "1", 1},
                  {"twenty_thousand", "20000", 20000},
                  {"fraction", "20000.99", 20000}};
    for (const auto& c : counts) {
        const int collisions = c.collisions;
        cases.push_back({std::string("count_") + c.name,
                         form_with("1", "10", c.count) + "type y\n" + finish_after_run(), kEnded,
                         [collisions](const Outcome& o) {
                             expect_collisions(o, "run-end.txt", collisions);
                             expect_farewell(o);
                         }});
    }
    // Counts no run of a test can finish: after 2000 polls D shows the run going on.
    for (const char* huge : {"1e9", "2147483648", "1e300"}) {
        std::string name = std::string("count_huge_") + huge;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        cases.push_back(
            {name, form_with("1", "10", huge) + "type y\npolls 2000\ntype d\ntext mid-run.txt\n",
             kUsedUp, [](const Outcome& o) {
                 expect_at(o.rows("mid-run.txt"), 4, 65, "No.  2001", "mid-run.txt");
             }});
    }
}

// ---------------------------------------------------------------------------------------------
// Clicks that hit no button: at the screen's corners, on the outlines (which do not count), in
// the gaps and around the bars. Nothing is chosen and the bar is drawn raised again, so the page
// is exactly as before.

struct Spot {
    const char* name;
    int x;
    int y;
};

const Spot kCorners[] = {
    {"top_left", 0, 0}, {"top_right", 639, 0}, {"bottom_left", 0, 399}, {"bottom_right", 639, 399}};

const Spot kConfirmationMisses[] = {
    {"outline_left_of_ok", 90, 265}, {"outline_right_of_ok", 190, 265},
    {"outline_top_of_ok", 140, 250}, {"outline_bottom_of_ok", 140, 280},
    {"gap_ok_reenter", 210, 265},    {"gap_reenter_end", 350, 265},
    {"right_of_end", 471, 265},      {"title_bar", 275, 70},
    {"echo_lines", 200, 150},
};
const Spot kMenuMisses[] = {
    {"outline_left_of_graph", 80, 265}, {"outline_right_of_end", 380, 265},
    {"outline_top_of_rfunc", 230, 250}, {"outline_bottom_of_rfunc", 230, 280},
    {"gap_graph_rfunc", 177, 265},      {"gap_rfunc_end", 282, 265},
    {"left_of_graph", 60, 265},         {"outside_the_window", 500, 265},
    {"window_corner", 400, 300},
};

void add_click_cases(std::vector<Case>& cases) {
    const auto add = [&](const std::string& where, const std::string& lead_in, const Spot& spot,
                         std::function<void(const Outcome&)> still_there) {
        const std::string click = "click " + std::to_string(spot.x) + " " + std::to_string(spot.y);
        cases.push_back({"click_" + where + "_" + spot.name,
                         lead_in + "page 0 before.png\ntext before.txt\n" + click + "\n" + click +
                             "\npage 0 after.png\ntext after.txt\n",
                         kUsedUp, [still_there](const Outcome& o) {
                             expect_same_page(o, "before.png", "after.png");
                             EXPECT_EQ(o.rows("before.txt"), o.rows("after.txt"));
                             EXPECT_EQ(o.trace.find(kBellsTwice), std::string::npos);
                             still_there(o);
                         }});
    };
    const auto confirmation = [](const Outcome& o) {
        expect_at(o.rows("after.txt"), 13, 8, kMovementLine, "after.txt");
        EXPECT_EQ(o.trace.find("No."), std::string::npos);
    };
    const std::string menu_lead_in = good_form() + "type y\ntext run-end.txt\ntype q\n";
    const auto menu = [](const Outcome& o) {
        expect_at(o.rows("after.txt"), 7, 8, "微量分子の質量は、1.000", "after.txt");
        EXPECT_EQ(o.trace.find(SJIS("お 疲 れ")), std::string::npos);
    };
    for (const Spot& spot : kCorners) {
        add("confirmation", good_form(), spot, confirmation);
        add("closing_menu", menu_lead_in, spot, menu);
    }
    for (const Spot& spot : kConfirmationMisses) {
        add("confirmation", good_form(), spot, confirmation);
    }
    for (const Spot& spot : kMenuMisses) {
        add("closing_menu", menu_lead_in, spot, menu);
    }

    // Where the program reads keys only, a click changes nothing: in the form, on the end
    // message, in a page view and at the farewell the session goes on as if it never came.
    cases.push_back(
        {"click_during_form",
         type_line("1") + "click 0 0\nclick 639 399\n" + good_form(1) + "text confirm.txt\n",
         kUsedUp, [](const Outcome& o) {
             expect_at(o.rows("confirm.txt"), 7, 8, "微量分子の質量は、1.000", "confirm.txt");
             expect_at(o.rows("confirm.txt"), 8, 8, "ブラウン分子の質量は、10.000", "confirm.txt");
         }});
    cases.push_back({"click_on_end_message_page_view_and_farewell",
                     good_form() + "type y\ntext run-end.txt\nclick 639 0\nclick 0 399\ntype q\n"
                                   "type g\nclick 0 0\ntype q\ntype x\nclick 320 200\n"
                                   "text farewell.txt\ntype q\n",
                     kEnded, [](const Outcome& o) { expect_farewell(o); }});
    // The right button alone is no press; held with the left, the left counts.
    cases.push_back({"right_button_on_ok_chooses_nothing",
                     good_form() + "page 0 before.png\nmove 140 265\ndown right\npolls 3\n"
                                   "up right\npage 0 after.png\ntext after.txt\n",
                     kUsedUp, [](const Outcome& o) {
                         expect_same_page(o, "before.png", "after.png");
                         expect_at(o.rows("after.txt"), 13, 8, kMovementLine, "after.txt");
                         EXPECT_EQ(o.trace.find("No."), std::string::npos);
                     }});
    cases.push_back(
        {"both_buttons_on_ok_choose_it",
         good_form() + "move 140 265\ndown right\ndown\nup\nup right\n" + finish_after_run(),
         kEnded, [](const Outcome& o) {
             expect_collisions(o, "run-end.txt", 100);
             expect_farewell(o);
         }});
    // During a run a press holds it and a release lets it go on; no click ends it.
    cases.push_back({"clicks_during_run",
                     good_form() +
                         "type y\npolls 10\nclick 0 0\npolls 10\nclick 639 399\npolls 10\n"
                         "click 140 265\n" +
                         finish_after_run(),
                     kEnded, [](const Outcome& o) {
                         expect_collisions(o, "run-end.txt", 100);
                         expect_farewell(o);
                     }});
}

// ---------------------------------------------------------------------------------------------
// Keys in every state.

struct Key {
    const char* name;
    const char* script;  // a `key` or `type` command
};

// Keys neither bar lists for itself (the other bar's letters among them) and control keys.
const Key kUnlistedAtConfirmation[] = {
    {"esc", "key esc"},      {"space", "key space"},        {"tab", "key tab"},
    {"up", "key up"},        {"down", "key down"},          {"left", "key left"},
    {"right", "key right"},  {"carriage_return", "key 13"}, {"nul", "key 0"},
    {"byte_ff", "key 0xff"}, {"byte_80", "key 0x80"},       {"kana", "key 0xb1"},
    {"letter_g", "type g"},  {"letter_r", "type R"},        {"letter_d", "type D"},
    {"digit", "type 1"},
};
const Key kUnlistedAtMenu[] = {
    {"esc", "key esc"},     {"space", "key space"},  {"carriage_return", "key 13"},
    {"nul", "key 0"},       {"byte_ff", "key 0xff"}, {"letter_y", "type y"},
    {"letter_n", "type N"}, {"letter_d", "type d"},  {"down", "key down"},
};

void add_key_cases(std::vector<Case>& cases) {
    for (const Key& key : kUnlistedAtConfirmation) {
        cases.push_back({std::string("key_at_confirmation_") + key.name,
                         good_form() + "page 0 before.png\n" + key.script +
                             "\npage 0 after.png\n"
                             "text after.txt\n",
                         kUsedUp, [](const Outcome& o) {
                             EXPECT_EQ(count(o.trace, kBellsTwice), 1);
                             expect_same_page(o, "before.png", "after.png");
                             expect_at(o.rows("after.txt"), 13, 8, kMovementLine, "after.txt");
                             EXPECT_EQ(o.trace.find("No."), std::string::npos);
                         }});
    }
    const std::string menu_lead_in = good_form() + "type y\ntext run-end.txt\ntype q\n";
    for (const Key& key : kUnlistedAtMenu) {
        cases.push_back({std::string("key_at_closing_menu_") + key.name,
                         menu_lead_in + "page 0 before.png\n" + key.script +
                             "\npage 0 after.png\n"
                             "text after.txt\n",
                         kUsedUp, [](const Outcome& o) {
                             EXPECT_EQ(count(o.trace, kBellsTwice), 1);
                             expect_same_page(o, "before.png", "after.png");
                             expect_at(o.rows("after.txt"), 7, 8, "微量分子の質量は、1.000",
                                       "after.txt");
                         }});
    }

    // The end question reads one character a prompt; only y, Y, n and N answer it.
    const struct {
        const char* name;
        std::string typed;
        int status;
        int prompts;
    } answers[] = {
        // The form's line end is read by the first prompt, which repeats at once.
        {"y_after_a_letter", "type q\\n\ntype y\\n\n", kEnded, 4},
        {"yes", "type yes\\n\n", kEnded, 2},
        {"double_byte", "type \\x82\\xa0\\n\ntype Y\\n\n", kEnded, 5},
        {"space_then_y", "type  y\\n\n", kEnded, 3},
        {"control_keys_then_y", "type \\x1b\\x09y\\n\n", kEnded, 2},
    };
    for (const auto& answer : answers) {
        const int prompts = answer.prompts;
        cases.push_back({std::string("end_question_") + answer.name,
                         good_form() + "type x\n" + answer.typed + "text end.txt\n", answer.status,
                         [prompts](const Outcome& o) {
                             EXPECT_EQ(count(o.trace, kEndPrompt), prompts);
                             // "Y" ends at once: the question is still on the screen.
                             expect_at(o.rows("end.txt"), 14, 8,
                                       "Warning! Really End ?(Y or N) :", "end.txt");
                         }});
    }
    // "no" is "n" and then "o", which the form's first field reads and refuses.
    cases.push_back({"end_question_no_then_form",
                     good_form() + "type x\ntype no\\n\n" + good_form() + "text confirm.txt\n",
                     kUsedUp, [](const Outcome& o) {
                         EXPECT_EQ(count(o.trace, kEndPrompt), 2);
                         EXPECT_EQ(count(o.trace, locate(8, 7) + kFields[0].prompt), 3);
                         expect_at(o.rows("confirm.txt"), 13, 8, kMovementLine, "confirm.txt");
                     }});

    // During a run no key ends it: keys other than space and D ring twice, space flips the page
    // on view and D waits for a key over the window.
    const struct {
        const char* name;
        const char* keys;
        int bells;
    } run_keys[] = {
        {"letters", "type q\npolls 5\ntype x\npolls 5\ntype Y\n", 3},
        {"controls", "key esc\npolls 5\nkey enter\npolls 5\nkey 0\npolls 5\nkey 0xff\n", 4},
        {"space_twice", "key space\npolls 5\nkey space\n", 0},
        {"d_then_x", "type d\ntype x\npolls 5\ntype D\nkey esc\n", 0},
    };
    for (const auto& keys : run_keys) {
        const int bells = keys.bells;
        cases.push_back({std::string("keys_during_run_") + keys.name,
                         good_form() + "type y\npolls 5\n" + keys.keys + finish_after_run(), kEnded,
                         [bells](const Outcome& o) {
                             EXPECT_EQ(count(o.trace, kBellsTwice), bells);
                             expect_collisions(o, "run-end.txt", 100);
                             expect_farewell(o);
                         }});
    }

    // After the run: any key leaves the end message, and any key ends a page view; neither is
    // the menu's choice, however it is spelt.
    cases.push_back({"key_x_on_end_message_opens_the_menu",
                     good_form() + "type y\ntext run-end.txt\ntype x\ntext menu.txt\n", kUsedUp,
                     [](const Outcome& o) {
                         expect_at(o.rows("menu.txt"), 7, 8, "微量分子の質量は、1.000", "menu.txt");
                         EXPECT_EQ(o.trace.find(SJIS("お 疲 れ")), std::string::npos);
                     }});
    cases.push_back({"key_x_in_page_view_returns_to_the_menu",
                     good_form() + "type y\ntext run-end.txt\ntype q\ntype r\ntype x\n"
                                   "text menu.txt\n",
                     kUsedUp, [](const Outcome& o) {
                         expect_at(o.rows("menu.txt"), 7, 8, "微量分子の質量は、1.000", "menu.txt");
                         EXPECT_EQ(o.trace.find(SJIS("お 疲 れ")), std::string::npos);
                     }});
    // Twenty rounds of both page views: each round saves and frees the window's image once.
    std::string rounds;
    for (int k = 0; k < 20; ++k) {
        rounds += "type g\ntype q\nkey enter\nkey 0\ntype R\nkey esc\n";
    }
    cases.push_back({"closing_menu_many_rounds",
                     good_form() + "type y\ntext run-end.txt\ntype q\n" + rounds +
                         "type x\ntext farewell.txt\ntype q\n",
                     kEnded, [](const Outcome& o) {
                         EXPECT_EQ(o.trace.find(kBellsTwice), std::string::npos);
                         expect_farewell(o);
                     }});
    cases.push_back({"key_nul_at_farewell_ends",
                     good_form() + "type y\ntext run-end.txt\ntype q\n"
                                   "type x\nkey 0\ntext end.txt\n",
                     kEnded, [](const Outcome& o) {
                         const auto rows = o.rows("end.txt");
                         for (int row = 0; row < 25; ++row) {
                             expect_blank(rows, row, "end.txt");
                         }
                     }});
}

// ---------------------------------------------------------------------------------------------
// The script ending in every state: the program is waiting there, the host ends it with status
// 3, and the last dump shows that state.

void add_script_end_cases(std::vector<Case>& cases) {
    const auto mode_prompt = [](const Outcome& o) {
        EXPECT_NE(o.trace.find(locate(8, 13) + kFields[kModeField].prompt), std::string::npos);
        EXPECT_EQ(o.trace.find(kFields[kCountField].prompt), std::string::npos);
    };
    const auto confirmation = [](const Outcome& o) {
        expect_at(o.rows("end.txt"), 13, 8, kMovementLine, "end.txt");
    };
    const auto result_window = [](const Outcome& o) {
        expect_at(o.rows("end.txt"), 7, 8, "微量分子の質量は、1.000", "end.txt");
    };
    const std::string after_run = good_form() + "type y\ntext run-end.txt\n";
    const struct {
        const char* state;
        std::string script;
        std::function<void(const Outcome&)> check;
    } states[] = {
        {"before_the_first_key", "",
         [](const Outcome& o) {
             EXPECT_NE(o.trace.find(locate(8, 7) + kFields[0].prompt), std::string::npos);
         }},
        {"inside_the_form",
         type_line("1") + type_line("10") + type_line("5") + type_line("1") + type_line("90") +
             type_line("0"),
         mode_prompt},
        {"half_way_through_a_line", "type 12.5\n",
         [](const Outcome& o) {
             // The echo is there; the line was never ended, so nothing was read.
             expect_in_row(o.rows("end.txt"), 7, "？： 12.5", true, "end.txt");
             EXPECT_EQ(o.trace.find(kFields[1].prompt), std::string::npos);
         }},
        {"half_way_through_a_double_byte_key", "type \\x82\n",
         [](const Outcome& o) {
             expect_at(o.rows("end.txt"), 7, 8, "微量分子の質量は？：", "end.txt");
         }},
        {"after_backspaces_at_the_line_start", "type \\x08\\x08\\x08\n",
         [](const Outcome& o) {
             // Backspace erases only what was typed: the prompt stays whole.
             expect_at(o.rows("end.txt"), 7, 8, "微量分子の質量は？：", "end.txt");
         }},
        {"confirmation", good_form(), confirmation},
        {"end_question", good_form() + "type x\n",
         [](const Outcome& o) {
             expect_at(o.rows("end.txt"), 14, 8, "Warning! Really End ?(Y or N) :", "end.txt");
         }},
        {"run_paused_by_the_button", good_form() + "type y\npolls 20\ndown\n",
         [](const Outcome& o) { expect_at(o.rows("end.txt"), 4, 65, "No.", "end.txt"); }},
        {"run_result_window", good_form() + "type y\npolls 20\ntype d\n", result_window},
        {"end_message", good_form() + "type y\n",
         [](const Outcome& o) { expect_collisions(o, "end.txt", 100); }},
        {"closing_menu", after_run + "type q\n", result_window},
        {"graph_page_view", after_run + "type q\ntype g\n",
         [](const Outcome& o) {
             // The echo lines are blanked; the collision figures stay.
             expect_in_row(o.rows("end.txt"), 7, "微量分子", false, "end.txt");
             expect_at(o.rows("end.txt"), 4, 65, "No.   100", "end.txt");
         }},
        {"r_page_view", after_run + "type q\ntype r\n",
         [](const Outcome& o) {
             expect_in_row(o.rows("end.txt"), 13, "モード", false, "end.txt");
         }},
        {"farewell", after_run + "type q\ntype x\n",
         [](const Outcome& o) { expect_farewell_in(o, "end.txt"); }},
    };
    for (const auto& state : states) {
        cases.push_back({std::string("script_ends_") + state.state, state.script + "text end.txt\n",
                         kUsedUp, state.check});
    }
    cases.push_back(
        {"script_ends_without_a_mouse_driver", "text end.txt\n", kUsedUp,
         [](const Outcome& o) { expect_at(o.rows("end.txt"), 0, 0, "mouse.sys", "end.txt"); },
         "--seed 1 --no-mouse"});
}

// Reads that leave text behind: the next field takes what is left, as with the standard input
// stream, so what the user types after it goes elsewhere.
void add_leftover_cases(std::vector<Case>& cases) {
    const struct {
        const char* name;
        const char* mode;
        bool movement;
        int collisions;  // after the leftover, when the count is not typed
    } modes[] = {
        {"plus_one", "+1", true, -1},
        {"leading_zero", "01", true, -1},
        {"minus_one", "-1", false, 550},
        {"three", "3", false, 550},
        {"beyond_int", "2147483648", false, 550},
        {"far_below_int", "-99999999999", false, 550},
        // "1.5": %d takes the 1 and the count reads ".5", so the run has no collision.
        {"one_and_a_half", "1.5", true, 0},
        // "1 2": the count reads the 2.
        {"one_space_two", "1 2", true, 2},
    };
    for (const auto& m : modes) {
        std::string script;
        for (int k = 0; k < kModeField; ++k) {
            script += type_line(kFields[k].good);
        }
        script += type_line(m.mode);
        if (m.collisions < 0) {
            script += type_line("100");
        }
        script += "text confirm.txt\ntype y\n" + finish_after_run();
        const bool movement = m.movement;
        const int collisions = m.collisions < 0 ? 100 : m.collisions;
        cases.push_back({std::string("mode_") + m.name, script, kEnded,
                         [movement, collisions](const Outcome& o) {
                             expect_at(o.rows("confirm.txt"), 13, 8,
                                       movement ? kMovementLine : kSplitLine, "confirm.txt");
                             EXPECT_EQ(count(o.trace, kFields[kCountField].prompt),
                                       movement ? 1 : 0);
                             expect_collisions(o, "run-end.txt", collisions);
                             expect_farewell(o);
                         }});
    }

    // Thirty empty lines at the last field: the echo runs the cursor off the bottom of the plane
    // and scrolls it; the confirmation screen starts clean all the same.
    std::string scroll = good_form().substr(0, good_form().rfind("type "));
    for (int k = 0; k < 30; ++k) {
        scroll += type_line("");
    }
    cases.push_back({"form_scrolled_by_empty_lines",
                     scroll + type_line("100") + "text confirm.txt\ntype y\n" + finish_after_run(),
                     kEnded, [](const Outcome& o) {
                         const auto rows = o.rows("confirm.txt");
                         expect_at(rows, 7, 8, "微量分子の質量は、1.000", "confirm.txt");
                         expect_at(rows, 13, 8, kMovementLine, "confirm.txt");
                         expect_collisions(o, "run-end.txt", 100);
                         expect_farewell(o);
                     }});

    // Values far wider than their fields run on to the right and down; nothing is cut and the
    // session goes on to its end.
    cases.push_back({"values_wider_than_the_screen",
                     type_line("1e300") + type_line("1e300") + type_line("1e300") +
                         type_line("1e300") + type_line("1e300") + type_line("1e300") +
                         type_line("2") + "text confirm.txt\ntype y\n" + finish_after_run(),
                     kEnded, [](const Outcome& o) {
                         expect_at(o.rows("confirm.txt"), 7, 8, "微量分子の質量は、1000000000",
                                   "confirm.txt");
                         expect_collisions(o, "run-end.txt", 550);
                         expect_farewell(o);
                     }});

    // The end question with a line longer than the row: the keys past its end are refused, and
    // each character that arrived is read by a prompt of its own.
    cases.push_back({"end_question_long_line",
                     good_form() + "type x\ntype " + std::string(199, 'q') + "y\\n\ntype y\\n\n" +
                         "text end.txt\n",
                     kEnded, [](const Outcome& o) {
                         // The form's line end, 39 q that fit after the prompt, their line end,
                         // then the y.
                         EXPECT_EQ(count(o.trace, kEndPrompt), 42);
                     }});
}

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    add_field_cases(cases);
    add_model_cases(cases);
    add_click_cases(cases);
    add_key_cases(cases);
    add_leftover_cases(cases);
    add_script_end_cases(cases);
    return cases;
}

// Names the case, not its bytes, in test listings.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class BadInput : public ::testing::TestWithParam<Case> {
protected:
    Outcome run(const Case& c) {
        Outcome outcome;
        static_cast<test_support::HeadlessOutcome&>(outcome) =
            test_support::run_headless(dir_, ZEPHA_BINARY, c.script, c.options, kTimeLimitSeconds);
        outcome.dir = dir_;
        return outcome;
    }

    test_support::TempFolder folder_{"bad-input"};
    const fs::path dir_ = folder_.path();
};

TEST_P(BadInput, EndsAsExpectedInAScreenTheProgramAllows) {
    const Case& c = GetParam();
    const Outcome o = run(c);
    ASSERT_NE(o.status, test_support::kTimedOut)
        << "over " << kTimeLimitSeconds << " s: the program hung\n"
        << o.errors;
    ASSERT_EQ(o.status, c.status) << "standard error:\n" << o.errors << "script:\n" << c.script;
    c.check(o);
}

INSTANTIATE_TEST_SUITE_P(Campaign, BadInput, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.name;
                         });

// A script that cannot be read, or that never ends, is refused before the program starts,
// headless and in a window alike: status 2 and one line that says why. The window is refused
// before it opens, so no display is needed (and none is offered: a window that opened would
// fail the test by its message).
TEST(ScriptSource, UnreadableOrEndlessScriptsAreRefused) {
    const test_support::TempFolder temp("script-source");
    const fs::path& dir = temp.path();
    fs::create_directories(dir / "folder");
    const std::string folder = (dir / "folder").string();
    struct Case {
        std::string what;
        std::string arguments;  // after the binary, redirections included
        std::string message;    // the start of the one line on standard error
    };
    const Case sources[] = {
        {"a folder", "--script " + folder, "zepha: cannot read script " + folder + ": "},
        {"standard input closed", "--script - <&-",
         "zepha: cannot read script from standard input: "},
        {"a folder on standard input", "--script - <" + folder,
         "zepha: cannot read script from standard input: "},
        {"a device without line ends", "--script /dev/zero",
         "/dev/zero:1: the line is longer than 4096 bytes"},
        {"an endless pipe", "--script - < <(yes 'key 28')",
         "-:2396746: the script is larger than 16777216 bytes"},
    };
    for (const char* host : {"--headless", ""}) {
        for (const Case& c : sources) {
            SCOPED_TRACE(c.what + (*host != '\0' ? " headless" : " in a window"));
            const std::string command =
                "cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY HOME='" +
                dir.string() + "' XDG_CONFIG_HOME='" + dir.string() + "/config' timeout 20 " +
                ZEPHA_BINARY + " " + host + " " + c.arguments + " 2>stderr.txt >/dev/null";
            const int raw = std::system(("bash -c " + std::string("\"") + command + "\"").c_str());
            ASSERT_TRUE(WIFEXITED(raw));
            const std::string errors = read_file(dir / "stderr.txt");
            EXPECT_EQ(WEXITSTATUS(raw), 2) << errors;
            EXPECT_TRUE(errors.starts_with(c.message)) << errors;
            EXPECT_EQ(count(errors, "\n"), 1) << errors;
        }
    }
}

// The memory a script takes follows what it says: ten million keys on `type` lines cost a
// little more than their ten million bytes, not a hundred times as much. The program ends at
// once (no mouse driver: one key ends it), so the peak is the script's.
TEST(ScriptSource, MemoryFollowsTheScriptsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's quarantine and shadow memory hide the script's own peak";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer's quarantine and shadow memory hide the script's own peak";
#endif
#endif
    const test_support::TempFolder temp("script-memory");
    const fs::path& dir = temp.path();
    const std::string line = "type abcdefghijklmnopqrstuvwxyz0123456789\n";
    constexpr long kScriptBytes = 10'000'000;
    {
        std::ofstream big(dir / "big.txt", std::ios::binary);
        for (long written = 0; written + static_cast<long>(line.size()) <= kScriptBytes;
             written += static_cast<long>(line.size())) {
            big << line;
        }
        std::ofstream(dir / "small.txt") << "key 32\n";
    }
    // The peak resident size of one headless run, in kilobytes.
    const auto peak_kb = [&](const std::string& script) -> long {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const std::string path = (dir / script).string();
            ::freopen("/dev/null", "w", stderr);
            ::execl(ZEPHA_BINARY, ZEPHA_BINARY, "--headless", "--no-mouse", "--script",
                    path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        struct rusage usage {};
        if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 1) {
            ADD_FAILURE() << script << " did not run to the program's end";
            return 0;
        }
        return usage.ru_maxrss;
    };
    const long alone = peak_kb("small.txt");
    const long with_script = peak_kb("big.txt");
    EXPECT_LT(with_script - alone, 2 * kScriptBytes / 1024)
        << "a " << kScriptBytes << "-byte script took " << with_script - alone << " kB more";
}

}  // namespace
