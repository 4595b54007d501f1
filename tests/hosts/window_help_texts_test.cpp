// The window's help (F1): a table for each language of the program, every line inside the help's
// room and every character in the machine's font, naming the keys, the options, the language
// switch and the record's columns; drawn over the picture with the font's own glyphs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/frame.h"
#include "platform/sjis.h"
#include "shared/run_record.h"
#include "window/window_help.h"
#include "zepha/languages.h"

namespace {

using zepha::hosts::window_help;
using zepha::hosts::WindowHelp;

// The line ends keep a searched word from being found across two lines: a match has to lie inside
// a single line of the help.
std::string whole_text(const WindowHelp& help) {
    std::string text;
    for (const char* line : help.lines) {
        text += line;
        text += '\n';
    }
    return text;
}

TEST(WindowHelp, EachLanguageOfTheProgramHasItsOwnTable) {
    std::vector<std::string_view> tables;
    // The check runs both ways: each table must belong to a language of the program, and each
    // language must get back a table with its own code instead of the English fallback. The equal
    // counts then catch a table listed twice.
    for (const WindowHelp* help : zepha::hosts::window_help_tables()) {
        tables.emplace_back(help->code);
        EXPECT_TRUE(zepha::has_language(help->code)) << help->code;
    }
    for (std::string_view code : zepha::language_codes()) {
        EXPECT_EQ(window_help(code).code, code) << "no help in " << code;
    }
    EXPECT_EQ(tables.size(), zepha::language_codes().size());
    EXPECT_EQ(std::string_view(window_help("xx").code), "en") << "English for the rest";
}

TEST(WindowHelp, EveryLineFitsAndEveryCharacterIsInTheFont) {
    for (const WindowHelp* help : zepha::hosts::window_help_tables()) {
        SCOPED_TRACE(help->code);
        EXPECT_LE(static_cast<int>(help->lines.size()), zepha::hosts::kHelpRows);
        for (const char* line : help->lines) {
            EXPECT_LE(zepha::hosts::help_line_columns(line), zepha::hosts::kHelpColumns) << line;
            // Plain char may be signed, which would turn the bytes from 0x80 up negative and break
            // the range comparisons below.
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(line);
            for (std::size_t i = 0; bytes[i] != 0; ++i) {
                if (!pc98::is_sjis_lead(bytes[i])) {
                    // Single bytes must be printable ASCII, 0x20 to 0x7E, so a control byte or a
                    // half-width kana in a help line fails here.
                    EXPECT_TRUE(bytes[i] >= 0x20 && bytes[i] < 0x7F) << line << " at " << i;
                    continue;
                }
                // A lead byte at the very end of a line is followed by the terminating zero, which
                // is no trail byte. The assertion then leaves the test before the loop can step
                // past the end of the text.
                ASSERT_TRUE(pc98::is_sjis_trail(bytes[i + 1])) << line << " at " << i;
                const auto code = pc98::sjis_to_jis(bytes[i], bytes[i + 1]);
                ASSERT_TRUE(code.has_value()) << line << " at " << i;
                EXPECT_TRUE(pc98::has_glyph(*code)) << line << " at " << i;
                // Skips the trail byte together with the loop's own step. A trail byte can have
                // the value of an ASCII character or of a lead byte, so the text can only be read
                // correctly pair by pair from its start.
                ++i;
            }
        }
        EXPECT_NE(std::string(help->title_hint).find("F1"), std::string::npos);
    }
}

TEST(WindowHelp, NamesTheKeysTheOptionsTheLanguageAndTheRecordsColumns) {
    std::vector<std::string> named = {"F1",       "Esc",       "F6",        "F7",     "F8",
                                      "F9",       "F10",       "F11",       "F12",    "Space",
                                      "Enter",    "--lang ja", "--lang en", "--seed", "--speed",
                                      "--record", "F3",        "--theory"};
    std::string columns = zepha::hosts::kRecordColumns;
    // Splits the column list at its commas: "a,bc" gives "a" from position 0, then at is 2, no
    // comma follows, "bc" is taken to the end and at becomes npos, which ends the loop. A column
    // added to the record is thus demanded of every language's help without a change here.
    for (std::size_t at = 0; at != std::string::npos;) {
        const std::size_t comma = columns.find(',', at);
        named.push_back(columns.substr(at, comma == std::string::npos ? comma : comma - at));
        at = comma == std::string::npos ? comma : comma + 1;
    }
    for (const WindowHelp* help : zepha::hosts::window_help_tables()) {
        const std::string text = whole_text(*help);
        for (const std::string& word : named) {
            EXPECT_NE(text.find(word), std::string::npos) << help->code << " names " << word;
        }
    }
}

TEST(WindowHelp, DrawnOverThePictureInTheMachinesFont) {
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(pc98::kFrameWidth) *
                                     pc98::kFrameHeight);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // The multiplier is odd, so its products differ in their low 24 bits for all indices below
        // 2^24. Every pixel of the frame therefore starts with its own colour, and one dimmed from
        // the wrong place would not match.
        frame[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    }
    const std::vector<std::uint32_t> picture = frame;
    const WindowHelp& help = window_help("en");
    zepha::hosts::draw_window_help(help, frame);
    auto at = [&](int x, int y) {
        return frame[static_cast<std::size_t>(y) * pc98::kFrameWidth + x];
    };
    auto before = [&](int x, int y) {
        return picture[static_cast<std::size_t>(y) * pc98::kFrameWidth + x];
    };
    // Around the panel the picture stays, dimmed to a quarter of each channel.
    for (auto [x, y] : {std::pair{0, 0}, {639, 399}, {3, 200}, {320, 2}}) {
        // One shift divides all three channels by four, and the mask removes the two bits each
        // channel pushes into the one below: 0xFF8040 becomes 0x3FE010, then 0x3F2010.
        EXPECT_EQ(at(x, y), (before(x, y) >> 2) & 0x3F3F3F) << x << "," << y;
    }
    // The heading's first letter is the font's glyph, its set pixels in one colour and the rest
    // the panel's, a cell in from the panel's corner.
    const int left = (pc98::kFrameWidth - (zepha::hosts::kHelpColumns + 2) * 8) / 2 + 8;
    // The panel is centred and one cell larger than the text on each side, hence the + 2 on the
    // rows. The last + 16 steps over that border cell to the first line of text.
    const int top = (pc98::kFrameHeight - (zepha::hosts::kHelpRows + 2) * 16) / 2 + 16;
    const auto glyph = pc98::glyph_8x16(static_cast<std::uint8_t>(help.lines[0][0]));
    // The panel's colour is taken from the cell's top left pixel, and the loop holds every unset
    // pixel of the glyph to it.
    std::uint32_t set_colour = 0, clear_colour = at(left, top);
    bool have_set = false;
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 8; ++column) {
            // The highest bit is the leftmost pixel: a row of 0x18 sets columns 3 and 4.
            const bool set = (glyph[row] >> (7 - column)) & 1;
            const std::uint32_t pixel = at(left + column, top + row);
            if (set) {
                if (!have_set) {
                    set_colour = pixel;
                    have_set = true;
                }
                EXPECT_EQ(pixel, set_colour) << column << "," << row;
            } else {
                EXPECT_EQ(pixel, clear_colour) << column << "," << row;
            }
        }
    }
    // Without this a blank glyph would pass the loop with no set pixel ever compared.
    EXPECT_TRUE(have_set);
    EXPECT_NE(set_colour, clear_colour);
}

}  // namespace
