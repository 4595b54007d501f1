// The tables of texts: every language has every text, each fits the room of the place it is drawn
// in (texts.h), button labels sit inside their buttons with their keys, and formats keep the
// numbers of the default language's. A table made wrong on purpose shows that the checks bite.
#include "texts/texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/sjis.h"
#include "zepha/program.h"

namespace zepha {
namespace {

using namespace text_places;

// Columns of 8 pixels (one text-plane cell) a text takes: a double-byte character takes two.
// Returns -1 for bytes the console and the device would not show as characters, a double-byte
// character the font has no glyph for included.
int columns_of(std::string_view text) {
    int columns = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (pc98::is_sjis_lead(byte)) {
            if (i + 1 >= text.size()) {
                return -1;
            }
            const auto code = pc98::sjis_to_jis(byte, static_cast<std::uint8_t>(text[i + 1]));
            if (!code || !pc98::has_glyph(*code)) {
                return -1;
            }
            columns += 2;
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            return -1;
        } else {
            columns += 1;
        }
    }
    return columns;
}

// The printf conversions of a format, in order ("%5.3lf"), "%%" aside.
std::vector<std::string> conversions_of(std::string_view format) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t end = format.find_first_of("diouxXeEfFgGaAcspn", i + 1);
        if (end == std::string_view::npos) {
            found.emplace_back(format.substr(i));
            break;
        }
        found.emplace_back(format.substr(i, end - i + 1));
        i = end;
    }
    return found;
}

bool is_blank(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            continue;
        }
        // The full-width space.
        if (text.substr(i, 2) == "\x81\x40") {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

// Everything wrong with one table, one line each, measured against the default's formats.
std::vector<std::string> problems_of(const Texts& table, const Texts& fallback) {
    std::vector<std::string> problems;
    auto fault = [&](const char* name, const std::string& what) {
        problems.push_back(std::string(table.code) + "." + name + ": " + what);
    };
    for (const TextPlace& place : kPlaces) {
        const char* text = table.*place.text;
        if (text == nullptr) {
            fault(place.name, "missing");
            continue;
        }
        std::string shown = text;
        // A message may end its line; the line end takes no room.
        if (shown.ends_with('\n')) {
            shown.pop_back();
        }
        if (place.use == Use::Format) {
            const auto expected = conversions_of(fallback.*place.text);
            const auto actual = conversions_of(text);
            if (actual != expected) {
                fault(place.name, "its numbers are not those of the default language");
                continue;
            }
            char formatted[512];
            std::snprintf(formatted, sizeof formatted, text, place.number);
            shown = formatted;
        } else if (shown.find('%') != std::string::npos && place.use != Use::Blank) {
            // Plain texts are never formats; a % here is a mistake of the table.
            fault(place.name, "a % in a text that is not a format");
        }
        const int columns = columns_of(shown);
        if (columns < 0) {
            fault(place.name, "holds bytes that are not characters");
            continue;
        }
        const int width = place.surface == Surface::Graphics ? columns * kCellPx : columns;
        const char* unit = place.surface == Surface::Graphics ? " pixels" : " cells";
        if (place.use == Use::Blank) {
            if (!is_blank(shown) || width != place.room) {
                fault(place.name,
                      "must be blanks over exactly " + std::to_string(place.room) + unit);
            }
        } else if (width > place.room) {
            fault(place.name, "'" + shown + "' takes " + std::to_string(width) + unit +
                                  ", its place has " + std::to_string(place.room));
        }
    }
    for (const CaptionPlace& caption : kCaptions) {
        const char* text = table.*caption.text;
        if (text == nullptr) {
            fault(caption.name, "missing");
            continue;
        }
        const std::string_view line = text;
        if (columns_of(line) < 0) {
            fault(caption.name, "holds bytes that are not characters");
            continue;
        }
        // The labels: runs of characters parted by two or more columns of blanks. Bytes and
        // columns are the same count, a double-byte character being two of each.
        struct Label {
            std::size_t start;
            std::size_t length;
        };
        std::vector<Label> labels;
        std::size_t blank_columns = 0;
        for (std::size_t i = 0; i < line.size();) {
            const bool wide = pc98::is_sjis_lead(static_cast<std::uint8_t>(line[i]));
            const std::size_t width = wide ? 2 : 1;
            if (line[i] == ' ' || line.substr(i, 2) == "\x81\x40") {
                blank_columns += width;
            } else {
                if (labels.empty() || blank_columns >= 2) {
                    labels.push_back({i, 0});
                }
                blank_columns = 0;
                labels.back().length = i + width - labels.back().start;
            }
            i += width;
        }
        if (labels.size() != caption.buttons.size()) {
            fault(caption.name, std::to_string(labels.size()) + " labels for " +
                                    std::to_string(caption.buttons.size()) + " buttons");
            continue;
        }
        for (std::size_t k = 0; k < labels.size(); ++k) {
            const Button& button = caption.buttons[k];
            const std::string label(line.substr(labels[k].start, labels[k].length));
            // Its black glyphs from here, the white copy one pixel further right.
            const int left = caption.x_px + static_cast<int>(labels[k].start) * kCellPx;
            const int right = left + static_cast<int>(labels[k].length) * kCellPx;
            const std::string where =
                "label '" + label + "' at x " + std::to_string(left) + "-" + std::to_string(right);
            if (left <= button.left_px || right >= button.right_px) {
                fault(caption.name, where + " is not inside its button, x " +
                                        std::to_string(button.left_px) + "-" +
                                        std::to_string(button.right_px));
            }
            // Twice the centres, to stay in whole numbers: half a character is 8.
            const int label_centre2 = left + right - 1;
            const int button_centre2 = button.left_px + button.right_px;
            if (std::abs(label_centre2 - button_centre2) > kCellPx) {
                fault(caption.name, where + " is not centred on its button");
            }
            const std::string key = std::string("(") + button.key + ")";
            if (!label.ends_with(key)) {
                fault(caption.name, where + " does not end with its key " + key);
            }
        }
    }
    return problems;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += "  " + line + "\n";
    }
    return text;
}

