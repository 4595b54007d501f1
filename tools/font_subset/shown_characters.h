// The double-byte characters the program can ever show: those of every text of every language,
// the ensemble plot's words in every language and the legend the host draws over the R page in
// every language. All else it shows is single bytes (printf's
// numbers, and the keys typed on the page, which sends printable ASCII only), so a font with the
// single-byte glyphs and these characters draws every pixel the whole font would.
#pragma once

#include <string_view>
#include <vector>

#include "platform/sjis.h"

namespace zepha::font_subset {

// Every field of every language's table (texts.h gives each its place), then the plot's words
// in every language (ensemble/plot_title.h), then the legend of the expectation of R in every
// language (hosts/shared/theory_legend.h).
std::vector<const char*> shown_texts();

// Appends the JIS X 0208 code of each double-byte character of `sjis` to `codes`, paired as the
// graphics device and the console pair them: a lead byte with the trail byte after it.
void add_double_byte_characters(std::string_view sjis, std::vector<pc98::JisCode>& codes);

// The characters of all shown_texts(), each once, in row and then cell order.
std::vector<pc98::JisCode> shown_characters();

}  // namespace zepha::font_subset
