// Every text the program shows, as one table per language (texts/CODE.cpp), and where each text
// is drawn: the room it has there, so that a table whose text would run out of its window,
// button or cells is caught by a test rather than seen on a screen.
#pragma once

#include <algorithm>
#include <array>
#include <iterator>
#include <span>

#include "zepha/languages.h"

namespace zepha {

// Shift-JIS bytes throughout, as the console and the graphics device take them; a language that
// is not Japanese writes ASCII. Fields marked "format" are printf formats with their numbers.
struct Texts {
    const char* code;  // as on the command line: "ja", "en"

    // Window titles, centred in the title bar.
    const char* main_title;          // the desktop's main window at start-up
    const char* entry_title;         // the data-entry window
    const char* confirmation_title;  // the same window while the bar asks for confirmation
    const char* parameters_title;    // the result window (D during a run, the closing menu)
    const char* run_title;           // the main window of the plot page
    const char* r_title;             // the main window of the R page

    // The menu words under the title, chosen by the window's width (see gwindow).
    const char* menu_widest;     // 470 pixels and more
    const char* menu_wide;       // 350 and more
    const char* menu_medium;     // 200 and more
    const char* menu_narrow;     // 180 and more
    const char* menu_narrowest;  // 160 and more

    // The form's prompts, one a row from row 7, the answer typed after each.
    const char* prompt_trace_mass;
    const char* prompt_brownian_mass;
    const char* prompt_trace_speed;
    const char* prompt_brownian_speed;
    const char* prompt_angle;
    const char* prompt_push;
    const char* prompt_mode;
    const char* prompt_collisions;

    // The echo of the parameters, in the same rows. Formats, each with one %5.3lf.
    const char* echo_trace_mass;
    const char* echo_brownian_mass;
    const char* echo_trace_speed;
    const char* echo_brownian_speed;
    const char* echo_angle;  // the angle in radians
    const char* echo_push;
    const char* echo_mode_movement;
    const char* echo_mode_split;
    const char* echo_blank;  // what clears one echo row

    // The figures of each collision at the top right. Formats.
    const char* collision_number;  // %5.0lf
    const char* distance;          // %7.3lf

    // Graphics texts of a run.
    const char* time_axis;  // under the R plot's time axis, at its right end
    const char* run_ended;  // on the plot page when the run is over

    // Button captions: one text across the bar's three buttons, each label ending in its key.
    const char* confirmation_caption;  // OK (Y), re-enter (N), end (X)
    const char* result_menu_caption;   // graph (G), R function (R), end (X)

