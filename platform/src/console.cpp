// The text plane console: every byte the program writes lands in a cell, moves the cursor, or is
// swallowed as part of a control sequence; nothing the program sends is ever shown as garbage.
#include "platform/console.h"

#include <algorithm>
#include <cstring>

#include "platform/sjis.h"

namespace pc98 {

namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kBell = 0x07;

constexpr bool is_digit(std::uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

constexpr bool is_plain_ascii(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x7E;
}

constexpr bool is_single_glyph(std::uint8_t byte) {
    return (byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xDF);
}

// Bytes above 7Fh that are neither half-width kana nor a lead byte still take a cell, where
// the font shows its replacement glyph; only the C0 controls and DEL are invisible.
constexpr bool is_stray_high_byte(std::uint8_t byte) {
    return byte >= 0x80 && !is_single_glyph(byte) && !is_sjis_lead(byte);
}

constexpr bool is_enter_key(int code) {
    return code == 0x1C || code == 0x0D || code == 0x0A;
}

// The sequence letters of the console's colour renditions come in ANSI order; the machine
// numbers its colours differently.
constexpr TextColour kAnsiColours[8] = {
    TextColour::Black, TextColour::Red,     TextColour::Green, TextColour::Yellow,
    TextColour::Blue,  TextColour::Magenta, TextColour::Cyan,  TextColour::White,
};

}  // namespace

Console::Console(Host& host) : host_(host) {}

void Console::write(const char* bytes, std::size_t count) {
    if (count == 0) {
        return;
    }
    if (trace_ != nullptr) {
        std::fwrite(bytes, 1, count, trace_);
    }
    // The same bytes again, with nothing written or typed since, leave every cell and the
    // cursor as they are: each of its runs of characters goes to the same cells after the same
    // absolute cursor position, and the cells at the runs' ends are no longer halves of
    // double-byte characters. The program writes its figures so, once for each page.
    if (count == repeat_length_ && revision_ == repeat_revision_ &&
        std::memcmp(bytes, repeat_bytes_.data(), count) == 0) {
        revision_ += count;
        repeat_revision_ = revision_;
        return;
    }
    revision_ += count;
    repeat_length_ = 0;
    const std::uint64_t line_feeds_before = line_feeds_;
    bool repeatable = count <= kRepeatRoom && state_ == State::Ground && pending_lead_ == 0 &&
                      static_cast<std::uint8_t>(bytes[0]) == kEscape;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes);
    const std::uint8_t* const end = data + count;
    while (data < end) {
        // What the program writes for every collision is printable ASCII and cursor positions;
        // outside any sequence those take a shorter way to the very same cells and cursor.
        if (state_ == State::Ground && pending_lead_ == 0) {
            if (is_plain_ascii(*data)) {
                data = place_ascii_run(data, end);
                continue;
            }
            if (*data == kEscape) {
                if (const std::uint8_t* after = position_cursor(data, end)) {
                    data = after;
                    continue;
                }
            }
        }
        repeatable = false;
        interpret(*data);
        ++data;
    }
    if (repeatable && line_feeds_ == line_feeds_before) {
        std::memcpy(repeat_bytes_.data(), bytes, count);
        repeat_length_ = count;
        repeat_revision_ = revision_;
    }
}

const std::uint8_t* Console::place_ascii_run(const std::uint8_t* at, const std::uint8_t* end) {
    // The same cells, colours and cursor as place_character byte by byte: the cursor column is
    // always on the plane here, so erasing one cell needs no clamping.
    const TextColour colour = colour_;
    const bool reverse = reverse_;
    Cell* row = &cells_[static_cast<std::size_t>(row_) * kColumns];
    int column = column_;
    for (; at < end && is_plain_ascii(*at); ++at) {
        Cell& here = row[column];
        if (here.kind != CellKind::Single) {
            // Half of a double-byte character: its other half goes too.
            if (column > 0 && here.kind == CellKind::Trail) {
                row[column - 1] = Cell{};
            }
            if (column + 1 < kColumns && here.kind == CellKind::Lead) {
                row[column + 1] = Cell{};
            }
        }
        here = Cell{{*at, 0}, CellKind::Single, colour, reverse};
        if (++column == kColumns) {
            line_feed();
            column = column_;
            row = &cells_[static_cast<std::size_t>(row_) * kColumns];
        }
    }
    column_ = column;
    return at;
}

