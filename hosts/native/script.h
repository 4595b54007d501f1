// The headless script: one command a line, parsed whole before the program starts so that a
// mistake on the last line is reported before the first input is given.
#pragma once

#include <cstdint>
#include <deque>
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

// One command whole, as a test or a tool looks at it.
struct ScriptCommand {
    int line;  // 1-based, for messages
    ScriptAction action;
};

enum class CommandKind : std::uint8_t { Keys, Move, Button, Click, Polls, Shot, Page, Text };

// One command as the player reads it, viewing the script's own bytes: nothing is copied.
struct CommandView {
    int line = 0;
    CommandKind kind = CommandKind::Keys;
    std::string_view bytes;  // Keys: the key codes, one a byte; Shot, Page, Text: the path
    int x = 0;               // Move, Click
    int y = 0;
    ChangeButton button{pc98::MouseButton::Left, ButtonAction::Press};  // Button
    long polls = 0;                                                     // Polls
    int page = 0;                                                       // Page
};

// A parsed script, stored flat: a small fixed record a command, and the keys and paths of all
// commands in one buffer, so that its memory follows what the script says (a byte a key) and
// not the number of its allocations.
class Script {
public:
    explicit Script(std::string name = "") : name_(std::move(name)) {}

    // The file as given on the command line.
    const std::string& name() const { return name_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    CommandView at(std::size_t index) const;
    // Every command whole; allocates, so the player never calls it.
    std::vector<ScriptCommand> commands() const;

    // Keys and a path hold at most 65535 bytes, far more than a line of a script can give;
    // more is std::length_error.
    void add(int line, const ScriptAction& action);
    // The same, before every command: the form's answers given ahead are typed first.
    void add_first(int line, const ScriptAction& action);
    // Gives back what growing left spare, once the last command is in.
    void shrink_to_fit();

private:
    struct Entry {
        std::uint32_t line;
        // Keys, Shot, Page, Text: where the bytes start; Polls: the count; Move, Click: x and
        // 65536 times y.
        std::uint32_t value;
        std::uint16_t length;  // the bytes' length
        CommandKind kind;
        std::uint8_t detail;  // Button: 1 = right, 2 = press; Page: the page
    };
    static_assert(sizeof(Entry) == 12);

    std::string name_;
    // A deque grows a block at a time, never copying what it holds, so a script's peak is
    // its size and not twice it.
    std::deque<Entry> entries_;
    std::string bytes_;
};

// The most a script may hold: a line of more than kMaxScriptLineBytes before its line end, or
// a script of more than kMaxScriptBytes, is refused as FILE:LINE: reason. Both are far beyond
// what a session needs (the form reads lines of a few dozen keys), and they keep a script read
// from a device or an endless pipe from holding memory without end.
inline constexpr std::size_t kMaxScriptLineBytes = 4096;
inline constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;
static_assert(kMaxScriptLineBytes <= 0xFFFF && kMaxScriptBytes <= 0xFFFFFFFF);

struct ScriptParse {
    std::optional<Script> script;
    std::string error;  // "FILE:LINE: reason" when `script` is empty
};

// `name` is the file as the user named it; it only appears in messages.
ScriptParse parse_script(std::string_view text, std::string_view name);

// Reads FILE ("-" is standard input) a block at a time, parsing as it goes, and stops at the
// first fault. A file that cannot be read (missing, a folder, standard input closed, a read
// error) gives "zepha: cannot read script FILE: reason".
ScriptParse load_script(const std::string& path);

}  // namespace zepha::hosts
