// The title of the ensemble's plot window, in one place: the plot draws it, and the web build's
// font keeps the glyphs of exactly these characters (tools/font_subset).
#pragma once

#include "platform/sjis_text.h"

namespace zepha::ensemble {

inline constexpr const char* kPlotTitle = SJIS("Ｒ２ の平均 - アンサンブル");

}  // namespace zepha::ensemble
