// The legend of the expectation of R over the R page in each language, in one place: the host
// draws it in the program's current language (theory_overlay.cpp), and the web build's font
// keeps the glyphs of exactly these characters besides the program's (tools/font_subset).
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

}  // namespace zepha::hosts
