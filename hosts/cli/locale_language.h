// The language a start speaks when its command line names none: the one the user's locale asks
// for, read as gettext reads it for messages.
#pragma once

#include <string>

namespace zepha::hosts {

// The locale's variables in the order they count: the first one set and not empty names the
// locale. Null for a variable that is not set.
struct LocaleVariables {
    const char* lc_all = nullptr;
    const char* lc_messages = nullptr;
    const char* lang = nullptr;
};

LocaleVariables locale_variables_of_environment();

// The code of the language the locale asks for: its language part ("ja" of "ja_JP.UTF-8")
// when the program has a table for it; the default (Japanese, the program's own) for the C and
// POSIX locales and when no variable is set; English for any other language.
std::string locale_language(const LocaleVariables& variables);

}  // namespace zepha::hosts
