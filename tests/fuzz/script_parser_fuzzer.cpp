// The headless script parser: any text either parses into commands that say exactly what their
// lines say (one command per line that is not blank or a comment, coordinates on the screen,
// keys that are a name, a decimal or a hexadecimal number), or is refused with "FILE:LINE:
// reason" naming a line that is there. What parses, written out again, parses to the same. The
// files the outputs write are the ones named: no control byte in a name (a NUL would end the
// name the system opens before the name checked), and a record given the name of an output's
// file is found to clash with that output, at its line or before.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "fuzz_support.h"
#include "native/output_clash.h"
#include "native/script.h"

namespace {

using namespace zepha::hosts;

// Both parses are given this name, so each refusal has to begin with "fuzz.script:", and the clash
// check looks for the same prefix after "zepha: ".
constexpr std::string_view kName = "fuzz.script";

// Only space and tab separate words. A carriage return that lines_of leaves in place counts as
// part of a word, so a line holding nothing else is not blank.
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The script's lines as the parser sees them: split at line feeds, one carriage return dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
    // The result holds views into the text, which must outlive them. Line N of a message is
    // element N - 1, so empty lines are kept: "a\n\nb" gives three elements.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        // This applies to a last line without a line feed too. Only one carriage return goes: a
        // line ending in two keeps the first as part of its last word.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        // After a last line without a line feed this is one past the size, which ends the loop. A
        // text that ends in a line feed gets no extra empty line: "a\n" is one line and an empty
        // text is none.
        start = end + 1;
    }
    return lines;
}

// Words separated by blanks; a word that starts with '#' begins a comment.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && is_blank(line[i])) {
            ++i;
        }
        // The '#' counts only here, where a word would start: "shot a#b" has two words, while
        // "shot #b" has one.
        if (i == line.size() || line[i] == '#') {
            return words;
        }
        // The character here is neither blank nor the end, so the loop below moves at least once
        // and no word is ever empty.
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i])) {
            ++i;
        }
        words.push_back(line.substr(start, i - start));
    }
}

// Says whether the word is digits and nothing else. The empty word, a sign and a "0x" prefix all
// fail, so callers strip the prefix first. Base 16 adds the letters in either case.
bool all_digits(std::string_view word, int base) {
    if (word.empty()) {
        return false;
    }
    for (char c : word) {
        const bool decimal = c >= '0' && c <= '9';
        const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!decimal && !(base == 16 && hex)) {
            return false;
        }
    }
    return true;
}

// The value of a digits-only word, saturated far above anything a command accepts.
long long value_of(std::string_view digits, int base) {
    // The word must have passed all_digits for the same base, since nothing here rejects other
    // characters.
    long long value = 0;
    for (char c : digits) {
        // Digits sort before letters in ASCII, so one comparison tells them apart. Setting bit
        // 0x20 folds the case: 'A' is 0x41, becomes 0x61, and gives 10.
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        // Capping at every step keeps the product below 2^45 even in base 16, so no length of word
        // overflows. Once reached, the cap stays: 2^40 times the base is cut back to 2^40.
        value = std::min(value * base + digit, 1LL << 40);
    }
    return value;
}

