// The text plane console: 80 x 25 character cells shown over the visible graphics page, fed by
// the byte stream the program writes (its standard output), with the escape sequences the
// program uses, and the line discipline behind its standard input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/host.h"

namespace pc98 {

// The machine's eight text colours, in its own order.
enum class TextColour : std::uint8_t { Black, Blue, Red, Magenta, Green, Cyan, Yellow, White };

enum class CellKind : std::uint8_t {
    Single,  // one byte: ASCII or half-width katakana
    Lead,    // left half of a double-byte character; `bytes` holds lead and trail
    Trail,   // right half of the double-byte character in the cell to its left
};

struct Cell {
    std::uint8_t bytes[2] = {' ', 0};
    CellKind kind = CellKind::Single;
    TextColour colour = TextColour::White;
    bool reverse = false;  // the cell is filled in its colour and the glyph shows through
    bool operator==(const Cell&) const = default;
};

class Console {
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;

    explicit Console(Host& host);

    // Interprets bytes written by the program. Sequences split across writes are kept.
    void write(const char* bytes, std::size_t count);
    void write(const char* text);
    void put(char byte) { write(&byte, 1); }

    // clrscr: every cell blank, cursor home. The colour stays.
    void clear();

    const Cell& cell(int column, int row) const { return cells_[row * kColumns + column]; }
    int cursor_column() const { return column_; }
    int cursor_row() const { return row_; }
    bool cursor_visible() const { return cursor_shown_; }
    TextColour colour() const { return colour_; }
    bool reverse() const { return reverse_; }
    bool kanji_mode() const { return kanji_mode_; }
    bool function_line_shown() const { return function_line_; }
    bool twenty_lines() const { return twenty_lines_; }

    // Raw copy of every byte written, for --trace.
    void set_trace(std::FILE* trace) { trace_ = trace; }

    // Line discipline. A key typed while the program reads its standard input: printable
    // bytes and Shift-JIS pairs are echoed at the cursor, Backspace (8) removes the last
    // character (a double-byte one whole), Enter (28, 13 or 10) ends the line with a line end.
    // A key that would run the echo past the end of the row is refused with the bell.
    void edit_key(int code);
    // Completed input not yet consumed by a read.
    bool has_input() const { return input_pos_ < input_.size(); }
    int peek_input() const { return static_cast<std::uint8_t>(input_[input_pos_]); }
    int take_input() { return static_cast<std::uint8_t>(input_[input_pos_++]); }
    // Drops the rest of the current completed line, its line end included.
    void discard_input_line();
    // The line being typed, not yet ended by Enter.
    const std::string& editing_line() const { return editing_; }

    std::uint64_t revision() const { return revision_; }

private:
    void interpret(std::uint8_t byte);
    void interpret_ground(std::uint8_t byte);
    void put_glyph_byte(std::uint8_t byte);
    // Puts one character of `width` cells (1 or 2) at the cursor in the current colour and
    // moves the cursor on; both the program's output and the input echo go through here.
    void place_character(const std::uint8_t* bytes, int width);
    // place_character for each printable ASCII byte from `at` on; returns the first other byte.
    const std::uint8_t* place_ascii_run(const std::uint8_t* at, const std::uint8_t* end);
    // At an ESC: carries out a whole cursor-position sequence that starts there and returns
    // where it ends, or returns null and changes nothing.
    const std::uint8_t* position_cursor(const std::uint8_t* at, const std::uint8_t* end);
    void execute_csi(std::uint8_t final_byte);
    void execute_escape(std::uint8_t final_byte);
    void line_feed();
    void blank_cell(int column, int row);
    // Blanks columns [from, to) of a row, and the other half of a double-byte character cut
    // at either end.
    void erase_span(int row, int from, int to);
    void erase_display(int mode);
    void apply_rendition(int code);
    void set_mode(int mode, bool set);
    void echo_character(const std::uint8_t* bytes, int width);
    void erase_last_edited_character();

    Host& host_;
    std::array<Cell, kColumns * kRows> cells_{};
    int column_ = 0;
    int row_ = 0;
    TextColour colour_ = TextColour::White;
    bool reverse_ = false;
    bool cursor_shown_ = true;
    bool kanji_mode_ = true;
    bool function_line_ = true;
    bool twenty_lines_ = false;

    enum class State { Ground, Escape, EscapeIntermediate, Csi } state_ = State::Ground;
    static constexpr int kMaxParams = 8;
    static constexpr int kParamLimit = 65535;
    int params_[kMaxParams] = {};
    int param_index_ = 0;            // may run past kMaxParams; those parameters are dropped
    bool private_marker_ = false;    // '>' after CSI
    bool unknown_sequence_ = false;  // intermediate bytes or markers no sequence here uses
    std::uint8_t escape_intermediate_ = 0;
    std::uint8_t pending_lead_ = 0;

    std::string input_;
    std::size_t input_pos_ = 0;
    std::string editing_;
    std::uint8_t edit_lead_ = 0;  // a typed lead byte waiting for its trail key

    std::FILE* trace_ = nullptr;
    std::uint64_t revision_ = 0;

    // The last write, when writing it again changes nothing: it began with a cursor position,
    // held only cursor positions and printable ASCII, and placed no character in the last
    // column (so no line feed). Kept while revision_ stays what that write left.
    static constexpr std::size_t kRepeatRoom = 64;
    std::array<char, kRepeatRoom> repeat_bytes_{};
    std::size_t repeat_length_ = 0;  // 0: none
    std::uint64_t repeat_revision_ = 0;
    std::uint64_t line_feeds_ = 0;
};

}  // namespace pc98
