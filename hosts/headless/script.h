// The headless script: one command a line, parsed whole before the program starts so that a
// mistake on the last line is reported before the first input is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/mouse_service.h"

namespace zepha::hosts {

// `type` and `key`: key codes delivered one at a time, in order.
struct TypeKeys {
    std::vector<std::uint8_t> codes;
    bool operator==(const TypeKeys&) const = default;
};
struct MoveTo {
    int x;
    int y;
    bool operator==(const MoveTo&) const = default;
};
enum class ButtonAction { Press, Release };
struct ChangeButton {
    pc98::MouseButton button;
    ButtonAction action;
    bool operator==(const ChangeButton&) const = default;
};
// Move with the left button pressed, then release it.
struct Click {
    int x;
    int y;
    bool operator==(const Click&) const = default;
};
struct LetPolls {
    long count;
    bool operator==(const LetPolls&) const = default;
};
struct WriteShot {
    std::string path;
    bool operator==(const WriteShot&) const = default;
};
struct WritePage {
    int page;
    std::string path;
    bool operator==(const WritePage&) const = default;
};
struct WriteText {
    std::string path;
    bool operator==(const WriteText&) const = default;
};

using ScriptAction =
    std::variant<TypeKeys, MoveTo, ChangeButton, Click, LetPolls, WriteShot, WritePage, WriteText>;

struct ScriptCommand {
    int line;  // 1-based, for messages
    ScriptAction action;
};

struct Script {
    std::string name;  // the file as given on the command line
    std::vector<ScriptCommand> commands;
};

struct ScriptParse {
    std::optional<Script> script;
    std::string error;  // "FILE:LINE: reason" when `script` is empty
};

// `name` is the file as the user named it; it only appears in messages.
ScriptParse parse_script(std::string_view text, std::string_view name);

// Reads FILE ("-" is standard input) and parses it. A file that cannot be read gives
// "zepha: cannot read script FILE: reason".
ScriptParse load_script(const std::string& path);

}  // namespace zepha::hosts
