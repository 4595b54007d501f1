// The line discipline with the formatted reads, as the form uses them: keys typed at any cursor
// position become completed lines, and each read takes only what it converts. What the reads
// took followed by what is still pending is exactly what was typed, and a read stores exactly
// as many values as it says.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../platform/src/scan.h"
#include "fuzz_support.h"
#include "platform/console.h"

namespace {

using pc98::Console;

class QuietHost final : public pc98::Host {
public:
    void on_wait(pc98::WaitKind, bool) override {}
    void on_bell() override {}
};

// Every place a read can store into, each filled with a sentinel first.
struct Targets {
    int i[2];
    double d[2];
    float f;
    long double ld;
    long l;
    short h;
    signed char hh;
    char c[4];
    char s[128];  // a line of the plane is shorter, so %s can never fill it
};

// C1 is what %c stores, C4 what %4c stores; CRest is the part of C4 that %c must leave alone.
enum class Slot { I0, I1, D0, D1, F, Ld, L, H, Hh, C1, CRest, C4, S };

// The bytes of a slot that a store decides (an 80-bit long double leaves its padding alone).
// For %s they are the string and its NUL.
std::string_view bytes_of(const Targets& t, Slot slot) {
    const auto view = [](const void* at, std::size_t size) {
        return std::string_view(static_cast<const char*>(at), size);
    };
    switch (slot) {
        case Slot::I0:
            return view(&t.i[0], sizeof t.i[0]);
        case Slot::I1:
            return view(&t.i[1], sizeof t.i[1]);
        case Slot::D0:
            return view(&t.d[0], sizeof t.d[0]);
        case Slot::D1:
            return view(&t.d[1], sizeof t.d[1]);
        case Slot::F:
            return view(&t.f, sizeof t.f);
        case Slot::Ld:
            return view(&t.ld, 10);
        case Slot::L:
            return view(&t.l, sizeof t.l);
        case Slot::H:
            return view(&t.h, sizeof t.h);
        case Slot::Hh:
            return view(&t.hh, sizeof t.hh);
        case Slot::C1:
            return view(t.c, 1);
        case Slot::CRest:
            return view(t.c + 1, 3);
        case Slot::C4:
            return view(t.c, 4);
        case Slot::S:
            return view(t.s, std::strlen(t.s) + 1);
    }
    return {};
}

// The slots that do not overlap: a write anywhere else in Targets shows in one of them.
constexpr Slot kDisjointSlots[] = {Slot::I0, Slot::I1, Slot::D0, Slot::D1, Slot::F,    Slot::Ld,
                                   Slot::L,  Slot::H,  Slot::Hh, Slot::C1, Slot::CRest};

bool covers(Slot store, Slot slot) {
    return store == slot || (store == Slot::C4 && (slot == Slot::C1 || slot == Slot::CRest));
}

Targets sentinel_targets(std::uint8_t sentinel) {
    Targets targets;
    std::memset(&targets, sentinel, sizeof targets);
    targets.s[sizeof targets.s - 1] = '\0';
    return targets;
}

// What a read of one conversion takes, for the check that it took exactly its item.
enum class Item { Several, Real, Integer, Characters, Word };

struct Read {
    const char* format;
    int (*run)(pc98::ScanSource&, Targets&);
    std::vector<Slot> stores;  // in the order of the conversions
    Item item = Item::Several;
    std::size_t width = 0;  // the field width, 0 for none
};

// The form's three formats first, then the other directives the reads support.
const Read kReads[] = {
    {"%lf",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%lf", &t.d[0]); },
     {Slot::D0},
     Item::Real},
    {"%d",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%d", &t.i[0]); },
     {Slot::I0},
     Item::Integer},
    {"%c",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%c", t.c); },
     {Slot::C1},
     Item::Characters,
     1},
    {"%d%lf",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%d%lf", &t.i[0], &t.d[0]); },
     {Slot::I0, Slot::D0}},
    {"%lf,%lf",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%lf,%lf", &t.d[0], &t.d[1]); },
     {Slot::D0, Slot::D1}},
    {" %c%d",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, " %c%d", t.c, &t.i[0]); },
     {Slot::C1, Slot::I0}},
    {"%3d%d",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%3d%d", &t.i[0], &t.i[1]); },
     {Slot::I0, Slot::I1}},
    {"%*d%f",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%*d%f", &t.f); },
     {Slot::F}},
    {"%Lf",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%Lf", &t.ld); },
     {Slot::Ld},
     Item::Real},
    {"%ld%hd%hhd",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%ld%hd%hhd", &t.l, &t.h, &t.hh); },
     {Slot::L, Slot::H, Slot::Hh}},
    {"%4c",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%4c", t.c); },
     {Slot::C4},
     Item::Characters,
     4},
    {"%s%%%5lf",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%s%%%5lf", t.s, &t.d[0]); },
     {Slot::S, Slot::D0}},
    {"x%d",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "x%d", &t.i[0]); },
     {Slot::I0}},
    {"%5s %le",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%5s %le", t.s, &t.d[0]); },
     {Slot::S, Slot::D0}},
    {"%3d",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%3d", &t.i[0]); },
     {Slot::I0},
     Item::Integer,
     3},
    {"%5s",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%5s", t.s); },
     {Slot::S},
     Item::Word,
     5},
    {"%s",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%s", t.s); },
     {Slot::S},
     Item::Word},
    {"%f",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%f", &t.f); },
     {Slot::F},
     Item::Real},
    {"%4lf",
     [](pc98::ScanSource& s, Targets& t) { return pc98::scan(s, "%4lf", &t.d[0]); },
     {Slot::D0},
     Item::Real,
     4},
};
constexpr std::size_t kReadCount = sizeof kReads / sizeof kReads[0];

