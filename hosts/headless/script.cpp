// The script parser. Each line is read on its own; the first fault stops the parse with the line
// it is on, so the user fixes one thing at a time in the order of the file.
#include "headless/script.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "platform/graphics.h"
#include "platform/keyboard.h"

namespace zepha::hosts {

namespace {

// Turns script text into a list of numbered actions. load_script reads a file or standard input
// and hands the text to parse_script, which cuts it into lines and gives each line that holds a
// command to parse_line. The helpers report a fault by throwing LineError with the bare reason;
// parse_script catches it, puts the script's name and line number in front, and returns that in
// place of a script. No partial script is returned.
struct LineError {
    std::string reason;
};

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The words are views into `text` and stay valid only as long as it does. A '#' starts a comment
// only at the start of a word: "shot a#1 # first" gives "shot" and "a#1".
std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_blank(text[i])) {
            ++i;
        }
        if (i == text.size() || text[i] == '#') {
            break;
        }
        std::size_t start = i;
        while (i < text.size() && !is_blank(text[i])) {
            ++i;
        }
        words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Lowers only `a`, so `b` must already be in lower case, as the names in kKeyNames are.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) {
            return false;
        }
    }
    return true;
}

// Takes plain digits only. The check of the first character refuses a minus sign, which from_chars
// would accept; the check of `end` refuses trailing characters as in "12a"; a number too large for
// long comes back as an error. Both limits are inclusive.
std::optional<long> parse_decimal(std::string_view text, long minimum, long maximum) {
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum ||
        value > maximum) {
        return std::nullopt;
    }
    return value;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Works out the key codes of a `type` line one byte at a time, resolving the escapes on the way.
TypeKeys parse_type_text(std::string_view text) {
    TypeKeys keys;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed, so bytes from 80h up would compare as negative numbers without
        // the cast.
        auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte == '\\') {
            if (i + 1 == text.size()) {
                throw LineError{"TEXT ends in a lone '\\' (write '\\\\' for a backslash)"};
            }
            char escape = text[++i];
            if (escape == 'n') {
                keys.codes.push_back(pc98::keys::kReturn);
            } else if (escape == '\\') {
                keys.codes.push_back('\\');
            } else if (escape == 'x') {
                // A digit beyond the end of the text counts as -1, the same as a character that
                // isn't a hex digit, so "\x4" at the end is refused without reading past it.
                int high = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
                int low = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
                if (high < 0 || low < 0) {
                    throw LineError{"'\\x' needs two hex digits"};
                }
                keys.codes.push_back(static_cast<std::uint8_t>(high * 16 + low));
                // Leaves i on the second digit, and the loop's own step moves past it. "\x41"
                // becomes 4 x 16 + 1 = 65.
                i += 2;
            } else {
                throw LineError{std::string("unknown escape '\\") + escape +
                                "' in TEXT (known: \\n \\\\ \\xHH)"};
            }
        } else if ((byte >= 0x20 && byte <= 0x7E) || byte == '\t') {
            keys.codes.push_back(byte);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02X", byte);
            throw LineError{std::string("byte ") + hex +
                            "h in TEXT is not printable ASCII (write it as \\x" + hex + ")"};
        }
    }
    return keys;
}

struct KeyName {
    std::string_view name;
    int code;
};
constexpr KeyName kKeyNames[] = {
    {"enter", pc98::keys::kReturn}, {"space", pc98::keys::kSpace}, {"esc", pc98::keys::kEscape},
    {"bs", pc98::keys::kBackspace}, {"tab", pc98::keys::kTab},     {"up", pc98::keys::kUp},
    {"down", pc98::keys::kDown},    {"left", pc98::keys::kLeft},   {"right", pc98::keys::kRight},
};

// Tries the names first, then a number after 0x, then a decimal one. A digit is therefore a key
// code and not the character: "key 1" sends code 1, while "type 1" sends the code of the character
// '1'.
std::uint8_t parse_key(std::string_view word) {
    for (const KeyName& key : kKeyNames) {
        if (equals_ignoring_case(word, key.name)) {
            return static_cast<std::uint8_t>(key.code);
        }
    }
    std::optional<long> code;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        long value = 0;
        std::string_view digits = word.substr(2);
        auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        // from_chars takes a minus sign even in base 16; a key number has none.
        if (hex_digit(digits.front()) >= 0 && error == std::errc() &&
            end == digits.data() + digits.size()) {
            // Reached only when the first character after the prefix is a hex digit and the whole
            // word was used: 0x1c gives 1 x 16 + 12 = 28, while 0x1g leaves `code` empty and is
            // reported as unknown.
            code = value;
        }
    } else {
        // The limit lies far above 255 on purpose of the message: 300 gets through here and is
        // then refused as out of range, not as an unknown key.
        code = parse_decimal(word, 0, 1L << 30);
    }
    if (!code) {
        throw LineError{"unknown key '" + std::string(word) +
                        "' (a number such as 28 or 0x1c, or one of enter space esc bs tab up "
                        "down left right)"};
    }
    if (*code > 255) {
        throw LineError{"key " + std::string(word) + " is out of range (0-255)"};
    }
    return static_cast<std::uint8_t>(*code);
}

// Counts the command itself, so a command with one argument passes 2. `words` must not be empty,
// because the messages quote words[0].
void expect_count(const std::vector<std::string_view>& words, std::size_t count,
                  std::string_view usage) {
    if (words.size() < count) {
        throw LineError{std::string(words[0]) + " needs " + std::string(usage)};
    }
    if (words.size() > count) {
        throw LineError{"too many arguments for " + std::string(words[0]) + " (it takes " +
                        std::string(usage) + ")"};
    }
}

