// zepha_page_protocol OUTPUT: writes to OUTPUT the page's side of page_protocol.h as an ES module
// (protocol.js), so that the page's scripts take every number and name of it from the host's
// own tables. The web build runs it under node; the native build runs it for the page's tests.
#include <cstdio>
#include <string>

#include "web/page_protocol.h"

namespace {

using namespace zepha::web;

// Puts the text between double quotes as it stands, escaping nothing. It must therefore hold no
// quote, backslash or line break, or the module would not parse.
std::string quoted(const char* text) {
    return std::string("\"") + text + "\"";
}

// `export const NAME = Object.freeze({name: value, ...});` from a table of named numbers.
template <class Table, class Number>
void write_names(std::FILE* out, const char* name, const Table& table, Number number) {
    // Each entry's name is written bare, as a property key, so it must be a word JavaScript takes
    // unquoted there. `number` must give an int, to match the %d. For kPageButtons the lines are
    // `left: 0,` and `right: 1,`.
    std::fprintf(out, "export const %s = Object.freeze({\n", name);
    for (const auto& entry : table) {
        std::fprintf(out, "    %s: %d,\n", entry.name, number(entry));
    }
    std::fprintf(out, "});\n\n");
}

// Writes the whole module in one pass and looks at no fprintf result: a failed write leaves the
// stream's error flag set, and main reads that once at the end.
void write_protocol(std::FILE* out) {
    std::fprintf(out,
                 "// Made by zepha_page_protocol from hosts/web/page_protocol.h: what the page "
                 "and its host\n// agree on. Not to be edited: the host's tables are the ones "
                 "to change.\n\n");
    std::fprintf(out, "export const kFrameWidth = %d;\nexport const kFrameHeight = %d;\n\n",
                 pc98::kFrameWidth, pc98::kFrameHeight);
    // A scoped enum does not turn into an int by itself, hence the cast in each of these lambdas.
    // None is in no table, so the page gets no name for 0 as an event or a control.
    write_names(out, "kEvent", kPageEvents,
                [](const auto& entry) { return static_cast<int>(entry.value); });
    write_names(out, "kButton", kPageButtons,
                [](const auto& entry) { return static_cast<int>(entry.value); });
    write_names(out, "kControl", kPageControls,
                [](const auto& entry) { return static_cast<int>(entry.value); });
    write_names(out, "kPixelRule", kPixelRules,
                [](const auto& entry) { return static_cast<int>(entry.value); });

    std::fprintf(out, "// The window's keys for the machine controls, and the control of each.\n");
    std::fprintf(out, "export const kControlKeys = new Map([\n");
    // A Map from the browser's key name to the control's number: Slower is 3, so F7 gives `["F7",
    // 3]`.
    for (const MachineControlKey& key : kMachineControlKeys) {
        std::fprintf(out, "    [%s, %d],\n", quoted(key.key).c_str(), static_cast<int>(key.page));
    }
    std::fprintf(out, "]);\n\n");

    std::fprintf(out, "// The same keys by the name of the control each works.\n");
    std::fprintf(out, "export const kKeyOfControl = Object.freeze({\n");
    // The key table holds a control's value but not its name, so the name is looked up in
    // kPageControls: F7 has Slower, which is listed as "slower", and the line is `slower: "F7"`.
    // Restart and theory have no row in kMachineControlKeys and so get no property here.
    for (const MachineControlKey& key : kMachineControlKeys) {
        for (const auto& control : kPageControls) {
            if (control.value == key.page) {
                std::fprintf(out, "    %s: %s,\n", control.name, quoted(key.key).c_str());
            }
        }
    }
    std::fprintf(out, "});\n\n");

    std::fprintf(out, "// The status of every end the program itself makes.\n");
    std::fprintf(out, "export const kProgramEndStatus = %d;\n\n", kProgramEndStatus);

    std::fprintf(out, "// The window's keys that the page keeps for itself.\n");
    std::fprintf(out, "export const kScreenshotKey = %s;\nexport const kFullScreenKey = %s;\n",
                 quoted(kScreenshotKey).c_str(), quoted(kFullScreenKey).c_str());
    std::fprintf(out, "export const kHelpKey = %s;\nexport const kShareKey = %s;\n",
                 quoted(kHelpKey).c_str(), quoted(kShareKey).c_str());
    std::fprintf(out, "export const kTheoryKey = %s;\n\n", quoted(kTheoryKey).c_str());

    std::fprintf(out, "// The record's columns, in order, as its header names them.\n");
    // The columns go over as one comma-separated string, which the module itself splits into an
    // array when it loads.
    std::fprintf(out, "export const kRecordColumns = Object.freeze(%s.split(\",\"));\n\n",
                 quoted(zepha::hosts::kRecordColumns).c_str());

    std::fprintf(out, "// The machine's codes of the keys that are not printable characters.\n");
    std::fprintf(out, "export const kSpecialKeys = new Map([\n");
    for (const auto& key : kSpecialKeys) {
        std::fprintf(out, "    [%s, %d],\n", quoted(key.name).c_str(), key.value);
    }
    std::fprintf(out, "]);\n\n");

    std::fprintf(out, "// The numbers of a placement in order; `flag` marks one that is 0 or 1.\n");
    std::fprintf(out, "export const kPlaceFields = Object.freeze([\n");
    for (const PlaceField& field : kPlaceFields) {
        // Object.freeze reaches only the array's own slots, so each field is frozen by itself as
        // well.
        std::fprintf(out, "    Object.freeze({ name: %s, flag: %s }),\n",
                     quoted(field.name).c_str(), field.flag ? "true" : "false");
    }
    std::fprintf(out, "]);\n\n");

    std::fprintf(out, "// The lab's chart colours as CSS colours.\n");
    std::fprintf(out, "export const kChartColours = Object.freeze({\n");
    for (const auto& colour : kChartColours) {
        // The table holds device levels, 15 for full white, while CSS's rgb() counts to 255, so
        // each channel is converted on its own.
        std::fprintf(out, "    %s: \"rgb(%d, %d, %d)\",\n", colour.name,
                     pc98::level_to_byte(colour.value.red), pc98::level_to_byte(colour.value.green),
                     pc98::level_to_byte(colour.value.blue));
    }
    std::fprintf(out, "});\n\n");

    std::fprintf(out,
                 "// The names of a started run's values, in the order the host hands them.\n");
    std::fprintf(out, "export const kRunFields = Object.freeze([");
    // The comma goes before every name but the first, so the list has none at its end. The order
    // must stay the table's, as RunValues has its numbers by position.
    for (std::size_t k = 0; k < std::size(kRunFields); ++k) {
        std::fprintf(out, "%s%s", k == 0 ? "" : ", ", quoted(kRunFields[k]).c_str());
    }
    std::fprintf(out, "]);\n\n");

    std::fprintf(out,
                 "// The lab's figures, each with the significant digits it is shown with (0: "
                 "whole).\n");
    std::fprintf(out, "export const kFigureDigits = Object.freeze({\n");
    // JavaScript keeps such property names in the order written, so the keys run as the indexes of
    // LabFigures do. A name made of digits alone would break that, as it would be moved to the
    // front.
    for (const LabFigure& figure : kLabFigures) {
        std::fprintf(out, "    %s: %d,\n", figure.name, figure.digits);
    }
    std::fprintf(out, "});\n\n");

    std::fprintf(out, "// What the lab refuses a run for, each said by the page's words.\n");
    std::fprintf(out, "export const kLabRefusals = Object.freeze([");
    for (std::size_t k = 0; k < std::size(kLabRefusals); ++k) {
        std::fprintf(out, "%s%s", k == 0 ? "" : ", ", quoted(kLabRefusals[k]).c_str());
    }
    std::fprintf(out, "]);\n\n");

    std::fprintf(out,
                 "// Why the address's answers were not typed, each said by the page's words.\n");
    std::fprintf(out, "export const kAnswersRefusals = Object.freeze([");
    for (std::size_t k = 0; k < std::size(kAnswersRefusals); ++k) {
        std::fprintf(out, "%s%s", k == 0 ? "" : ", ", quoted(kAnswersRefusals[k]).c_str());
    }
    std::fprintf(out, "]);\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zepha_page_protocol OUTPUT\n");
        return 2;
    }
    // "w" empties a file already there, so a run that fails later does not leave the former module
    // in place.
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    write_protocol(out);
    // The error flag has to be read before fclose, after which the stream may no longer be used.
    const bool written = std::ferror(out) == 0;
    // fclose writes out what is still buffered, so it can fail where every fprintf seemed to
    // succeed. It stands first in the condition so that it runs even when `written` is already
    // false. Either failure ends with status 1, which a build can tell from the 2 of a wrong
    // command line.
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "zepha_page_protocol: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