// Hands the console's pending input to a read and keeps every byte the read takes.
class Recording final : public pc98::ScanSource {
public:
    Recording(pc98::ScanSource& source, std::string& taken) : source_(source), taken_(taken) {}
    bool fill() override { return source_.fill(); }
    int peek() override { return source_.peek(); }
    int take() override {
        const int byte = source_.take();
        taken_ += static_cast<char>(byte);
        return byte;
    }

private:
    pc98::ScanSource& source_;
    std::string& taken_;
};

// Everything pending in `console`, taken from a copy so the console itself keeps it.
std::string pending_of(const Console& console) {
    Console copy(console);
    std::string pending;
    while (copy.has_input()) {
        pending += static_cast<char>(copy.take_input());
    }
    return pending;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether the C library's own conversion takes the whole of `text` as one number.
bool whole_number(const std::string& text, Item item) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    if (item == Item::Real) {
        static_cast<void>(std::strtod(text.c_str(), &end));
    } else {
        static_cast<void>(std::strtoll(text.c_str(), &end, 10));
    }
    return end == text.c_str() + text.size();
}

// A read of one conversion took its item and nothing else: white space first (except for %c),
// then a number that converts whole and that the next pending byte could not have made longer,
// or exactly its characters, or a word up to white space. What it stored is what it took.
void check_item(const Read& read, const std::string& taken, int result, int next,
                const Targets& targets) {
    if (read.item == Item::Several) {
        return;
    }
    if (read.item == Item::Characters) {
        ZEPHA_FUZZ_CHECK(result == 1 ? taken.size() == read.width : taken.size() < read.width,
                         "'%s' answered %d after taking %zu bytes", read.format, result,
                         taken.size());
        ZEPHA_FUZZ_CHECK(result != 1 || taken == std::string(targets.c, read.width),
                         "'%s' stored other characters than it took", read.format);
        return;
    }
    std::size_t start = 0;
    while (start < taken.size() && is_space(taken[start])) {
        ++start;
    }
    const std::string item = taken.substr(start);
    const bool room = read.width == 0 || item.size() < read.width;
    if (read.item == Item::Word) {
        bool spaced = false;
        for (char c : item) {
            spaced = spaced || is_space(c);
        }
        ZEPHA_FUZZ_CHECK(!spaced, "'%s' took white space inside its word", read.format);
        ZEPHA_FUZZ_CHECK(result == 1 ? !item.empty() : item.empty(),
                         "'%s' answered %d after a word of %zu bytes", read.format, result,
                         item.size());
        ZEPHA_FUZZ_CHECK(result != 1 || !room || next == EOF || is_space(static_cast<char>(next)),
                         "'%s' stopped its word before '%c'", read.format, next);
        ZEPHA_FUZZ_CHECK(result != 1 || item == targets.s, "'%s' stored another word than it took",
                         read.format);
        return;
    }
    // The item is bounded below the longest text a number may have; past that the read stops.
    const bool below_limit = item.size() < 500;
    if (result == 1) {
        ZEPHA_FUZZ_CHECK(whole_number(item, read.item),
                         "'%s' converted text that is not a number whole: \"%s\"", read.format,
                         item.c_str());
        ZEPHA_FUZZ_CHECK(read.width == 0 || item.size() <= read.width,
                         "'%s' took %zu bytes for its number", read.format, item.size());
        ZEPHA_FUZZ_CHECK(!room || !below_limit || next == EOF ||
                             !whole_number(item + static_cast<char>(next), read.item),
                         "'%s' stopped at \"%s\" although \"%c\" continues the number", read.format,
                         item.c_str(), next);
        if (read.stores[0] == Slot::D0) {
            const double value = std::strtod(item.c_str(), nullptr);
            ZEPHA_FUZZ_CHECK(std::memcmp(&value, &targets.d[0], sizeof value) == 0,
                             "'%s' stored another value than \"%s\" is", read.format, item.c_str());
        }
        if (read.stores[0] == Slot::I0) {
            const long long value = std::strtoll(item.c_str(), nullptr, 10);
            const long long saturated =
                std::min<long long>(std::max<long long>(value, INT_MIN), INT_MAX);
            ZEPHA_FUZZ_CHECK(targets.i[0] == saturated, "'%s' stored %d for \"%s\"", read.format,
                             targets.i[0], item.c_str());
        }
    } else if (result == 0) {
        ZEPHA_FUZZ_CHECK(!whole_number(item, read.item), "'%s' refused \"%s\", which is a number",
                         read.format, item.c_str());
    } else {
        ZEPHA_FUZZ_CHECK(item.empty(), "'%s' gave EOF after taking \"%s\"", read.format,
                         item.c_str());
    }
}

