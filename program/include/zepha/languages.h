// The languages the program can show its texts in, and the choice of one for the next start.
// Hosts name a language by its code ("ja", "en"), as on the command line.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace zepha {

// The codes of every language the program has a table of texts for, the default (Japanese)
// first, in the order program/src/texts/languages.def lists them.
std::span<const std::string_view> language_codes();

// Whether `code` names one of language_codes().
bool has_language(std::string_view code);

// Every text the program shows from now on comes from the language named `code`. An unknown
// code changes nothing and gives false. reset_program_state() puts back the default.
bool set_language(std::string_view code);

// The code of the language the program's texts come from now.
std::string_view current_language();

// Every text the program can show, in every language, as its Shift-JIS bytes: for a tool that
// must know which characters the program shows (the web build's font keeps only those).
std::vector<const char*> every_text();

}  // namespace zepha
