// The text plane's cells to UTF-8, through the machine's own Shift-JIS table.
#include "shared/text_plane_text.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/sjis.h"
#include "platform/sjis_table.h"

namespace zepha::hosts {

namespace {

// JIS X 0208 row and cell to Unicode, built once from the Unicode-to-Shift-JIS table so that
// both directions agree character for character.
class JisToUnicode {
public:
    // Walks the table in its own order and files each code point under the JIS row and cell of its
    // Shift-JIS code. An entry without a JIS code has no slot and is passed over.
    JisToUnicode() {
        for (std::size_t i = 0; i < pc98::sjis_table::kSize; ++i) {
            std::uint16_t sjis = pc98::sjis_table::kShiftJis[i];
            auto jis = pc98::sjis_to_jis(static_cast<std::uint8_t>(sjis >> 8),
                                         static_cast<std::uint8_t>(sjis & 0xFF));
            if (!jis) {
                continue;
            }
            char32_t& slot = table_[index(*jis)];
            // Zero marks a slot not yet filled, so when several code points share one Shift-JIS
            // code the first in table order stays.
            if (slot == 0) {
                slot = pc98::sjis_table::kCodePoints[i];
            }
        }
    }
    char32_t operator[](pc98::JisCode code) const { return table_[index(code)]; }

private:
    // Rows and cells count from 1 to 94: row 1 cell 1 is slot 0, row 4 cell 2 is 3 * 94 + 1 = 283,
    // row 94 cell 94 is 8835, the last. Nothing here checks the range, so a code must come from
    // sjis_to_jis.
    static std::size_t index(pc98::JisCode code) {
        return static_cast<std::size_t>((code.row - 1) * 94 + (code.cell - 1));
    }
    std::array<char32_t, 94 * 94> table_{};
};

constexpr char32_t kReplacement = 0xFFFD;

// The lead byte tells the length and each later byte carries six bits: U+FF61 takes the third
// branch and becomes EF BD A1.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A zero byte reads as a space, so that it keeps its column inside a line and is trimmed at the
// end of one. Control codes and the bytes outside both ranges become the replacement character.
char32_t single_byte_character(std::uint8_t byte) {
    if (byte == 0) {
        return U' ';
    }
    if (byte >= 0x20 && byte <= 0x7E) {
        return byte;
    }
    if (byte >= 0xA1 && byte <= 0xDF) {
        // For example 0xB1 gives 0xFF61 + 0x10 = U+FF71.
        return 0xFF61 + (byte - 0xA1);  // half-width katakana
    }
    return kReplacement;
}

// The table is built at the first call and shared by all later ones.
const JisToUnicode& jis_to_unicode() {
    static const JisToUnicode table;
    return table;
}

// Two cases end in the replacement: a pair without a JIS code, and a JIS code whose slot stayed
// zero.
char32_t double_byte_character(std::uint8_t lead, std::uint8_t trail) {
    auto jis = pc98::sjis_to_jis(lead, trail);
    char32_t c = jis ? jis_to_unicode()[*jis] : 0;
    return c != 0 ? c : kReplacement;
}

}  // namespace

std::string sjis_text_utf8(std::string_view sjis) {
    std::string out;
    // Only a first guess: a half-width katakana byte grows to three bytes of UTF-8.
    out.reserve(sjis.size());
    for (std::size_t i = 0; i < sjis.size();) {
        const auto byte = static_cast<std::uint8_t>(sjis[i]);
        if (pc98::is_sjis_lead(byte)) {
            const auto trail =
                i + 1 < sjis.size() ? static_cast<std::uint8_t>(sjis[i + 1]) : std::uint8_t{0};
            // As the device draws it: a lead without a trail is one box, and the next byte is
            // a character of its own.
            if (trail != 0 && pc98::is_sjis_trail(trail)) {
                append_utf8(out, double_byte_character(byte, trail));
                i += 2;
            } else {
                append_utf8(out, kReplacement);
                i += 1;
            }
        } else {
            append_utf8(out, single_byte_character(byte));
            i += 1;
        }
    }
    return out;
}

void take_shown_texts_utf8(pc98::GraphicsDevice& device, std::vector<std::string>& out) {
    if (!device.has_shown_texts()) {
        return;
    }
    const std::vector<pc98::DrawnText> taken = device.take_shown_texts();
    for (std::size_t k = 0; k < taken.size(); ++k) {
        // Compared with the text just before it in this batch, as raw bytes: A A B A gives A B A.
        // A repeat split between two calls is kept twice.
        if (k > 0 && taken[k].sjis == taken[k - 1].sjis) {
            continue;
        }
        out.push_back(sjis_text_utf8(taken[k].sjis));
    }
}

void text_plane_utf8(const pc98::Console& console, std::string& out) {
    out.clear();
    for (int row = 0; row < pc98::Console::kRows; ++row) {
        // Keeps the trimming below inside this row, and off an empty string when the first row is
        // blank.
        const std::size_t line_start = out.size();
        for (int column = 0; column < pc98::Console::kColumns; ++column) {
            const pc98::Cell& cell = console.cell(column, row);
            switch (cell.kind) {
                case pc98::CellKind::Single:
                    append_utf8(out, single_byte_character(cell.bytes[0]));
                    break;
                case pc98::CellKind::Lead:
                    // The lead cell holds both bytes of the pair, so two columns give one
                    // character.
                    append_utf8(out, double_byte_character(cell.bytes[0], cell.bytes[1]));
                    break;
                case pc98::CellKind::Trail:
                    // The character was written with its left half; a right half left alone by an
                    // overwrite shows as blank.
                    if (column == 0 || console.cell(column - 1, row).kind != pc98::CellKind::Lead) {
                        out += ' ';
                    }
                    break;
            }
        }
        // Bytes of a multi-byte character are 0x80 or above, so this never cuts into one.
        while (out.size() > line_start && out.back() == ' ') {
            out.pop_back();
        }
        out += '\n';
    }
}

std::string text_plane_utf8(const pc98::Console& console) {
    std::string out;
    text_plane_utf8(console, out);
    return out;
}

}  // namespace zepha::hosts