// Checks the count before it touches words[1] and words[2]. The coordinates are screen pixels
// counted from 0, so the width and height themselves are already out of range.
std::pair<int, int> parse_position(const std::vector<std::string_view>& words) {
    expect_count(words, 3, "X Y");
    auto x = parse_decimal(words[1], 0, pc98::kScreenWidth - 1);
    if (!x) {
        throw LineError{"X '" + std::string(words[1]) + "' is not a whole number from 0 to 639"};
    }
    auto y = parse_decimal(words[2], 0, pc98::kScreenHeight - 1);
    if (!y) {
        throw LineError{"Y '" + std::string(words[2]) + "' is not a whole number from 0 to 399"};
    }
    return {static_cast<int>(*x), static_cast<int>(*y)};
}

// The line must hold at least one word, since words[0] is read unchecked; parse_script skips blank
// and comment lines before it calls this.
ScriptAction parse_line(std::string_view line) {
    std::vector<std::string_view> words = split_words(line);
    std::string_view command = words[0];

    if (command == "type") {
        // TEXT is the rest of the line after one blank, taken as it stands ('#' included), so
        // any text can be typed.
        std::size_t start = line.find("type") + 4;
        // Refuses "type" alone and "type" with a single blank after it. Only that one blank is
        // dropped: "type  a # b" with two blanks types " a # b", and blanks at the end of the line
        // are typed too.
        if (start >= line.size() || !is_blank(line[start]) || start + 1 == line.size()) {
            throw LineError{"type needs TEXT"};
        }
        return parse_type_text(line.substr(start + 1));
    }
    if (command == "key") {
        expect_count(words, 2, "one key");
        // A single key becomes a list of one code, so the player gets the same action as for
        // `type`.
        return TypeKeys{{parse_key(words[1])}};
    }
    if (command == "move") {
        auto [x, y] = parse_position(words);
        return MoveTo{x, y};
    }
    if (command == "click") {
        auto [x, y] = parse_position(words);
        return Click{x, y};
    }
    if (command == "down" || command == "up") {
        if (words.size() > 2) {
            throw LineError{"too many arguments for " + std::string(command) +
                            " (it takes left or right)"};
        }
        // The left button is the default when the line names none.
        pc98::MouseButton button = pc98::MouseButton::Left;
        if (words.size() == 2) {
            if (words[1] == "right") {
                button = pc98::MouseButton::Right;
            } else if (words[1] != "left") {
                throw LineError{std::string(command) + " takes left or right, not '" +
                                std::string(words[1]) + "'"};
            }
        }
        return ChangeButton{button,
                            command == "down" ? ButtonAction::Press : ButtonAction::Release};
    }
    if (command == "polls") {
        expect_count(words, 2, "N");
        auto count = parse_decimal(words[1], 1, 1'000'000'000);
        if (!count) {
            throw LineError{"N '" + std::string(words[1]) +
                            "' is not a whole number from 1 to 1000000000"};
        }
        return LetPolls{*count};
    }
    if (command == "shot") {
        expect_count(words, 2, "FILE");
        // The name is one word, so it can't contain blanks; a blank in it makes expect_count
        // refuse the line.
        return WriteShot{std::string(words[1])};
    }
    if (command == "page") {
        expect_count(words, 3, "N FILE");
        auto page = parse_decimal(words[1], 0, pc98::kPageCount - 1);
        if (!page) {
            throw LineError{"page '" + std::string(words[1]) + "' is not 0 or 1"};
        }
        return WritePage{static_cast<int>(*page), std::string(words[2])};
    }
    if (command == "text") {
        expect_count(words, 2, "FILE");
        return WriteText{std::string(words[1])};
    }
    throw LineError{"unknown command '" + std::string(command) + "'"};
}

}  // namespace

// Stops at the first faulty line and drops the commands gathered before it. An empty text gives a
// valid script without commands.
ScriptParse parse_script(std::string_view text, std::string_view name) {
    Script script;
    script.name = std::string(name);
    int line_number = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t end = text.find('\n', position);
        // The last line may lack its newline; `position` then moves beyond the end of the text and
        // the loop finishes.
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(position, end - position);
        position = end + 1;
        // Counted before blank lines are skipped, so the numbers in messages match those an editor
        // shows.
        ++line_number;
        // Drops the carriage return of a CRLF line end, which would otherwise stick to the last
        // word or be refused as an unprintable byte in TEXT.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (split_words(line).empty()) {
            continue;
        }
        try {
            script.commands.push_back({line_number, parse_line(line)});
        } catch (const LineError& error) {
            return {std::nullopt,
                    std::string(name) + ":" + std::to_string(line_number) + ": " + error.reason};
        }
    }
    return {std::move(script), {}};
}

// The path also serves as the script's name, so a fault in the third line of standard input is
// reported as "-:3: ...".
ScriptParse load_script(const std::string& path) {
    std::string text;
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (std::cin.bad()) {
            return {std::nullopt, "zepha: cannot read script from standard input"};
        }
    } else {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            return {std::nullopt,
                    "zepha: cannot read script " + path + ": " + std::strerror(errno)};
        }
        std::ostringstream contents;
        // Copying from an empty file sets the fail state on `contents`, not on `file`, so an empty
        // file passes as an empty script.
        contents << file.rdbuf();
        if (file.bad()) {
            return {std::nullopt, "zepha: cannot read script " + path + ": read error"};
        }
        text = contents.str();
    }
    return parse_script(text, path);
}

}  // namespace zepha::hosts