struct Session {
    std::vector<int> results;
    std::vector<Targets> targets;  // what each read left in its variables
    std::string consumed;          // taken by the reads or dropped with a line, in order
    std::string rest;              // still pending at the end, then "|" and the line being typed
    std::size_t keys_used = 0;
};

void place_cursor(Console& console, int column, int row) {
    const std::string locate =
        "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
    console.write(locate.c_str());
}

// Reads with one format until the keys run out, as the form does: a read that does not convert
// everything loses the rest of its line and is tried again.
Session play(const Read& read, int column, int row, const std::vector<int>& keys,
             std::uint8_t sentinel) {
    QuietHost host;
    auto console = std::make_unique<Console>(host);
    place_cursor(*console, column, row);
    Session session;
    pc98::ConsoleSource source(
        *console, [&] { return session.keys_used < keys.size() ? keys[session.keys_used++] : -1; });
    const Targets untouched = sentinel_targets(sentinel);
    for (int attempt = 0; attempt < 64; ++attempt) {
        Targets targets = untouched;
        const std::size_t consumed_before = session.consumed.size();
        Recording recording(source, session.consumed);
        const int result = read.run(recording, targets);
        const std::string pending = pending_of(*console);
        check_item(read, session.consumed.substr(consumed_before), result,
                   pending.empty() ? EOF : static_cast<unsigned char>(pending[0]), targets);
        session.results.push_back(result);
        session.targets.push_back(targets);

        ZEPHA_FUZZ_CHECK(result == EOF || (result >= 0 &&
                                           static_cast<std::size_t>(result) <= read.stores.size()),
                         "'%s' answered %d", read.format, result);
        for (Slot slot : kDisjointSlots) {
            bool owned = false;
            for (Slot store : read.stores) {
                owned = owned || covers(store, slot);
            }
            ZEPHA_FUZZ_CHECK(owned || bytes_of(targets, slot) == bytes_of(untouched, slot),
                             "'%s' wrote into a variable it has no conversion for", read.format);
        }
        if (std::memcmp(targets.s, untouched.s, sizeof targets.s) != 0) {
            bool owned = false;
            for (Slot store : read.stores) {
                owned = owned || store == Slot::S;
            }
            ZEPHA_FUZZ_CHECK(owned && std::strlen(targets.s) < sizeof targets.s,
                             "'%s' wrote into the string without a %%s", read.format);
        }
        if (result == EOF) {
            ZEPHA_FUZZ_CHECK(session.keys_used == keys.size(),
                             "'%s' gave EOF with keys left to type", read.format);
            break;
        }
        if (static_cast<std::size_t>(result) < read.stores.size()) {
            const std::string before = pending_of(*console);
            console->discard_input_line();
            const std::string after = pending_of(*console);
            const std::size_t line_end = before.find('\n');
            const std::string dropped =
                line_end == std::string::npos ? before : before.substr(0, line_end + 1);
            ZEPHA_FUZZ_CHECK(before == dropped + after,
                             "dropping the rest of a line kept more or less than that line");
            session.consumed += dropped;
        }
        if (session.keys_used == keys.size() && !console->has_input()) {
            break;
        }
    }
    session.rest = pending_of(*console) + "|" + console->editing_line();
    ZEPHA_FUZZ_CHECK(
        console->cursor_column() >= 0 && console->cursor_column() < Console::kColumns &&
            console->cursor_row() >= 0 && console->cursor_row() < Console::kRows,
        "cursor at column %d, row %d", console->cursor_column(), console->cursor_row());
    return session;
}