const std::uint8_t* Console::position_cursor(const std::uint8_t* at, const std::uint8_t* end) {
    // ESC [ row ; column H (or f), whole in this write, with plain decimal parameters: exactly
    // what the sequence machine makes of it. Anything else is left to the sequence machine.
    if (end - at < 3 || at[1] != '[') {
        return nullptr;
    }
    at += 2;
    int row = 0;
    for (; at < end && is_digit(*at); ++at) {
        row = std::min(row * 10 + (*at - '0'), kParamLimit);
    }
    int column = 1;
    if (at < end && *at == ';') {
        column = 0;
        for (++at; at < end && is_digit(*at); ++at) {
            column = std::min(column * 10 + (*at - '0'), kParamLimit);
        }
    }
    if (at == end || (*at != 'H' && *at != 'f')) {
        return nullptr;
    }
    row_ = std::clamp(row, 1, kRows) - 1;
    column_ = std::clamp(column, 1, kColumns) - 1;
    return at + 1;
}

void Console::write(const char* text) {
    write(text, std::strlen(text));
}

void Console::clear() {
    cells_.fill(Cell{});
    column_ = 0;
    row_ = 0;
    ++revision_;
}

void Console::interpret(std::uint8_t byte) {
    // A byte outside 20h-7Eh cannot belong to a sequence: the sequence is abandoned and the
    // byte taken on its own, so a truncated sequence costs only itself. ESC starts afresh.
    const bool sequence_byte = byte >= 0x20 && byte <= 0x7E;
    switch (state_) {
        case State::Ground:
            interpret_ground(byte);
            return;
        case State::Escape:
            if (byte == kEscape) {
                return;
            }
            if (byte == '[') {
                state_ = State::Csi;
                std::fill(std::begin(params_), std::end(params_), 0);
                param_index_ = 0;
                private_marker_ = false;
                unknown_sequence_ = false;
            } else if (byte >= 0x20 && byte <= 0x2F) {
                state_ = State::EscapeIntermediate;
                escape_intermediate_ = byte;
                unknown_sequence_ = false;
            } else {
                // ESC and whatever follows it go together, whether or not that makes a
                // sequence this console knows.
                state_ = State::Ground;
            }
            return;
        case State::EscapeIntermediate:
            if (!sequence_byte) {
                state_ = State::Ground;
                interpret_ground(byte);
            } else if (byte <= 0x2F) {
                unknown_sequence_ = true;
            } else {
                state_ = State::Ground;
                execute_escape(byte);
            }
            return;
        case State::Csi:
            if (!sequence_byte) {
                state_ = State::Ground;
                interpret_ground(byte);
            } else if (byte >= '0' && byte <= '9') {
                if (param_index_ < kMaxParams) {
                    int& value = params_[param_index_];
                    value = std::min(value * 10 + (byte - '0'), kParamLimit);
                }
            } else if (byte == ';') {
                if (param_index_ < kMaxParams) {
                    ++param_index_;
                }
            } else if (byte == '>') {
                private_marker_ = true;
            } else if (byte >= 0x40) {
                state_ = State::Ground;
                if (!unknown_sequence_) {
                    execute_csi(byte);
                }
            } else {
                // Intermediates, ':' and the other private markers belong to sequences this
                // console does not have; they are read to their final byte and dropped.
                unknown_sequence_ = true;
            }
            return;
    }
}

