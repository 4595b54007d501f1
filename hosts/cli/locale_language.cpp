/*
 * Finds the start's language in two separate steps: one function only reads the environment, the
 * other decides from the three values it is handed and reads nothing else.
 */
#include "cli/locale_language.h"

#include <cstdlib>
#include <string_view>

#include "zepha/languages.h"

namespace zepha::hosts {

LocaleVariables locale_variables_of_environment() {
    return {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")};
}

std::string locale_language(const LocaleVariables& variables) {
    const std::string_view kDefault = language_codes().front();
    std::string_view locale;
    for (const char* value : {variables.lc_all, variables.lc_messages, variables.lang}) {
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    // language[_territory][.codeset][@modifier]
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    // The codeset is already cut off here, so "C.UTF-8" arrives as "C" and gets the default as
    // well.
    if (language.empty() || language == "C" || language == "POSIX") {
        return std::string(kDefault);
    }
    if (has_language(language)) {
        return std::string(language);
    }
    return "en";
}

}  // namespace zepha::hosts
