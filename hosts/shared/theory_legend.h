// The legend of the expectation of R and of R's band over the R page in each language, in one
// place: the host draws it in the program's current language (theory_overlay.cpp), and the web
// build's font keeps the glyphs of exactly these characters besides the program's
// (tools/font_subset).
#pragma once

#include "platform/sjis_text.h"

namespace zepha::hosts {

struct TheoryLegend {
    const char* code;  // the language's code, as the program's tables have it
    const char* sjis;  // the legend's line, Shift-JIS as the machine's font takes it
};

// English first: the legend of a language without one of its own.
inline constexpr TheoryLegend kTheoryLegends[] = {
    {"en", "theory: sqrt(E[R^2])"},
    {"ja", SJIS("理論値: √(E[R^2])")},
};
// The band's line, under the curve's.
inline constexpr TheoryLegend kBandLegends[] = {
    {"en", "middle 90% of R over 4096 runs"},
    {"ja", SJIS("R の中央 90% (4096 回の実行)")},
};

}  // namespace zepha::hosts