// The same keys typed straight into the line discipline with no read in between: all the
// input there is, then "|" and the line being typed.
std::string typed(int column, int row, const std::vector<int>& keys, std::size_t count) {
    QuietHost host;
    auto console = std::make_unique<Console>(host);
    place_cursor(*console, column, row);
    for (std::size_t k = 0; k < count; ++k) {
        console->edit_key(keys[k]);
    }
    return pending_of(*console) + "|" + console->editing_line();
}

}  // namespace

// Input: the format, the cursor column and row the reads start at, then the keys.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zepha::fuzz::Reader reader(data, size);
    const Read& read = kReads[reader.byte() % kReadCount];
    const int column = reader.byte() % Console::kColumns;
    const int row = reader.byte() % Console::kRows;
    std::vector<int> keys;
    while (!reader.empty()) {
        keys.push_back(reader.byte());
    }

    const Session first = play(read, column, row, keys, 0x00);
    const Session second = play(read, column, row, keys, 0xFF);
    ZEPHA_FUZZ_CHECK(first.results == second.results && first.consumed == second.consumed &&
                         first.rest == second.rest,
                     "'%s' read differently with other values in its variables", read.format);

    // Nothing is lost or made up: what the reads consumed, then what is left, is the input.
    ZEPHA_FUZZ_CHECK(first.consumed + first.rest == typed(column, row, keys, first.keys_used),
                     "'%s': what the reads took and what is pending is not what was typed",
                     read.format);

    // A variable was stored when it lost its sentinel in either run (a value can equal one
    // sentinel, never both). Exactly the first `result` conversions store, the same values in
    // both runs.
    const Targets blank_first = sentinel_targets(0x00);
    const Targets blank_second = sentinel_targets(0xFF);
    for (std::size_t n = 0; n < first.results.size(); ++n) {
        const std::size_t count =
            first.results[n] < 0 ? 0 : static_cast<std::size_t>(first.results[n]);
        for (std::size_t k = 0; k < read.stores.size(); ++k) {
            const Slot slot = read.stores[k];
            const std::string_view a = bytes_of(first.targets[n], slot);
            const std::string_view b = bytes_of(second.targets[n], slot);
            const bool stored =
                a != bytes_of(blank_first, slot) || b != bytes_of(blank_second, slot);
            ZEPHA_FUZZ_CHECK(stored == (k < count),
                             "'%s' read %zu answered %d but conversion %zu %s", read.format, n + 1,
                             first.results[n], k + 1, stored ? "stored" : "did not store");
            ZEPHA_FUZZ_CHECK(!stored || a == b, "'%s' read %zu stored different values",
                             read.format, n + 1);
        }
    }
    return 0;
}
