// The words of the ensemble's plot in each language, in one place: the plot draws them in the
// program's current language, and the web build's font keeps the glyphs of exactly these
// characters (tools/font_subset).
#pragma once

#include <string_view>

#include "platform/sjis_text.h"

namespace zepha::ensemble {

struct PlotTexts {
    const char* code;   // the language's code, as the program's tables have it
    const char* title;  // the main window's title
    // Format: mt, mb, ut, vb, the initial direction in degrees and ax (each %g), the seed (%u).
    const char* parameters;
    const char* mean;        // format: the red curve, with the runs it averages (%ld)
    const char* band;        // the grey band of two standard errors
    const char* theory;      // the dashed curve
    const char* chosen_run;  // format: the green curve, one run with its number k (%ld)
    const char* spread;      // the light band holding the middle 90 % of the runs
};

// The program's languages, Japanese (the default) first.
inline constexpr PlotTexts kPlotTexts[] = {
    {"ja", SJIS("Ｒ２ の平均 - アンサンブル"),
     SJIS("mt %g  mb %g  ut %g  vb %g  角度 %g  ax %g  シード %u"), SJIS("%ld 回の実行の平均"),
     SJIS("±2 標準誤差"), SJIS("理論値"), SJIS("実行 %ld"), SJIS("中央 90%")},
    {"en", "Mean of R^2 over many runs", "mt %g  mb %g  ut %g  vb %g  angle %g  ax %g  seed %u",
     "mean of %ld runs", "+-2 s.e.", "theory", "run %ld", "middle 90%"},
};

// The words for the language `code`; the default's for a language the plot has no words for.
constexpr const PlotTexts& plot_texts(std::string_view code) {
    for (const PlotTexts& texts : kPlotTexts) {
        if (texts.code == code) {
            return texts;
        }
    }
    return kPlotTexts[0];
}

}  // namespace zepha::ensemble
