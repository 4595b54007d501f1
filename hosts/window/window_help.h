// The window's help: one table per language of what F1 shows over the picture (the program's
// keys, the mouse and touch, the window's own keys, the options, the language and the record's
// columns), and the drawing of it over a composed frame in the machine's font. The host draws
// it into the picture it shows, never into the machine's pages or the frame a screenshot saves.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zepha::hosts {

// The help's room on the picture, in the font's cells (8 x 16 pixels a byte): inside a panel
// with a margin of a cell all round it.
inline constexpr int kHelpColumns = 76;
inline constexpr int kHelpRows = 22;

struct WindowHelp {
    const char* code;  // the program's language code the table is for
    // What the window's title adds so that the help is found (UTF-8).
    const char* title_hint;
    // The lines, Shift-JIS as the machine's font takes them; the first is the heading.
    std::span<const char* const> lines;
};

// Every table, one per language of the program.
std::span<const WindowHelp* const> window_help_tables();

// The table of a language; English for a language without one.
const WindowHelp& window_help(std::string_view code);

// The help drawn over `frame` (640 x 400 frame pixels): the picture dimmed, a panel, the lines.
void draw_window_help(const WindowHelp& help, std::span<std::uint32_t> frame);

// How many cells a Shift-JIS line takes: one a byte, two a double-byte character.
int help_line_columns(const char* sjis);

}  // namespace zepha::hosts