    // Messages.
    const char* end_question;   // after X on the confirmation bar, the answer typed after it
    const char* missing_mouse;  // at the top left of a blank screen, with its line end
    const char* farewell;
    const char* farewell_notice;  // the line under the farewell
};

// The language every text comes from now (set_language chooses it).
const Texts& texts();

// The registered tables, the default first.
std::span<const Texts* const> language_tables();

// Where each text goes. The rooms are worked out from the coordinates the routines draw at, so
// they change only with the program's look. Graphics text is 8 pixels a byte (16 for a
// double-byte character), the text plane one cell a byte.
namespace text_places {

constexpr int kFrame = 3;  // gwindow's frame width ("haba")
constexpr int kCellPx = 8;

// A centred title stays between the system box (to x1 + 23) and the minimise box (from
// x2 - 43), both drawn after it; the device puts a text of width w at centre - w/2 + 1.
constexpr int title_room_px(int x1, int x2) {
    const int centre = (x1 + x2) / 2;
    const int half = std::min(centre - (x1 + kFrame + 20), (x2 - kFrame - 41) - centre);
    return half / 4 * kCellPx;
}

// The menu words start at x1 + 28 and must end left of the restore button at x2 - 23.
constexpr int menu_room_px(int narrowest_window) {
    return narrowest_window - 2 * kFrame - 25 - 20;
}

// The last text column wholly inside a window whose right edge is x2 (its frame excluded).
constexpr int last_column_inside(int x2) {
    return (x2 - kFrame) / kCellPx - 1;
}

// The form and the end question are written at column 8 of the data-entry window (x 50-500);
// the longest Japanese prompt leaves 10 cells for the answer, and so must every prompt.
constexpr int kFormColumn = 8;
constexpr int kAnswerCells = 10;
constexpr int kPromptCells = last_column_inside(500) - kFormColumn + 1 - kAnswerCells;
// The echo is shown in the data-entry window and in the narrower result window (x 50-400).
constexpr int kEchoCells = last_column_inside(400) - kFormColumn + 1;
// What the echo has always cleared of each row, from column 8.
constexpr int kEchoBlankCells = 44;
// No. and R at column 65, inside the main window (x 10-629).
constexpr int kFigureCells = last_column_inside(629) - 65 + 1;
constexpr int kScreenCells = 80;
// The farewell lines start at column 22 of a cleared screen.
constexpr int kFarewellCells = kScreenCells - 22;
// Graphics texts left-justified in the main window, up to its frame at x 626.
constexpr int kMainInsidePx = 629 - kFrame;

enum class Surface { TextPlane, Graphics };

enum class Use {
    Plain,   // shown as it is
    Format,  // a printf format: measured with `number` in each conversion
    Blank,   // blanks only, exactly `room` cells
};

struct TextPlace {
    const char* Texts::*text;
    const char* name;
    Surface surface;
    int room;  // cells on the text plane, pixels across in graphics
    Use use = Use::Plain;
    double number = 0;
};

inline constexpr TextPlace kPlaces[] = {
    {&Texts::main_title, "main_title", Surface::Graphics, title_room_px(10, 629)},
    {&Texts::entry_title, "entry_title", Surface::Graphics, title_room_px(50, 500)},
    {&Texts::confirmation_title, "confirmation_title", Surface::Graphics, title_room_px(50, 500)},
    {&Texts::parameters_title, "parameters_title", Surface::Graphics, title_room_px(50, 400)},
    {&Texts::run_title, "run_title", Surface::Graphics, title_room_px(10, 629)},
    {&Texts::r_title, "r_title", Surface::Graphics, title_room_px(10, 629)},
    {&Texts::menu_widest, "menu_widest", Surface::Graphics, menu_room_px(470)},
    {&Texts::menu_wide, "menu_wide", Surface::Graphics, menu_room_px(350)},
    {&Texts::menu_medium, "menu_medium", Surface::Graphics, menu_room_px(200)},
    {&Texts::menu_narrow, "menu_narrow", Surface::Graphics, menu_room_px(180)},
    {&Texts::menu_narrowest, "menu_narrowest", Surface::Graphics, menu_room_px(160)},
    {&Texts::prompt_trace_mass, "prompt_trace_mass", Surface::TextPlane, kPromptCells},
    {&Texts::prompt_brownian_mass, "prompt_brownian_mass", Surface::TextPlane, kPromptCells},
    {&Texts::prompt_trace_speed, "prompt_trace_speed", Surface::TextPlane, kPromptCells},
    {&Texts::prompt_brownian_speed, "prompt_brownian_speed", Surface::TextPlane, kPromptCells},
    {&Texts::prompt_angle, "prompt_angle", Surface::TextPlane, kPromptCells},
    {&Texts::prompt_push, "prompt_push", Surface::TextPlane, kPromptCells},
    {&Texts::prompt_mode, "prompt_mode", Surface::TextPlane, kPromptCells},
    {&Texts::prompt_collisions, "prompt_collisions", Surface::TextPlane, kPromptCells},
    // Measured with 100, seven characters in %5.3lf.
    {&Texts::echo_trace_mass, "echo_trace_mass", Surface::TextPlane, kEchoCells, Use::Format, 100},
    {&Texts::echo_brownian_mass, "echo_brownian_mass", Surface::TextPlane, kEchoCells, Use::Format,
     100},
    {&Texts::echo_trace_speed, "echo_trace_speed", Surface::TextPlane, kEchoCells, Use::Format,
     100},
    {&Texts::echo_brownian_speed, "echo_brownian_speed", Surface::TextPlane, kEchoCells,
     Use::Format, 100},
    {&Texts::echo_angle, "echo_angle", Surface::TextPlane, kEchoCells, Use::Format, 100},
    {&Texts::echo_push, "echo_push", Surface::TextPlane, kEchoCells, Use::Format, 100},
    {&Texts::echo_mode_movement, "echo_mode_movement", Surface::TextPlane, kEchoCells},
    {&Texts::echo_mode_split, "echo_mode_split", Surface::TextPlane, kEchoCells},
    {&Texts::echo_blank, "echo_blank", Surface::TextPlane, kEchoBlankCells, Use::Blank},
    // A run of 1000 collisions, a distance of 100.
    {&Texts::collision_number, "collision_number", Surface::TextPlane, kFigureCells, Use::Format,
     1000},
    {&Texts::distance, "distance", Surface::TextPlane, kFigureCells, Use::Format, 100},
    {&Texts::time_axis, "time_axis", Surface::Graphics, kMainInsidePx - 570},
    {&Texts::run_ended, "run_ended", Surface::Graphics, kMainInsidePx - 450},
    {&Texts::end_question, "end_question", Surface::TextPlane, kPromptCells},
    {&Texts::missing_mouse, "missing_mouse", Surface::TextPlane, kScreenCells},
    {&Texts::farewell, "farewell", Surface::TextPlane, kFarewellCells},
    {&Texts::farewell_notice, "farewell_notice", Surface::TextPlane, kFarewellCells},
};

// One button of a bar: its outline's columns and the key that chooses it.
struct Button {
    int left_px;
    int right_px;
    char key;
};

// A caption is drawn from `x_px` in black over its white copy one pixel down and right. Each
// label (the runs between two or more blanks) lies inside its button's outline, shadow and all,
// centred on the button within half a character, and ends with its key in brackets.
struct CaptionPlace {
    const char* Texts::*text;
    const char* name;
    int x_px;
    std::array<Button, 3> buttons;
};

inline constexpr CaptionPlace kCaptions[] = {
    {&Texts::confirmation_caption,
     "confirmation_caption",
     100,
     {{{90, 190, 'Y'}, {230, 330, 'N'}, {370, 470, 'X'}}}},
    {&Texts::result_menu_caption,
     "result_menu_caption",
     90,
     {{{80, 170, 'G'}, {185, 275, 'R'}, {290, 380, 'X'}}}},
};

// Every text of a table has exactly one place: a field added without one does not compile.
static_assert(sizeof(Texts) ==
                  (1 + std::size(kPlaces) + std::size(kCaptions)) * sizeof(const char*),
              "each field of Texts after its code needs an entry in kPlaces or kCaptions");

}  // namespace text_places

}  // namespace zepha