std::string show(std::string_view line) {
    std::string out;
    // The bytes are taken as unsigned so that 0x80 and above print as two hex digits. A negative
    // char would be widened to an int and print as eight.
    for (unsigned char c : line) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// What `type TEXT` types, straight from the escapes the script language has: printable ASCII
// and tab as themselves, \n as Enter, \\ as a backslash, \xHH as that byte. Nothing when TEXT
// holds anything else, which no accepted line may.
std::vector<std::uint8_t> typed_codes(std::string_view text) {
    // For the text a\x41\n, spelled with backslashes, the codes are 0x61, 0x41 and 0x1C. An empty
    // result stands both for an empty text and for one that is not allowed; check_command has
    // already required at least one code, so neither can match.
    std::vector<std::uint8_t> codes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        // At the last character this starts exactly at the end, which substr allows, and gives an
        // empty view. The size tests below then turn a lone trailing backslash into a refusal.
        const std::string_view next = text.substr(i + 1);
        if (byte != '\\') {
            if (!((byte >= 0x20 && byte < 0x7F) || byte == '\t')) {
                return {};
            }
            codes.push_back(byte);
        } else if (!next.empty() && next[0] == 'n') {
            codes.push_back(0x1C);
            i += 1;
        } else if (!next.empty() && next[0] == '\\') {
            codes.push_back('\\');
            i += 1;
        } else if (next.size() >= 3 && next[0] == 'x' && all_digits(next.substr(1, 2), 16)) {
            codes.push_back(static_cast<std::uint8_t>(value_of(next.substr(1, 2), 16)));
            // Skips the x and its two digits; the loop's own step passes the backslash, four
            // characters in all. The one-letter escapes skip one for the same reason.
            i += 3;
        } else {
            return {};
        }
    }
    return codes;
}

struct KeyName {
    std::string_view name;
    int code;
};
// The names must stay in lower-case letters, because names_key folds only the script's word. Codes
// may repeat, as "bs" and "left" do with 0x08, so the lookup goes from name to code and never
// back.
constexpr KeyName kKeyNames[] = {{"enter", 0x1C}, {"space", 0x20}, {"esc", 0x1B},
                                 {"bs", 0x08},    {"tab", 0x09},   {"up", 0x0B},
                                 {"down", 0x0A},  {"left", 0x08},  {"right", 0x0C}};

// Tries the word as a name first, then as hexadecimal, then as decimal, and compares the full
// value with the code. A code is one byte, so "0x141" is 321 and does not pass for 0x41, as it
// would if the value were cut to a byte.
bool names_key(std::string_view word, int code) {
    for (const KeyName& key : kKeyNames) {
        if (word.size() == key.name.size()) {
            bool same = true;
            for (std::size_t i = 0; i < word.size(); ++i) {
                // For a letter, bit 0x20 is the only difference between the cases, so this matches
                // "Enter" and "ENTER" and no other characters.
                same = same && (word[i] | 0x20) == key.name[i];
            }
            if (same) {
                return key.code == code;
            }
        }
    }
    // A bare "0x" is too short for this branch and falls through to the decimal test, where the x
    // fails it.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        return all_digits(word.substr(2), 16) && value_of(word.substr(2), 16) == code;
    }
    return all_digits(word, 10) && value_of(word, 10) == code;
}

// The word must spell the value and the value must lie in the range, both ends included. Leading
// zeros are accepted, so "007" is 7. A word that value_of saturated equals 2^40, above every upper
// bound used here, so it cannot pass.
bool is_number(std::string_view word, long long low, long long high, long long value) {
    return all_digits(word, 10) && value_of(word, 10) == value && value >= low && value <= high;
}

