// What the page and its host agree on, each number and name given here once: the kinds of input
// the page queues, the bar's controls and the window's keys for them, the page's own keys, the
// picture rules, the numbers of a placement, the machine's codes of the page's special keys, the
// frame's size, the lab's chart colours, the fields of a run the program starts, the figures
// the lab's explanation quotes and what the lab refuses a run for. The page's side is made from
// these tables (page_protocol_main.cpp writes them as protocol.js).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/frame.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "shared/machine_controls.h"
#include "shared/run_record.h"
#include "shared/scaling.h"

namespace zepha::web {

static_assert(pc98::kFrameWidth == hosts::kPictureWidth &&
                  pc98::kFrameHeight == hosts::kPictureHeight,
              "the page places the very frame the machine composes");

template <class Value>
struct Named {
    const char* name;
    Value value;
};

// The kinds of input the page queues, with the fields that follow each.
enum class PageEvent {
    None = 0,
    Key = 1,     // code
    Move = 2,    // x, y
    Button = 3,  // button (a PageButton), down (0 or 1), x, y
};
inline constexpr Named<PageEvent> kPageEvents[] = {
    {"key", PageEvent::Key},
    {"move", PageEvent::Move},
    {"button", PageEvent::Button},
};
// The machine's buttons, as a button event names them.
enum class PageButton {
    Left = 0,
    Right = 1,
};
inline constexpr Named<PageButton> kPageButtons[] = {
    {"left", PageButton::Left},
    {"right", PageButton::Right},
};
// The most fields an event has, as the host reads them.
inline constexpr int kEventFields = 4;

// The controls of the page's bar; 0 when none is pressed.
enum class PageControl {
    None = 0,
    PauseResume = 1,
    Step = 2,
    Slower = 3,
    Faster = 4,
    Restart = 5,
    Theory = 6,  // the expectation of R over the R page, shown or hidden
};
inline constexpr Named<PageControl> kPageControls[] = {
    {"pauseResume", PageControl::PauseResume}, {"step", PageControl::Step},
    {"slower", PageControl::Slower},           {"faster", PageControl::Faster},
    {"restart", PageControl::Restart},         {"theory", PageControl::Theory},
};

// The bar's controls that are the window's machine controls, with the key that works each of
// them in the window and on the page alike, by the browser's name for the key.
struct MachineControlKey {
    const char* key;
    PageControl page;
    hosts::ControlKey control;
};
inline constexpr MachineControlKey kMachineControlKeys[] = {
    {"F7", PageControl::Slower, hosts::ControlKey::Slower},
    {"F8", PageControl::Faster, hosts::ControlKey::Faster},
    {"F9", PageControl::PauseResume, hosts::ControlKey::PauseResume},
    {"F10", PageControl::Step, hosts::ControlKey::Step},
};

// The status of every end the program itself makes (its exit(1)); the page shows any other as an
// end in trouble.
inline constexpr int kProgramEndStatus = 1;

// The window's keys that the page keeps for itself, by the browser's name: the screenshot and
// full screen, as in the window.
inline constexpr const char* kScreenshotKey = "F12";
inline constexpr const char* kFullScreenKey = "F11";
// The help, as in the window: this key opens and closes it; Escape closes it too.
inline constexpr const char* kHelpKey = "F1";
// The link of the run on the screen, with its QR code: a key the window leaves free.
inline constexpr const char* kShareKey = "F2";
// The expectation of R over the R page, shown or hidden, as in the window: the Theory control.
inline constexpr const char* kTheoryKey = "F3";

// The window's machine control a control of the bar is, or none (a restart and the theory are
// the page's own).
constexpr std::optional<hosts::ControlKey> machine_control(PageControl page) {
    for (const MachineControlKey& key : kMachineControlKeys) {
        if (key.page == page) {
            return key.control;
        }
    }
    return std::nullopt;
}

// The picture rules, each as its code on the page.
inline constexpr Named<hosts::PixelRule> kPixelRules[] = {
    {"sharp", hosts::PixelRule::Sharp},
    {"wholeOnly", hosts::PixelRule::WholeOnly},
};

constexpr std::optional<hosts::PixelRule> pixel_rule(int code) {
    for (const auto& rule : kPixelRules) {
        if (static_cast<int>(rule.value) == code) {
            return rule.value;
        }
    }
    return std::nullopt;
}

// A placement as the page reads it: these numbers in this order; a flag is 1 or 0.
struct PlaceField {
    const char* name;
    bool flag;
};
inline constexpr PlaceField kPlaceFields[] = {
    {"x", false},      {"y", false},     {"width", false},
    {"height", false}, {"scale", false}, {"smooth", true},
};
using PlaceNumbers = std::array<int, std::size(kPlaceFields)>;

constexpr PlaceNumbers place_numbers(const hosts::PicturePlace& place) {
    return {place.x_px,      place.y_px,        place.width_px,
            place.height_px, place.whole_scale, place.smooth_reduction ? 1 : 0};
}

// The machine's codes of the keys that are not printable characters, by the browser's names;
// printable ASCII keys give their own code. Tab is not among them: it belongs to the page.
inline constexpr Named<int> kSpecialKeys[] = {
    {"Enter", pc98::keys::kReturn},        {"Escape", pc98::keys::kEscape},
    {"Backspace", pc98::keys::kBackspace}, {"ArrowUp", pc98::keys::kUp},
    {"ArrowDown", pc98::keys::kDown},      {"ArrowLeft", pc98::keys::kLeft},
    {"ArrowRight", pc98::keys::kRight},
};

// The lab's charts beside its plot, in the device's levels: white paper and black writing, the
// navy of the program's windows, its light grey, and the dark red, green and magenta of the
// sample tracks.
inline constexpr Named<pc98::Rgb4> kChartColours[] = {
    {"white", {15, 15, 15}},  {"black", {0, 0, 0}},        {"navy", {0, 0, 10}},
    {"red", {10, 0, 0}},      {"lightGrey", {11, 11, 11}}, {"green", {0, 10, 0}},
    {"magenta", {10, 0, 10}},
};

// The run the program starts, as the page hands it to the lab's panel: these values in this
// order (the angle in degrees, the push on vx, the collisions asked for), under the names of the
// lab's own fields; then the seed, or -1 when unknown.
inline constexpr const char* kRunFields[] = {"mt", "mb", "ut", "vb", "angle", "push", "collisions"};
using RunValues = std::array<double, std::size(kRunFields)>;

// The figures of the lab's runs that its explanation quotes (lab_main.cpp), each with the
// significant digits the page shows it with; 0: shown whole. A figure the runs do not have is
// NaN here and null on the page.
struct LabFigure {
    const char* name;
    int digits;
};
inline constexpr LabFigure kLabFigures[] = {
    {"runs", 0},        {"collisions", 0}, {"z", 4},         {"relaxation", 4},
    {"persistence", 3}, {"push", 0},       {"bend", 3},      {"driftX", 4},
    {"r2", 6},          {"r2se", 3},       {"r2theory", 6},  {"deviation", 2},
    {"v2", 6},          {"v2se", 3},       {"v2theory", 6},  {"stationaryV2", 6},
    {"inside", 0},      {"biasSe", 0},     {"vb", 4},        {"equilibriumSpeed", 4},
    {"growthFirst", 0}, {"wanderFrom", 2}, {"chosenRun", 0},
};
using LabFigures = std::array<double, std::size(kLabFigures)>;

// What the lab refuses a run for, by the names the page's words give each (lab_main.cpp's
// zepha_lab_refusal): the command line's refusals of the panel's values, the page's memory, and
// any other, which the page says in the command line's words.
inline constexpr const char* kLabRefusals[] = {
    "notAReal",      "notAWholeNumber", "tooManyProgramRuns", "noMass", "massesTooLarge",
    "tooMuchMemory", "tooLong",         "pageMemory",         "other",
};

// Why the address's answers (`?inputs=`) were not typed, by the names the page's words give each
// (cli/form_answers.h's AnswersRefusal, in its order after None).
inline constexpr const char* kAnswersRefusals[] = {
    "controlCharacter", "tooLong", "notANumber", "badMode", "wrongCount",
};

// Where the figure `name` is in kLabFigures; a name not there does not compile.
consteval std::size_t lab_figure(std::string_view name) {
    for (std::size_t k = 0; k < std::size(kLabFigures); ++k) {
        if (kLabFigures[k].name == name) {
            return k;
        }
    }
    throw "no such figure in kLabFigures";
}

// The name `name` of kLabRefusals; a name not there does not compile.
consteval const char* lab_refusal(std::string_view name) {
    for (const char* refusal : kLabRefusals) {
        if (refusal == name) {
            return refusal;
        }
    }
    throw "no such refusal in kLabRefusals";
}

// The name `name` of kAnswersRefusals; a name not there does not compile.
consteval const char* answers_refusal(std::string_view name) {
    for (const char* refusal : kAnswersRefusals) {
        if (refusal == name) {
            return refusal;
        }
    }
    throw "no such refusal in kAnswersRefusals";
}

}  // namespace zepha::web