void Console::interpret_ground(std::uint8_t byte) {
    if (pending_lead_ != 0) {
        const std::uint8_t lead = pending_lead_;
        pending_lead_ = 0;
        if (is_sjis_trail(byte)) {
            const std::uint8_t pair[2] = {lead, byte};
            place_character(pair, 2);
            return;
        }
        // Not a pair: the lead stands alone and the byte after it is read afresh.
        place_character(&lead, 1);
    }
    switch (byte) {
        case kEscape:
            state_ = State::Escape;
            return;
        case kLineFeed:
            line_feed();
            return;
        case kCarriageReturn:
            column_ = 0;
            return;
        case kBackspace:
            column_ = std::max(column_ - 1, 0);
            return;
        case kBell:
            host_.on_bell();
            return;
        default:
            break;
    }
    if (byte < 0x20 || byte == 0x7F) {
        return;
    }
    put_glyph_byte(byte);
}

void Console::put_glyph_byte(std::uint8_t byte) {
    if (is_sjis_lead(byte)) {
        pending_lead_ = byte;
        return;
    }
    if (is_single_glyph(byte) || is_stray_high_byte(byte)) {
        place_character(&byte, 1);
    }
}

void Console::place_character(const std::uint8_t* bytes, int width) {
    if (width == 2 && column_ == kColumns - 1) {
        line_feed();
    }
    erase_span(row_, column_, column_ + width);
    Cell& first = cells_[row_ * kColumns + column_];
    first.bytes[0] = bytes[0];
    first.bytes[1] = width == 2 ? bytes[1] : 0;
    first.kind = width == 2 ? CellKind::Lead : CellKind::Single;
    first.colour = colour_;
    first.reverse = reverse_;
    if (width == 2) {
        Cell& second = cells_[row_ * kColumns + column_ + 1];
        second = first;
        second.kind = CellKind::Trail;
    }
    column_ += width;
    if (column_ >= kColumns) {
        line_feed();
    }
}

void Console::line_feed() {
    ++line_feeds_;
    column_ = 0;
    if (row_ < kRows - 1) {
        ++row_;
        return;
    }
    std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - kColumns, cells_.end(), Cell{});
}

void Console::blank_cell(int column, int row) {
    cells_[row * kColumns + column] = Cell{};
}

void Console::erase_span(int row, int from, int to) {
    from = std::clamp(from, 0, kColumns);
    to = std::clamp(to, 0, kColumns);
    if (from >= to) {
        return;
    }
    if (from > 0 && cell(from, row).kind == CellKind::Trail) {
        blank_cell(from - 1, row);
    }
    if (to < kColumns && cell(to - 1, row).kind == CellKind::Lead) {
        blank_cell(to, row);
    }
    for (int column = from; column < to; ++column) {
        blank_cell(column, row);
    }
}

void Console::erase_display(int mode) {
    switch (mode) {
        case 0:
            erase_span(row_, column_, kColumns);
            for (int row = row_ + 1; row < kRows; ++row) {
                erase_span(row, 0, kColumns);
            }
            return;
        case 1:
            for (int row = 0; row < row_; ++row) {
                erase_span(row, 0, kColumns);
            }
            erase_span(row_, 0, column_ + 1);
            return;
        case 2:
            // The machine's console homes the cursor on a full clear, unlike ECMA-48.
            cells_.fill(Cell{});
            column_ = 0;
            row_ = 0;
            return;
        default:
            return;
    }
}

void Console::execute_escape(std::uint8_t final_byte) {
    if (unknown_sequence_ || escape_intermediate_ != ')') {
        return;
    }
    if (final_byte == '0') {
        kanji_mode_ = true;
    } else if (final_byte == '3') {
        kanji_mode_ = false;
    }
}