// Works out again from the source line what the command should be and compares the two. The
// action's type picks the branch, and each branch then requires the verb that belongs to it, so a
// command of the wrong kind fails even if its values fit.
void check_command(const ScriptCommand& command, std::string_view line) {
    const std::vector<std::string_view> words = words_of(line);
    ZEPHA_FUZZ_CHECK(!words.empty(), "a command from a blank line %d", command.line);
    const std::string_view verb = words[0];
    const std::string text = show(line);
    // Comes before any indexing of the later words in the branches that use it, since words holds
    // only what the line has.
    const auto words_are = [&](std::size_t count) {
        ZEPHA_FUZZ_CHECK(words.size() == count, "'%s' parsed with %zu words", text.c_str(),
                         words.size());
    };
    if (const auto* keys = std::get_if<TypeKeys>(&command.action)) {
        ZEPHA_FUZZ_CHECK(!keys->codes.empty(), "'%s' types nothing", text.c_str());
        if (verb == "key") {
            words_are(2);
            ZEPHA_FUZZ_CHECK(keys->codes.size() == 1 && names_key(words[1], keys->codes[0]),
                             "'%s' gave key code %d", text.c_str(), keys->codes[0]);
        } else {
            ZEPHA_FUZZ_CHECK(verb == "type", "'%s' gave keys", text.c_str());
            // The verb is the first word and equals "type", so the first match is the verb itself.
            // Adding 5 passes its four letters and one blank; further blanks are typed. In "  type
            // a" the match is at 2, TEXT starts at 7, and the codes are 0x20 and 0x61. TEXT is
            // taken from the line and not from words, so blanks and '#' in it count.
            const std::size_t start = line.find("type") + 5;
            ZEPHA_FUZZ_CHECK(keys->codes == typed_codes(line.substr(start)),
                             "'%s' types other keys than its TEXT says", text.c_str());
        }
    } else if (const auto* move = std::get_if<MoveTo>(&command.action)) {
        ZEPHA_FUZZ_CHECK(verb == "move", "'%s' gave a move", text.c_str());
        words_are(3);
        ZEPHA_FUZZ_CHECK(
            is_number(words[1], 0, 639, move->x) && is_number(words[2], 0, 399, move->y),
            "'%s' moves to (%d, %d)", text.c_str(), move->x, move->y);
    } else if (const auto* click = std::get_if<Click>(&command.action)) {
        ZEPHA_FUZZ_CHECK(verb == "click", "'%s' gave a click", text.c_str());
        words_are(3);
        ZEPHA_FUZZ_CHECK(
            is_number(words[1], 0, 639, click->x) && is_number(words[2], 0, 399, click->y),
            "'%s' clicks at (%d, %d)", text.c_str(), click->x, click->y);
    } else if (const auto* change = std::get_if<ChangeButton>(&command.action)) {
        const bool press = change->action == ButtonAction::Press;
        ZEPHA_FUZZ_CHECK(verb == (press ? "down" : "up"), "'%s' gave a button change",
                         text.c_str());
        const bool right = change->button == pc98::MouseButton::Right;
        // A verb alone means the left button, so "down" must not give the right one. With two
        // words the second must be exactly "left" or "right", and more words fail.
        ZEPHA_FUZZ_CHECK(words.size() == 1
                             ? !right
                             : words.size() == 2 && words[1] == (right ? "right" : "left"),
                         "'%s' changes the %s button", text.c_str(), right ? "right" : "left");
    } else if (const auto* polls = std::get_if<LetPolls>(&command.action)) {
        ZEPHA_FUZZ_CHECK(verb == "polls", "'%s' gave polls", text.c_str());
        words_are(2);
        ZEPHA_FUZZ_CHECK(is_number(words[1], 1, 1'000'000'000, polls->count), "'%s' lets %ld polls",
                         text.c_str(), polls->count);
    } else if (const auto* shot = std::get_if<WriteShot>(&command.action)) {
        ZEPHA_FUZZ_CHECK(verb == "shot", "'%s' gave a shot", text.c_str());
        words_are(2);
        ZEPHA_FUZZ_CHECK(shot->path == words[1], "'%s' writes another file", text.c_str());
    } else if (const auto* page = std::get_if<WritePage>(&command.action)) {
        ZEPHA_FUZZ_CHECK(verb == "page", "'%s' gave a page", text.c_str());
        words_are(3);
        ZEPHA_FUZZ_CHECK(is_number(words[1], 0, 1, page->page) && page->path == words[2],
                         "'%s' writes page %d to another file", text.c_str(), page->page);
    } else if (const auto* dump = std::get_if<WriteText>(&command.action)) {
        ZEPHA_FUZZ_CHECK(verb == "text", "'%s' gave a text dump", text.c_str());
        words_are(2);
        ZEPHA_FUZZ_CHECK(dump->path == words[1], "'%s' writes another file", text.c_str());
    }
}

// The files the script's outputs write are exactly the ones named, and the check of clashes
// sees them: each name, given as the record's, clashes with the first output that names it (or
// an earlier one reaching the same file), unless it names something there that is no regular
// file (a device, a folder), which never clashes.
void check_output_files(const Script& script) {
    std::set<std::string> tried;
    // At most four different names are tried, as each costs a look at the file system. Once four
    // are in the set, the remaining outputs are not looked at.
    for (std::size_t index = 0; index < script.size() && tried.size() < 4; ++index) {
        const CommandView command = script.at(index);
        if (command.kind != CommandKind::Shot && command.kind != CommandKind::Page &&
            command.kind != CommandKind::Text) {
            continue;
        }
        const std::string path(command.bytes);
        ZEPHA_FUZZ_CHECK(!zepha::fuzz::has_control_byte(path),
                         "line %d writes a file whose name holds a control byte: '%s'",
                         command.line, show(path).c_str());
        // strlen stops at the first NUL, so equal lengths mean that the C string the system gets
        // is the whole name.
        ZEPHA_FUZZ_CHECK(std::strlen(path.c_str()) == path.size(),
                         "line %d names '%s', the system another", command.line,
                         show(path).c_str());
        // A repeated name would only find the same first output again, so it is skipped.
        if (!tried.insert(path).second) {
            continue;
        }
        std::error_code error;
        // With an error code, status does not throw. A name that cannot be looked up counts as not
        // existing, so it still goes on to the clash check.
        const std::filesystem::file_status status = std::filesystem::status(path, error);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            continue;
        }
        Options options;
        options.record = path;
        const std::string clash = output_clash(options, &script);
        const std::string prefix = std::string(kName) + ":";
        ZEPHA_FUZZ_CHECK(clash.starts_with("zepha: " + prefix) &&
                             clash.ends_with(" would write over --record " + path),
                         "--record '%s' and line %d: clash '%s'", show(path).c_str(), command.line,
                         show(clash).c_str());
        // The 7 is the length of "zepha: ", so with the 12 characters of "fuzz.script:" the number
        // is read from offset 19. The start of the message was checked just above. atoi stops at
        // the first character that is no digit and gives 0 when there is none, which the next
        // check rejects.
        const int line = std::atoi(clash.c_str() + 7 + prefix.size());
        ZEPHA_FUZZ_CHECK(line >= 1 && line <= command.line,
                         "--record '%s' clashes at line %d, after line %d", show(path).c_str(),
                         line, command.line);
    }
}

