// The console's byte stream: however the program's bytes are split into writes (half escape
// sequences, a Shift-JIS lead byte alone at the end of a write), the plane ends up the same, the
// cursor never leaves the 80 x 25 plane and no double-byte character is ever left half drawn.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz_support.h"
#include "platform/console.h"
#include "platform/generator.h"
#include "platform/sjis.h"

namespace {

using pc98::CellKind;
using pc98::Console;

class QuietHost final : public pc98::Host {
public:
    void on_wait(pc98::WaitKind, bool) override {}
    void on_bell() override {}
};

void check_cursor(const Console& console) {
    ZEPHA_FUZZ_CHECK(console.cursor_column() >= 0 && console.cursor_column() < Console::kColumns &&
                         console.cursor_row() >= 0 && console.cursor_row() < Console::kRows,
                     "cursor at column %d, row %d", console.cursor_column(), console.cursor_row());
}

void check_plane(const Console& console) {
    check_cursor(console);
    for (int row = 0; row < Console::kRows; ++row) {
        for (int column = 0; column < Console::kColumns; ++column) {
            const pc98::Cell& cell = console.cell(column, row);
            if (cell.kind == CellKind::Lead) {
                ZEPHA_FUZZ_CHECK(column + 1 < Console::kColumns &&
                                     console.cell(column + 1, row).kind == CellKind::Trail,
                                 "left half at column %d, row %d without its right half", column,
                                 row);
                ZEPHA_FUZZ_CHECK(
                    pc98::is_sjis_lead(cell.bytes[0]) && pc98::is_sjis_trail(cell.bytes[1]),
                    "double-byte cell at column %d, row %d holds %02X %02X", column, row,
                    cell.bytes[0], cell.bytes[1]);
            } else if (cell.kind == CellKind::Trail) {
                ZEPHA_FUZZ_CHECK(column > 0 && console.cell(column - 1, row).kind == CellKind::Lead,
                                 "right half at column %d, row %d without its left half", column,
                                 row);
            }
        }
    }
}

void check_same(const Console& expected, const Console& actual, const char* how) {
    ZEPHA_FUZZ_CHECK(expected.cursor_column() == actual.cursor_column() &&
                         expected.cursor_row() == actual.cursor_row(),
                     "%s: cursor (%d, %d), written whole (%d, %d)", how, actual.cursor_column(),
                     actual.cursor_row(), expected.cursor_column(), expected.cursor_row());
    ZEPHA_FUZZ_CHECK(expected.colour() == actual.colour() &&
                         expected.reverse() == actual.reverse() &&
                         expected.cursor_visible() == actual.cursor_visible() &&
                         expected.kanji_mode() == actual.kanji_mode() &&
                         expected.function_line_shown() == actual.function_line_shown() &&
                         expected.twenty_lines() == actual.twenty_lines(),
                     "%s: console modes differ from the stream written whole", how);
    for (int row = 0; row < Console::kRows; ++row) {
        for (int column = 0; column < Console::kColumns; ++column) {
            ZEPHA_FUZZ_CHECK(expected.cell(column, row) == actual.cell(column, row),
                             "%s: cell at column %d, row %d differs from the stream written whole",
                             how, column, row);
        }
    }
}

}  // namespace

// Input: one byte that chooses how the stream is cut into writes, then the stream itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zepha::fuzz::Reader reader(data, size);
    pc98::Generator cut(reader.byte() * 2654435761u + 1);
    const std::string_view stream = reader.rest();

    QuietHost host;
    auto whole = std::make_unique<Console>(host);
    whole->write(stream.data(), stream.size());
    check_plane(*whole);

    // One byte a write: every sequence and every double-byte character is cut everywhere.
    auto bytewise = std::make_unique<Console>(host);
    for (char byte : stream) {
        bytewise->put(byte);
        check_cursor(*bytewise);
    }
    check_same(*whole, *bytewise, "one byte a write");

    // Writes of 1 to 8 bytes, each write followed by a look at the whole plane.
    auto pieces = std::make_unique<Console>(host);
    for (std::size_t at = 0; at < stream.size();) {
        const auto draw = static_cast<std::size_t>(cut.next());
        const std::size_t length = std::min<std::size_t>(1 + draw % 8, stream.size() - at);
        pieces->write(stream.data() + at, length);
        check_plane(*pieces);
        at += length;
    }
    check_same(*whole, *pieces, "pieces of 1 to 8 bytes");
    return 0;
}