void Console::execute_csi(std::uint8_t final_byte) {
    const int count = std::min(param_index_ + 1, kMaxParams);
    if (private_marker_) {
        if (final_byte == 'h' || final_byte == 'l') {
            for (int i = 0; i < count; ++i) {
                set_mode(params_[i], final_byte == 'h');
            }
        }
        return;
    }
    switch (final_byte) {
        case 'H':
        case 'f':
            // Missing or zero positions count as 1, and nothing can leave the plane.
            row_ = std::clamp(params_[0], 1, kRows) - 1;
            column_ = std::clamp(count > 1 ? params_[1] : 1, 1, kColumns) - 1;
            return;
        case 'm':
            for (int i = 0; i < count; ++i) {
                apply_rendition(params_[i]);
            }
            return;
        case 'J':
            erase_display(params_[0]);
            return;
        case 'K':
            if (params_[0] == 0) {
                erase_span(row_, column_, kColumns);
            } else if (params_[0] == 1) {
                erase_span(row_, 0, column_ + 1);
            } else if (params_[0] == 2) {
                erase_span(row_, 0, kColumns);
            }
            return;
        default:
            return;
    }
}

void Console::apply_rendition(int code) {
    // Renditions accumulate as in ECMA-48: a foreground colour keeps reverse as it is, and
    // only 0 (or an empty parameter) goes back to the default.
    if (code == 0) {
        colour_ = TextColour::White;
        reverse_ = false;
    } else if (code == 7) {
        reverse_ = true;
    } else if (code >= 30 && code <= 37) {
        colour_ = kAnsiColours[code - 30];
    } else if (code >= 40 && code <= 47) {
        colour_ = kAnsiColours[code - 40];
        reverse_ = true;
    }
}

void Console::set_mode(int mode, bool set) {
    switch (mode) {
        case 1:
            function_line_ = !set;
            return;
        case 3:
            twenty_lines_ = set;
            return;
        case 5:
            cursor_shown_ = !set;
            return;
        default:
            return;
    }
}

void Console::edit_key(int code) {
    if (edit_lead_ != 0) {
        const std::uint8_t lead = edit_lead_;
        edit_lead_ = 0;
        if (code >= 0 && code <= 0xFF && is_sjis_trail(static_cast<std::uint8_t>(code))) {
            const std::uint8_t pair[2] = {lead, static_cast<std::uint8_t>(code)};
            echo_character(pair, 2);
            return;
        }
    }
    if (is_enter_key(code)) {
        if (input_pos_ == input_.size()) {
            input_.clear();
            input_pos_ = 0;
        }
        input_ += editing_;
        input_ += '\n';
        editing_.clear();
        line_feed();
        ++revision_;
        return;
    }
    if (code == kBackspace) {
        erase_last_edited_character();
        return;
    }
    if (code < 0 || code > 0xFF) {
        return;
    }
    const auto byte = static_cast<std::uint8_t>(code);
    if (is_sjis_lead(byte)) {
        edit_lead_ = byte;
    } else if (is_single_glyph(byte)) {
        echo_character(&byte, 1);
    }
}

void Console::echo_character(const std::uint8_t* bytes, int width) {
    // The echo keeps the cursor on its row: a key that would push it past the last column is
    // refused, so the line never wraps and Backspace can always find what it erases.
    if (column_ + width >= kColumns) {
        host_.on_bell();
        return;
    }
    place_character(bytes, width);
    editing_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(width));
    revision_ += static_cast<std::uint64_t>(width);
}

void Console::erase_last_edited_character() {
    if (editing_.empty()) {
        return;
    }
    // The line holds only whole characters, so walking it from the start finds where the last
    // one begins.
    std::size_t last = 0;
    for (std::size_t i = 0; i < editing_.size();) {
        last = i;
        const bool pair =
            is_sjis_lead(static_cast<std::uint8_t>(editing_[i])) && i + 1 < editing_.size();
        i += pair ? 2 : 1;
    }
    const int width = static_cast<int>(editing_.size() - last);
    editing_.resize(last);
    column_ = std::max(column_ - width, 0);
    erase_span(row_, column_, column_ + width);
    ++revision_;
}

void Console::discard_input_line() {
    const std::size_t end = input_.find('\n', input_pos_);
    input_pos_ = end == std::string::npos ? input_.size() : end + 1;
    if (input_pos_ == input_.size()) {
        input_.clear();
        input_pos_ = 0;
    }
}

}  // namespace pc98