// The commands as a script of our own: keys as \xHH, lines ended by CR LF (so a path that ends
// in a carriage return keeps it).
std::string written_out(const Script& script) {
    std::string out;
    const auto end_line = [&out] { out += "\r\n"; };
    for (const ScriptCommand& command : script.commands()) {
        std::visit(
            [&](const auto& action) {
                using Action = std::decay_t<decltype(action)>;
                if constexpr (std::is_same_v<Action, TypeKeys>) {
                    // Keys from "key" and from "type" come out alike, since both are held as
                    // codes: "key enter" becomes "type \x1c". Hex for every code avoids having to
                    // escape any of them.
                    out += "type ";
                    for (std::uint8_t code : action.codes) {
                        char hex[8];
                        std::snprintf(hex, sizeof hex, "\\x%02x", code);
                        out += hex;
                    }
                } else if constexpr (std::is_same_v<Action, MoveTo>) {
                    out += "move " + std::to_string(action.x) + " " + std::to_string(action.y);
                } else if constexpr (std::is_same_v<Action, Click>) {
                    out += "click " + std::to_string(action.x) + " " + std::to_string(action.y);
                } else if constexpr (std::is_same_v<Action, ChangeButton>) {
                    // The button is always spelled out, even where the source line left it to the
                    // default, and must parse to the same action.
                    out += action.action == ButtonAction::Press ? "down " : "up ";
                    out += action.button == pc98::MouseButton::Right ? "right" : "left";
                } else if constexpr (std::is_same_v<Action, LetPolls>) {
                    out += "polls " + std::to_string(action.count);
                } else if constexpr (std::is_same_v<Action, WriteShot>) {
                    out += "shot " + action.path;
                } else if constexpr (std::is_same_v<Action, WritePage>) {
                    out += "page " + std::to_string(action.page) + " " + action.path;
                } else if constexpr (std::is_same_v<Action, WriteText>) {
                    out += "text " + action.path;
                }
            },
            command.action);
        end_line();
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The lines are split here independently of the parser, so that its line numbers and commands
    // are checked against a second reading of the text.
    const std::vector<std::string_view> lines = lines_of(text);
    const ScriptParse parse = parse_script(text, kName);

    if (!parse.script) {
        const std::string prefix = std::string(kName) + ":";
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        ZEPHA_FUZZ_CHECK(parse.error.rfind(prefix, 0) == 0, "refusal '%s' does not name the file",
                         parse.error.c_str());
        std::size_t at = prefix.size();
        long long line = 0;
        while (at < parse.error.size() && parse.error[at] >= '0' && parse.error[at] <= '9') {
            line = std::min(line * 10 + (parse.error[at++] - '0'), 1LL << 40);
        }
        // Lines count from 1, and the number must be followed by ": " and at least one more
        // character. An empty text has no lines, so no refusal of it can pass: it has to parse.
        // The range also keeps the index below inside lines.
        ZEPHA_FUZZ_CHECK(line >= 1 && line <= static_cast<long long>(lines.size()) &&
                             parse.error.compare(at, 2, ": ") == 0 && parse.error.size() > at + 2,
                         "refusal '%s' names no line of the %zu", parse.error.c_str(),
                         lines.size());
        const std::string_view named = lines[static_cast<std::size_t>(line - 1)];
        // A line too long is refused before anyone looks at what it says.
        if (named.size() > kMaxScriptLineBytes) {
            return 0;
        }
        ZEPHA_FUZZ_CHECK(!words_of(named).empty(), "refusal '%s' names a blank line",
                         parse.error.c_str());
        return 0;
    }

    const std::vector<ScriptCommand> commands = parse.script->commands();
    std::size_t commands_expected = 0;
    for (std::string_view line : lines) {
        // A line counts when it has at least one word, whatever the word is, as an accepted script
        // may not hold a line that was passed over.
        commands_expected += words_of(line).empty() ? 0 : 1;
    }
    ZEPHA_FUZZ_CHECK(commands.size() == commands_expected,
                     "%zu commands from %zu lines that say something", commands.size(),
                     commands_expected);
    int previous = 0;
    for (const ScriptCommand& command : commands) {
        // Line numbers must rise strictly, starting above 0, which also makes the index below
        // valid. Together with the equal counts and check_command's refusal of blank lines, this
        // pairs every line that says something with exactly one command.
        ZEPHA_FUZZ_CHECK(command.line > previous && command.line <= static_cast<int>(lines.size()),
                         "command on line %d after line %d", command.line, previous);
        previous = command.line;
        check_command(command, lines[static_cast<std::size_t>(command.line - 1)]);
    }

    check_output_files(*parse.script);

    // The new text drops blank lines and comments, so the line numbers may differ from the first
    // parse. That is why only the actions are compared below.
    const std::string again = written_out(*parse.script);
    const ScriptParse reparse = parse_script(again, kName);
    ZEPHA_FUZZ_CHECK(reparse.script.has_value(), "written out, it is refused: %s",
                     reparse.error.c_str());
    const std::vector<ScriptCommand> again_commands = reparse.script->commands();
    // Has to come before the loop, which indexes both lists by the size of the first.
    ZEPHA_FUZZ_CHECK(again_commands.size() == commands.size(),
                     "written out, %zu commands became %zu", commands.size(),
                     again_commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        ZEPHA_FUZZ_CHECK(again_commands[i].action == commands[i].action,
                         "written out, command %zu changed", i + 1);
    }
    return 0;
}