TEST(Texts, EveryLanguageHasEveryTextAndEachFitsItsPlace) {
    const Texts& fallback = *language_tables().front();
    for (const Texts* table : language_tables()) {
        SCOPED_TRACE(table->code);
        const auto problems = problems_of(*table, fallback);
        EXPECT_TRUE(problems.empty()) << joined(problems);
    }
}

TEST(Texts, TheChecksFindATableThatDoesNotFit) {
    Texts wrong = *language_tables().back();
    wrong.code = "wrong";
    // One character too many for the result window's title bar: 33 characters, 264 pixels.
    wrong.parameters_title = "Parameters of the Brownian motion";
    wrong.prompt_push = nullptr;
    // A format with another number than the default's would print garbage.
    wrong.echo_push = "Push: %d";
    wrong.echo_blank = "          ";
    // Buttons of the confirmation bar: the first label too far right, the second centred but
    // without its key, the third too wide for its button.
    wrong.confirmation_caption = "      OK (Y)        Retype         End the program (X)";
    wrong.farewell = "Thank you.\a";
    // A double-byte character the font does not have: row 8, cell 33, past the box drawing.
    wrong.farewell_notice = "\x84\xBF";
    const auto problems = problems_of(wrong, *language_tables().front());
    const std::string text = joined(problems);
    for (const char* expected : {
             "wrong.parameters_title: 'Parameters of the Brownian motion' takes 264 pixels, "
             "its place has 256",
             "wrong.prompt_push: missing",
             "wrong.echo_push: its numbers are not those of the default language",
             "wrong.echo_blank: must be blanks over exactly 44 cells",
             "label 'OK (Y)' at x 148-196 is not inside its button",
             "label 'OK (Y)' at x 148-196 is not centred on its button",
             "label 'Retype' at x 260-308 does not end with its key (N)",
             "label 'End the program (X)' at x 380-532 is not inside its button",
             "label 'End the program (X)' at x 380-532 is not centred on its button",
             "wrong.farewell: holds bytes that are not characters",
             "wrong.farewell_notice: holds bytes that are not characters",
         }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin\n" << text;
    }
    EXPECT_EQ(problems.size(), 11u) << text;
}

TEST(Texts, TheRegistryNamesEachTableByItsCodeWithJapaneseFirst) {
    const auto codes = language_codes();
    const auto tables = language_tables();
    ASSERT_EQ(codes.size(), tables.size());
    EXPECT_EQ(codes.front(), "ja");
    for (std::size_t i = 0; i < codes.size(); ++i) {
        SCOPED_TRACE(codes[i]);
        EXPECT_EQ(std::string_view(tables[i]->code), codes[i]);
        for (std::size_t j = i + 1; j < codes.size(); ++j) {
            EXPECT_NE(codes[i], codes[j]);
        }
        EXPECT_TRUE(has_language(codes[i]));
        ASSERT_TRUE(set_language(codes[i]));
        EXPECT_EQ(&texts(), tables[i]);
    }
    // An unknown code changes nothing.
    for (std::string_view unknown : {"", "EN", "english", "e", "ja "}) {
        SCOPED_TRACE(unknown);
        EXPECT_FALSE(has_language(unknown));
        EXPECT_FALSE(set_language(unknown));
        EXPECT_EQ(&texts(), tables.back());
    }
    // The program's start puts the default back.
    reset_program_state();
    EXPECT_EQ(&texts(), tables.front());
}

}  // namespace
}  // namespace zepha
