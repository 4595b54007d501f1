// The characters the web build keeps glyphs for: every double-byte character of every text of
// every language, of the ensemble plot's words and of the legend of the expectation of R in
// every language, and no other. A font made of them draws each of those texts glyph for glyph as
// the whole font does.
#include "shown_characters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ensemble/plot_title.h"
#include "platform/font.h"
#include "platform/font_image.h"
#include "platform/sjis.h"
#include "platform/sjis_text.h"
#include "shared/theory_legend.h"
#include "texts/texts.h"

namespace {

using zepha::font_subset::add_double_byte_characters;
using zepha::font_subset::shown_characters;

std::vector<pc98::JisCode> characters_of(std::string_view sjis) {
    std::vector<pc98::JisCode> codes;
    add_double_byte_characters(sjis, codes);
    return codes;
}

bool shown(pc98::JisCode code) {
    const std::vector<pc98::JisCode> all = shown_characters();
    return std::find(all.begin(), all.end(), code) != all.end();
}

TEST(ShownCharacters, HoldKnownCharactersOfTheTablesAndThePlotTitle) {
    const struct {
        const char* where;
        pc98::JisCode code;
    } cases[] = {
        {"デ of データ (entry title)", {5, 39}},
        {"ー of データ", {1, 28}},
        {"タ of データ", {5, 31}},
        {"the ideographic space (prompt_push)", {1, 1}},
        {"… (prompt_mode)", {1, 36}},
        {"関 of Ｒ 関数 (r_title)", {20, 56}},
        {"full-width Ｏ of ＯＫ (confirmation caption)", {3, 47}},
        {"。 (farewell)", {1, 3}},
        {"平 of the plot title", {42, 31}},
        {"full-width ２ of the plot title", {3, 18}},
        {"± of the plot's band", {1, 62}},
        {"論 of the plot's theory", {47, 32}},
        {"シ of the plot's seed", {5, 23}},
        {"√ of the legend of the expectation of R", {2, 69}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_TRUE(shown(c.code));
    }
}

TEST(ShownCharacters, LeaveOutCharactersOfNoText) {
    const struct {
        const char* what;
        pc98::JisCode code;
    } cases[] = {
        {"猫, a kanji in no text", {39, 13}}, {"熙, the last character of the font", {84, 6}},
        {"full-width Ｚ", {3, 58}},           {"ゑ, a hiragana", {4, 81}},
        {"a box-drawing line", {8, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(shown(c.code));
    }
}

// The texts draw no replacement box: the whole font has every character of them.
TEST(ShownCharacters, AllHaveGlyphsInTheWholeFont) {
    for (const pc98::JisCode code : shown_characters()) {
        SCOPED_TRACE(testing::Message() << "row " << code.row << " cell " << code.cell);
        EXPECT_TRUE(pc98::has_glyph(code));
    }
}

// Each pair of each text, read as the device reads it, has in the subset font the glyph the
// whole font has: no text of any language loses a character on the page.
TEST(ShownCharacters, TheSubsetDrawsEveryTextAsTheWholeFontDoes) {
    const pc98::FontImage& whole = pc98::embedded_font();
    const std::vector<std::uint8_t> bytes = pc98::subset_font_image(whole, shown_characters());
    const pc98::FontImage subset(bytes);
    ASSERT_TRUE(subset.valid());

    std::vector<std::pair<std::string, const char*>> texts;
    for (const zepha::Texts* table : zepha::language_tables()) {
        for (const auto& place : zepha::text_places::kPlaces) {
            texts.emplace_back(std::string(table->code) + " " + place.name, table->*place.text);
        }
        for (const auto& caption : zepha::text_places::kCaptions) {
            texts.emplace_back(std::string(table->code) + " " + caption.name, table->*caption.text);
        }
    }
    for (const zepha::ensemble::PlotTexts& plot : zepha::ensemble::kPlotTexts) {
        const std::string code = plot.code;
        texts.emplace_back(code + " plot title", plot.title);
        texts.emplace_back(code + " plot parameters", plot.parameters);
        texts.emplace_back(code + " plot mean", plot.mean);
        texts.emplace_back(code + " plot band", plot.band);
        texts.emplace_back(code + " plot theory", plot.theory);
        texts.emplace_back(code + " plot chosen run", plot.chosen_run);
        texts.emplace_back(code + " plot middle 90 %", plot.spread);
    }
    for (const zepha::hosts::TheoryLegend& legend : zepha::hosts::kTheoryLegends) {
        texts.emplace_back(std::string(legend.code) + " legend of the expectation of R",
                           legend.sjis);
    }
    for (const zepha::hosts::TheoryLegend& legend : zepha::hosts::kBandLegends) {
        texts.emplace_back(std::string(legend.code) + " legend of R's band", legend.sjis);
    }

    int pairs = 0;
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        const std::string_view bytes_of_text(text);
        for (std::size_t at = 0; at + 1 < bytes_of_text.size(); ++at) {
            const auto lead = static_cast<std::uint8_t>(bytes_of_text[at]);
            const auto trail = static_cast<std::uint8_t>(bytes_of_text[at + 1]);
            if (!pc98::is_sjis_lead(lead) || !pc98::is_sjis_trail(trail)) {
                continue;
            }
            const auto code = pc98::sjis_to_jis(lead, trail);
            ASSERT_TRUE(code.has_value());
            SCOPED_TRACE(testing::Message() << "row " << code->row << " cell " << code->cell);
            EXPECT_TRUE(subset.has_glyph(*code));
            const auto kept = subset.glyph_16x16(*code);
            const auto original = whole.glyph_16x16(*code);
            EXPECT_TRUE(std::equal(kept.begin(), kept.end(), original.begin()));
            ++pairs;
            ++at;
        }
    }
    EXPECT_GT(pairs, 100) << "the Japanese texts are read";
}

// Lead and trail bytes pair as the device and the console pair them.
TEST(DoubleByteCharacters, PairALeadWithTheTrailAfterIt) {
    const struct {
        const char* what;
        std::string_view bytes;
        std::vector<pc98::JisCode> codes;
    } cases[] = {
        {"ASCII and half-width kana", "No. 1 \xB1\xDF", {}},
        {"a pair among ASCII", "R\x8A\xD6x", {{20, 56}}},
        {"a trail that is a letter", "\x83\x66", {{5, 39}}},
        {"a lead before a byte that is no trail", "\x81 \x81\x5B", {{1, 28}}},
        {"a lead at the very end", "A\x88", {}},
        {"a pair past row 94", "\xF0\x40", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(characters_of(c.bytes), c.codes);
    }
}

}  // namespace
