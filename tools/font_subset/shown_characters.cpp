/*
 * Collects the program's texts, decodes their double-byte characters and returns the codes sorted
 * and without repeats. shown_characters() drives this, passing each text from shown_texts() to
 * add_double_byte_characters(), which appends to one common vector. A text left out of
 * shown_texts() adds no codes, so a new table of texts has to be joined in there.
 */
#include "shown_characters.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "ensemble/plot_title.h"
#include "shared/theory_legend.h"
#include "zepha/languages.h"

namespace zepha::font_subset {

std::vector<const char*> shown_texts() {
    std::vector<const char*> shown = every_text();
    for (const ensemble::PlotTexts& plot : ensemble::kPlotTexts) {
        shown.insert(shown.end(), {plot.title, plot.parameters, plot.mean, plot.band, plot.theory,
                                   plot.chosen_run, plot.spread});
    }
    for (const auto& legends : {std::span(hosts::kTheoryLegends), std::span(hosts::kBandLegends)}) {
        for (const hosts::TheoryLegend& legend : legends) {
            shown.push_back(legend.sjis);
        }
    }
    return shown;
}

void add_double_byte_characters(std::string_view sjis, std::vector<pc98::JisCode>& codes) {
    for (std::size_t at = 0; at < sjis.size(); ++at) {
        const auto lead = static_cast<std::uint8_t>(sjis[at]);
        if (!pc98::is_sjis_lead(lead) || at + 1 == sjis.size()) {
            continue;
        }
        const auto trail = static_cast<std::uint8_t>(sjis[at + 1]);
        if (!pc98::is_sjis_trail(trail)) {
            continue;
        }
        if (const auto code = pc98::sjis_to_jis(lead, trail)) {
            codes.push_back(*code);
        }
        // With the loop's own step this passes both bytes, so a trail byte that is also in the
        // lead range is not taken for a lead. After an invalid trail only the lead is passed.
        ++at;
    }
}

std::vector<pc98::JisCode> shown_characters() {
    std::vector<pc98::JisCode> codes;
    for (const char* text : shown_texts()) {
        add_double_byte_characters(text, codes);
    }
    const auto order = [](const pc98::JisCode& a, const pc98::JisCode& b) {
        return a.row != b.row ? a.row < b.row : a.cell < b.cell;
    };
    // std::unique drops only neighbouring equals, so the sort must come first.
    std::sort(codes.begin(), codes.end(), order);
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

}  // namespace zepha::font_subset
