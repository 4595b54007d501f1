// The font tool's reading of the texts (tools/font_subset): the double-byte characters it finds
// in any bytes are JIS X 0208 codes whose Shift-JIS pairs lie in the text in that order, apart
// from one another; and a text made of known characters among single bytes gives back exactly
// those characters, in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/sjis.h"
#include "shown_characters.h"

namespace {

using pc98::JisCode;

// The Shift-JIS pair of a JIS X 0208 code, by the encoding's arithmetic.
std::string sjis_of(JisCode code) {
    const int pair = (code.row - 1) / 2;
    const int lead = pair < 31 ? 0x81 + pair : 0xE0 + pair - 31;
    int trail = 0;
    if (code.row % 2 == 1) {
        trail = 0x40 + code.cell - 1;
        trail += trail >= 0x7F ? 1 : 0;
    } else {
        trail = 0x9F + code.cell - 1;
    }
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

}  // namespace

// Input: a byte choosing the form. Even: the rest is the text. Odd: pairs of bytes, each a
// character (row and cell modulo 94, from 1) or, when its first byte is below 0x20, a printable
// single byte; the text is made of them and must give back the characters.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zepha::fuzz::Reader reader(data, size);
    const bool made = (reader.byte() & 1) != 0;
    std::string text;
    std::vector<JisCode> expected;
    if (!made) {
        text = std::string(reader.rest());
    } else {
        while (reader.left() >= 2) {
            const std::uint8_t first = reader.byte();
            const std::uint8_t second = reader.byte();
            if (first < 0x20) {
                text += static_cast<char>(0x20 + second % 0x5F);
            } else {
                const JisCode code{first % 94 + 1, second % 94 + 1};
                expected.push_back(code);
                text += sjis_of(code);
            }
        }
    }

    std::vector<JisCode> codes;
    zepha::font_subset::add_double_byte_characters(text, codes);
    ZEPHA_FUZZ_CHECK(codes.size() <= text.size() / 2, "%zu characters in %zu bytes", codes.size(),
                     text.size());
    std::size_t at = 0;
    for (const JisCode code : codes) {
        ZEPHA_FUZZ_CHECK(code.row >= 1 && code.row <= 94 && code.cell >= 1 && code.cell <= 94,
                         "code %d-%d", code.row, code.cell);
        const std::size_t found = text.find(sjis_of(code), at);
        ZEPHA_FUZZ_CHECK(found != std::string::npos, "%d-%d is not in the text after byte %zu",
                         code.row, code.cell, at);
        at = found + 2;
    }
    if (made) {
        ZEPHA_FUZZ_CHECK(codes == expected, "%zu characters read of %zu written", codes.size(),
                         expected.size());
    }
    return 0;
}
