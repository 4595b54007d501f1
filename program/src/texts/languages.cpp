// The registry of the languages' tables, built from languages.def, and the one that is current.
#include <array>

#include "texts/texts.h"
#include "zepha/languages.h"

namespace zepha {

// languages.def is expanded three times: here to declare each table, below for the addresses and
// the codes, so one entry there registers a language.
#define ZEPHA_LANGUAGE(code) extern const Texts texts_##code;
#include "texts/languages.def"
#undef ZEPHA_LANGUAGE

namespace {

constexpr const Texts* kTables[] = {
#define ZEPHA_LANGUAGE(code) &texts_##code,
#include "texts/languages.def"
#undef ZEPHA_LANGUAGE
};

// Entry i names kTables[i], since both expand the same list in the same order.
constexpr std::string_view kCodes[] = {
#define ZEPHA_LANGUAGE(code) #code,
#include "texts/languages.def"
#undef ZEPHA_LANGUAGE
};

static_assert(std::size(kCodes) == std::size(kTables));

// The first entry of languages.def is the default until set_language succeeds.
const Texts* current = kTables[0];

}  // namespace

const Texts& texts() {
    return *current;
}

std::span<const Texts* const> language_tables() {
    return kTables;
}

// Texts come language by language, places before captions; the code field is in neither list.
std::vector<const char*> every_text() {
    std::vector<const char*> shown;
    for (const Texts* table : kTables) {
        for (const text_places::TextPlace& place : text_places::kPlaces) {
            shown.push_back(table->*place.text);
        }
        for (const text_places::CaptionPlace& caption : text_places::kCaptions) {
            shown.push_back(table->*caption.text);
        }
    }
    return shown;
}

std::string_view current_language() {
    return current->code;
}

std::span<const std::string_view> language_codes() {
    return kCodes;
}

bool has_language(std::string_view code) {
    for (std::string_view known : kCodes) {
        if (known == code) {
            return true;
        }
    }
    return false;
}

// An unknown code returns false and leaves the current table as it was. A reference taken from
// texts() before a switch still refers to the old table.
bool set_language(std::string_view code) {
    for (std::size_t i = 0; i < std::size(kCodes); ++i) {
        if (kCodes[i] == code) {
            current = kTables[i];
            return true;
        }
    }
    return false;
}

}  // namespace zepha
