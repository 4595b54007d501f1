// The script parser. Each line is read on its own; the first fault stops the parse with the line
// it is on, so the user fixes one thing at a time in the order of the file.
#include "native/script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "cli/file_names.h"
#include "cli/whole_number.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

namespace zepha::hosts {

namespace {

// Thrown by the helpers that parse one line and caught in ScriptReader::complete_line, which puts
// the script's name and line number in front of `reason`. The helpers therefore need not know
// where their line stands.
struct LineError {
    std::string reason;
};

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The words are views into `text`, so they last only as long as the line does. A '#' ends the list
// only where a word would begin: "shot a#b" gives "shot" and "a#b", while "polls 5 # wait" gives
// "polls" and "5".
std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_blank(text[i])) {
            ++i;
        }
        // Trailing blanks leave `i` at the end, so the size is tested before the character is
        // read.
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

// Only `a` is folded, and only A to Z; `b` must already be lower case, as the names in kKeyNames
// are.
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

// Both bounds are longs, so a value between them fits the cast down from long long.
std::optional<long> parse_decimal(std::string_view text, long minimum, long maximum) {
    const auto value = parse_whole_number(text, minimum, maximum);
    return value ? std::optional<long>(static_cast<long>(*value)) : std::nullopt;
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

// Turns TEXT into one key code a byte, with escapes resolved: `a\n\x1B` becomes the code of 'a',
// kReturn and 27. Throws LineError at the first byte or escape it cannot take.
TypeKeys parse_type_text(std::string_view text) {
    TypeKeys keys;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A plain char may be signed; as an unsigned byte, values from 80h up compare correctly
        // with the printable range and print as two hex digits in the message.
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
                // A digit missing at the end of TEXT counts as -1, just like a wrong one, so `\x4`
                // at the end is refused without reading past it. For `\x1B` the digits are 1 and
                // 11, giving 1 * 16 + 11 = 27.
                int high = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
                int low = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
                if (high < 0 || low < 0) {
                    throw LineError{"'\\x' needs two hex digits"};
                }
                keys.codes.push_back(static_cast<std::uint8_t>(high * 16 + low));
                // `i` stands on the 'x'; this moves it to the second digit, and the loop's own
                // step goes past that.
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

// Names are tried before numbers, in either case of letters, so "Enter" and "enter" give the same
// code.
std::uint8_t parse_key(std::string_view word) {
    for (const KeyName& key : kKeyNames) {
        if (equals_ignoring_case(word, key.name)) {
            return static_cast<std::uint8_t>(key.code);
        }
    }
    // The upper bound is far above 255 on purpose: "300" then parses and is reported as out of
    // range below, instead of as an unknown key.
    const std::optional<long long> code = parse_whole_number(
        word, 0, std::numeric_limits<long long>::max(), NumberBase::DecimalOrHex);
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

// `count` includes the command word itself, so a command with one argument passes 2. `words` must
// not be empty, since both messages quote words[0].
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

// The FILE of an output command: a name the system opens as it is written.
std::string output_file(std::string_view word) {
    if (const std::optional<unsigned char> byte = control_byte_in(word)) {
        throw LineError{"FILE '" + shown_plainly(word) + "' holds the control byte " +
                        byte_name(*byte) + " (a file name may not)"};
    }
    return std::string(word);
}

// Shared by move and click, which take the same arguments. The messages spell out 639 and 399, so
// they have to follow any change to the screen constants.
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

// The line must hold at least one word, because words[0] is read unchecked; complete_line skips
// blank and comment lines before calling. Command words are matched exactly, in lower case.
ScriptAction parse_line(std::string_view line) {
    std::vector<std::string_view> words = split_words(line);
    std::string_view command = words[0];

    if (command == "type") {
        // TEXT is the rest of the line after one blank, taken as it stands ('#' included), so
        // any text can be typed.
        std::size_t start = line.find("type") + 4;
        // Only blanks can precede the first word, so the find lands on the command and `start` is
        // just past it. "type" followed by nothing or by a single blank is refused, but with two
        // blanks the second is TEXT and gets typed.
        if (start >= line.size() || !is_blank(line[start]) || start + 1 == line.size()) {
            throw LineError{"type needs TEXT"};
        }
        return parse_type_text(line.substr(start + 1));
    }
    if (command == "key") {
        expect_count(words, 2, "one key");
        // A single key becomes a TypeKeys of one code, so it is stored and read back exactly like
        // typed text.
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
        // The button may be left out, so expect_count, which wants an exact number of words, does
        // not fit here; "down" alone means the left button.
        if (words.size() > 2) {
            throw LineError{"too many arguments for " + std::string(command) +
                            " (it takes left or right)"};
        }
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
        // The upper bound fits a 32-bit long as well as the 32-bit value in which Script::add
        // stores the count.
        auto count = parse_decimal(words[1], 1, 1'000'000'000);
        if (!count) {
            throw LineError{"N '" + std::string(words[1]) +
                            "' is not a whole number from 1 to 1000000000"};
        }
        return LetPolls{*count};
    }
    if (command == "shot") {
        expect_count(words, 2, "FILE");
        return WriteShot{output_file(words[1])};
    }
    if (command == "page") {
        expect_count(words, 3, "N FILE");
        auto page = parse_decimal(words[1], 0, pc98::kPageCount - 1);
        if (!page) {
            throw LineError{"page '" + std::string(words[1]) + "' is not 0 or 1"};
        }
        return WritePage{static_cast<int>(*page), output_file(words[2])};
    }
    if (command == "text") {
        expect_count(words, 2, "FILE");
        return WriteText{output_file(words[1])};
    }
    throw LineError{"unknown command '" + std::string(command) + "'"};
}

// Splits what is read into lines and parses each as soon as it is whole, so that no more than
// one line of text is held at a time, and refuses what goes past the limits at the line where
// it does.
class ScriptReader {
public:
    explicit ScriptReader(std::string_view name) : name_(name), script_(std::string(name)) {}

    // False once the script is refused; nothing more is taken then.
    bool feed(std::string_view chunk) {
        // A refusal is final: later chunks are dropped, so the first error stays the one reported.
        if (refused_) {
            return false;
        }
        // total_ never goes above kMaxScriptBytes, so the subtraction cannot wrap, and no sum is
        // formed that could overflow.
        if (chunk.size() > kMaxScriptBytes - total_) {
            // The part that fits is read first, so that an earlier fault is the one reported.
            const std::size_t fits = kMaxScriptBytes - total_;
            total_ = kMaxScriptBytes;
            if (!split(chunk.substr(0, fits))) {
                return false;
            }
            // The line being read is not yet counted in line_number_, hence the + 1.
            return refuse(line_number_ + 1, "the script is larger than " +
                                                std::to_string(kMaxScriptBytes) + " bytes");
        }
        total_ += chunk.size();
        return split(chunk);
    }

    // The last line, when the text does not end with a line end, and the outcome.
    ScriptParse finish() {
        // Text that ends in a line end leaves pending_ empty, so no extra line is counted. This
        // last line can itself be refused, which is why refused_ is looked at again afterwards.
        if (!refused_ && !pending_.empty()) {
            complete_line(pending_);
        }
        if (refused_) {
            return {std::nullopt, std::move(error_)};
        }
        script_.shrink_to_fit();
        // The script, like the error above, is moved out, so finish is called once, after the last
        // feed.
        return {std::move(script_), {}};
    }

private:
    // Always returns false, so that a caller can refuse and stop in one return statement.
    bool refuse(int line_number, const std::string& reason) {
        refused_ = true;
        error_ = name_ + ":" + std::to_string(line_number) + ": " + reason;
        return false;
    }

    // A line that lies whole in the chunk is parsed in place; one cut by a chunk's end is gathered
    // in pending_. With the chunks "mo" and "ve 1 2\nkey", pending_ holds "mo", grows to "move 1
    // 2", is parsed and cleared, and then holds "key".
    bool split(std::string_view chunk) {
        while (!chunk.empty()) {
            const std::size_t end = chunk.find('\n');
            // Without a line end `end` is npos, and substr then takes all that is left.
            const std::string_view piece = chunk.substr(0, end);
            // One byte more than the limit may still be the carriage return of a CR LF end.
            if (pending_.size() + piece.size() > kMaxScriptLineBytes + 1) {
                return refuse(line_number_ + 1, "the line is longer than " +
                                                    std::to_string(kMaxScriptLineBytes) + " bytes");
            }
            if (end == std::string_view::npos) {
                pending_.append(piece);
                return true;
            }
            chunk.remove_prefix(end + 1);
            if (pending_.empty()) {
                if (!complete_line(piece)) {
                    return false;
                }
            } else {
                pending_.append(piece);
                const bool parsed = complete_line(pending_);
                // complete_line reads a view of pending_, so the buffer may be cleared only after
                // it returns. It is cleared on a refusal too.
                pending_.clear();
                if (!parsed) {
                    return false;
                }
            }
        }
        return true;
    }

    // Counts the line before anything can fail, so its refusals use line_number_ as it is. Blank
    // and comment lines count too, which keeps the numbers equal to those of the file.
    bool complete_line(std::string_view line) {
        ++line_number_;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // split lets one byte over the limit through for a carriage return. A line of 4096 bytes
        // and a CR passes here, while 4097 bytes without one are refused.
        if (line.size() > kMaxScriptLineBytes) {
            return refuse(line_number_, "the line is longer than " +
                                            std::to_string(kMaxScriptLineBytes) + " bytes");
        }
        // This test is what guarantees parse_line its first word.
        if (split_words(line).empty()) {
            return true;
        }
        try {
            // The length_error of add cannot arise here: a line yields at most 4096 bytes of keys
            // or path, and all lines together stay within kMaxScriptBytes.
            script_.add(line_number_, parse_line(line));
        } catch (const LineError& error) {
            return refuse(line_number_, error.reason);
        }
        return true;
    }

    std::string name_;
    Script script_;
    std::string pending_;  // the line read so far, without its line end
    // Bytes taken so far, at most kMaxScriptBytes.
    std::size_t total_ = 0;
    int line_number_ = 0;  // lines completed
    bool refused_ = false;
    std::string error_;
};

}  // namespace

// Packs the action into one fixed Entry and puts keys or a path at the end of bytes_. Fields a
// command does not use stay zero. A new kind of action needs its own branch here, and cases in at
// and commands; without a branch it would be stored as Keys of length 0.
void Script::add(int line, const ScriptAction& action) {
    Entry entry{};
    entry.line = static_cast<std::uint32_t>(line);
    const auto keep_bytes = [&](std::string_view bytes) {
        // Checked before anything is appended, so a throw leaves the script as it was.
        if (bytes.size() > 0xFFFF || bytes_.size() + bytes.size() > 0xFFFFFFFF) {
            throw std::length_error("a script command holds too many bytes");
        }
        // An offset and not a pointer, because bytes_ may move as it grows.
        entry.value = static_cast<std::uint32_t>(bytes_.size());
        entry.length = static_cast<std::uint16_t>(bytes.size());
        bytes_.append(bytes);
    };
    const auto keep_position = [&](int x, int y) {
        // For 639, 399 the value is 639 + 65536 * 399 = 26149503; at takes it apart again by
        // remainder and quotient. This holds for coordinates from 0 to 65535.
        entry.value = static_cast<std::uint32_t>(x) + 65536u * static_cast<std::uint32_t>(y);
    };
    if (const auto* keys = std::get_if<TypeKeys>(&action)) {
        entry.kind = CommandKind::Keys;
        keep_bytes(std::string_view(reinterpret_cast<const char*>(keys->codes.data()),
                                    keys->codes.size()));
    } else if (const auto* move = std::get_if<MoveTo>(&action)) {
        entry.kind = CommandKind::Move;
        keep_position(move->x, move->y);
    } else if (const auto* change = std::get_if<ChangeButton>(&action)) {
        entry.kind = CommandKind::Button;
        // Bit 0 is the button and bit 1 the action: right press is 3, left press 2, right release
        // 1, left release 0.
        entry.detail =
            static_cast<std::uint8_t>((change->button == pc98::MouseButton::Right ? 1 : 0) |
                                      (change->action == ButtonAction::Press ? 2 : 0));
    } else if (const auto* click = std::get_if<Click>(&action)) {
        entry.kind = CommandKind::Click;
        keep_position(click->x, click->y);
    } else if (const auto* polls = std::get_if<LetPolls>(&action)) {
        entry.kind = CommandKind::Polls;
        entry.value = static_cast<std::uint32_t>(polls->count);
    } else if (const auto* shot = std::get_if<WriteShot>(&action)) {
        entry.kind = CommandKind::Shot;
        keep_bytes(shot->path);
    } else if (const auto* page = std::get_if<WritePage>(&action)) {
        entry.kind = CommandKind::Page;
        entry.detail = static_cast<std::uint8_t>(page->page);
        keep_bytes(page->path);
    } else if (const auto* text = std::get_if<WriteText>(&action)) {
        entry.kind = CommandKind::Text;
        keep_bytes(text->path);
    }
    entries_.push_back(entry);
}

// May move the bytes, so a CommandView taken earlier must not be used afterwards.
void Script::shrink_to_fit() {
    entries_.shrink_to_fit();
    bytes_.shrink_to_fit();
}

// `index` is not checked and must be below size(). The view's bytes point into bytes_, so they
// hold only until the script is next changed or destroyed. Fields that do not belong to the kind
// keep their defaults.
CommandView Script::at(std::size_t index) const {
    const Entry& entry = entries_[index];
    CommandView view;
    view.line = static_cast<int>(entry.line);
    view.kind = entry.kind;
    switch (entry.kind) {
        case CommandKind::Keys:
        case CommandKind::Shot:
        case CommandKind::Page:
        case CommandKind::Text:
            view.bytes = std::string_view(bytes_).substr(entry.value, entry.length);
            // Only Page stores a detail among these four kinds; for the others this is 0.
            view.page = entry.detail;
            break;
        case CommandKind::Move:
        case CommandKind::Click:
            view.x = static_cast<int>(entry.value % 65536u);
            view.y = static_cast<int>(entry.value / 65536u);
            break;
        case CommandKind::Button:
            view.button = {
                (entry.detail & 1) != 0 ? pc98::MouseButton::Right : pc98::MouseButton::Left,
                (entry.detail & 2) != 0 ? ButtonAction::Press : ButtonAction::Release};
            break;
        case CommandKind::Polls:
            view.polls = static_cast<long>(entry.value);
            break;
    }
    return view;
}

// Lets add do the packing, then moves the new entry from the back to the front. Its bytes stay at
// the end of bytes_, which does no harm since entries find theirs by offset. Successive calls come
// out reversed: A and then B puts B before A.
void Script::add_first(int line, const ScriptAction& action) {
    add(line, action);
    const Entry entry = entries_.back();
    entries_.pop_back();
    entries_.push_front(entry);
}

// Rebuilds each action from its view with its own copy of the keys or path, so the result outlives
// the script.
std::vector<ScriptCommand> Script::commands() const {
    std::vector<ScriptCommand> commands;
    commands.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const CommandView view = at(i);
        ScriptAction action;
        switch (view.kind) {
            case CommandKind::Keys:
                action = TypeKeys{{view.bytes.begin(), view.bytes.end()}};
                break;
            case CommandKind::Move:
                action = MoveTo{view.x, view.y};
                break;
            case CommandKind::Button:
                action = view.button;
                break;
            case CommandKind::Click:
                action = Click{view.x, view.y};
                break;
            case CommandKind::Polls:
                action = LetPolls{view.polls};
                break;
            case CommandKind::Shot:
                action = WriteShot{std::string(view.bytes)};
                break;
            case CommandKind::Page:
                action = WritePage{view.page, std::string(view.bytes)};
                break;
            case CommandKind::Text:
                action = WriteText{std::string(view.bytes)};
                break;
        }
        commands.push_back({view.line, std::move(action)});
    }
    return commands;
}

ScriptParse parse_script(std::string_view text, std::string_view name) {
    ScriptReader reader(name);
    // The result can be ignored, because finish reports a refusal.
    reader.feed(text);
    return reader.finish();
}

ScriptParse load_script(const std::string& path) {
    const bool standard_input = path == "-";
    const std::string what = standard_input ? "from standard input" : path;
    std::FILE* file = standard_input ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return {std::nullopt, "zepha: cannot read script " + what + ": " + std::strerror(errno)};
    }
    // The reader gets the path as given, so a fault on standard input is reported as "-:3:
    // reason"; `what` serves only the messages about reading.
    ScriptReader reader(path);
    std::vector<char> block(64 * 1024);
    std::string failure;
    for (;;) {
        // Cleared so that a failed read that sets no errno is reported as "read error" and not
        // with a stale reason.
        errno = 0;
        const std::size_t count = std::fread(block.data(), 1, block.size(), file);
        // The block is fed before its size is judged, since the last, short block still holds
        // text. After a refusal the rest of the input is not read.
        if (!reader.feed(std::string_view(block.data(), count))) {
            break;
        }
        // A short count means either the end or an error, and only ferror tells them apart. The
        // reason is taken at once, before fclose can change errno.
        if (count < block.size()) {
            if (std::ferror(file) != 0) {
                failure = errno != 0 ? std::strerror(errno) : "read error";
            }
            break;
        }
    }
    if (!standard_input) {
        std::fclose(file);
    }
    // After a read error the commands already parsed are dropped, so a script cut short is never
    // returned as if it were whole.
    if (!failure.empty()) {
        return {std::nullopt, "zepha: cannot read script " + what + ": " + failure};
    }
    return reader.finish();
}

}  // namespace zepha::hosts
