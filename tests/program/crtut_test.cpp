// The console control operations: the exact bytes each one sends, and what the console makes
// of them.
#include "crtut.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/machine.h"

namespace {

// A machine whose text plane output is captured raw.
class Crtut : public testing::Test {
protected:
    // The stream must be open before the machine is built, because options() hands trace_ to it.
    // Members initialise in declaration order, so trace_ has to stay declared above machine_.
    Crtut() : trace_(open_memstream(&buffer_, &size_)), machine_(host_, options()) {
        machine_.make_current();
    }
    ~Crtut() override {
        // Closing flushes and may still update buffer_, so the free comes second; memory from
        // open_memstream belongs to the caller.
        std::fclose(trace_);
        std::free(buffer_);
    }

    std::string written() {
        // buffer_ and size_ are only up to date after a flush, and a later write may move the
        // buffer, so the text is returned as a copy.
        std::fflush(trace_);
        return std::string(buffer_, size_);
    }
    // What one call writes, on its own.
    std::string bytes_of(const std::function<void()>& call) {
        // The trace keeps growing over the whole test, so the length before the call marks where
        // its own bytes start. A call that writes nothing gives an empty string.
        const std::size_t before = written().size();
        call();
        return written().substr(before);
    }
    pc98::Console& console() { return machine_.console(); }

private:
    pc98::MachineOptions options() {
        pc98::MachineOptions options;
        options.trace = trace_;
        return options;
    }

    // Both stay above trace_: declared below it, their initialisers would run after open_memstream
    // and could wipe the pointer and size it stored.
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* trace_;
    pc98::NullHost host_;
    pc98::Machine machine_;
};

struct ByteCase {
    const char* call;
    std::function<void()> operation;
    std::string bytes;
};

TEST_F(Crtut, OperationsWriteTheirSequences) {
    // locate takes a column and row from 0, but the sequence carries row then column from 1: (65,
    // 4) becomes 5;66. Colours outside 0 to 15 send nothing.
    const ByteCase cases[] = {
        {"charmode(1)", [] { zepha::charmode(1); }, "\x1b)0"},
        {"charmode(0)", [] { zepha::charmode(0); }, "\x1b)3"},
        {"charmode(2)", [] { zepha::charmode(2); }, "\x1b)3"},
        {"widthl(20)", [] { zepha::widthl(20); }, "\x1b[>3h"},
        {"widthl(25)", [] { zepha::widthl(25); }, "\x1b[>2l"},
        {"widthl(0)", [] { zepha::widthl(0); }, "\x1b[>2l"},
        {"consolefl(0)", [] { zepha::consolefl(0); }, "\x1b[>1h"},
        {"consolefl(1)", [] { zepha::consolefl(1); }, "\x1b[>1l"},
        {"consolefl(-3)", [] { zepha::consolefl(-3); }, "\x1b[>1l"},
        {"cls1()", [] { zepha::cls1(); }, "\x1b[2j"},
        {"cursorsw(0)", [] { zepha::cursorsw(0); }, "\x1b[>5h"},
        {"cursorsw(1)", [] { zepha::cursorsw(1); }, "\x1b[>5l"},
        {"locate(0, 0)", [] { zepha::locate(0, 0); }, "\x1b[1;1H"},
        {"locate(65, 4)", [] { zepha::locate(65, 4); }, "\x1b[5;66H"},
        {"locate(8, 13)", [] { zepha::locate(8, 13); }, "\x1b[14;9H"},
        {"beep()", [] { zepha::beep(); }, "\a"},
        {"color(-1)", [] { zepha::color(-1); }, ""},
        {"color(16)", [] { zepha::color(16); }, ""},
    };
    for (const ByteCase& test : cases) {
        SCOPED_TRACE(test.call);
        EXPECT_EQ(bytes_of(test.operation), test.bytes);
    }
}

TEST_F(Crtut, ColourCodesFollowTheTable) {
    // Code 7 is the bare reset, not 37. Codes 8 to 15 repeat the colour order with background
    // numbers, so 1 is 34 and 9 is 44.
    const char* const after_escape[16] = {
        "[30m", "[34m", "[31m", "[35m", "[32m", "[36m", "[33m", "[m",
        "[40m", "[44m", "[41m", "[45m", "[42m", "[46m", "[43m", "[47m",
    };
    for (int code = 0; code < 16; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(bytes_of([code] { zepha::color(code); }),
                  std::string("\x1b") + after_escape[code]);
    }
}

TEST_F(Crtut, ConsoleTakesTheColourCodesInTheMachineOrder) {
    using pc98::TextColour;
    // The index works as bits, blue 1, red 2 and green 4: magenta is 1 + 2 = 3.
    const TextColour order[8] = {TextColour::Black,   TextColour::Blue,  TextColour::Red,
                                 TextColour::Magenta, TextColour::Green, TextColour::Cyan,
                                 TextColour::Yellow,  TextColour::White};
    for (int code = 0; code < 16; ++code) {
        SCOPED_TRACE(code);
        zepha::color(code);
        // Code 10, for example, reads back as 10 % 8 = 2, red, with reverse on.
        EXPECT_EQ(console().colour(), order[code % 8]);
        EXPECT_EQ(console().reverse(), code >= 8);
    }
    // Red differs from the white that code 15 left, so the last check proves that 2 took effect
    // and that 16 and -1 changed nothing.
    zepha::color(2);
    zepha::color(16);
    zepha::color(-1);
    EXPECT_EQ(console().colour(), TextColour::Red);
}

TEST_F(Crtut, LocateMovesTheCursorAndNothingIsShown) {
    zepha::locate(65, 4);
    EXPECT_EQ(console().cursor_column(), 65);
    EXPECT_EQ(console().cursor_row(), 4);
    zepha::widthl(25);
    zepha::cls1();
    zepha::charmode(3);
    zepha::consolefl(0);
    zepha::cursorsw(0);
    EXPECT_EQ(console().cursor_column(), 65);
    EXPECT_EQ(console().cursor_row(), 4);
    EXPECT_FALSE(console().cursor_visible());
    EXPECT_FALSE(console().function_line_shown());
    EXPECT_FALSE(console().kanji_mode());
    for (int row = 0; row < pc98::Console::kRows; ++row) {
        for (int column = 0; column < pc98::Console::kColumns; ++column) {
            // A cell equal to a default one shows that no byte of the sequences was taken as text.
            ASSERT_EQ(console().cell(column, row), pc98::Cell{}) << column << ", " << row;
        }
    }
}

}  // namespace
