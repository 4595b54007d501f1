// The C-library calls of the program, on the current machine. Output is formatted into a
// fixed buffer, so writing a line to the text plane does not allocate.
#include "platform/libc.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/machine.h"
#include "scan.h"

namespace pc98 {

namespace {
Console& console() { return Machine::current().console(); }

int write_formatted(const char* format, std::va_list args) {
    char text[512];
    std::va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    if (length < 0) {
        return length;
    }
    if (static_cast<std::size_t>(length) < sizeof text) {
        console().write(text, static_cast<std::size_t>(length));
        return length;
    }
    std::string long_text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(long_text.data(), long_text.size(), format, args);
    console().write(long_text.data(), static_cast<std::size_t>(length));
    return length;
}
}  // namespace

int printf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    int length = write_formatted(format, args);
    va_end(args);
    return length;
}

int puts(const char* text) {
    console().write(text);
    console().put('\n');
    return 1;
}

int putchar(int byte) {
    console().put(static_cast<char>(byte));
    return static_cast<unsigned char>(byte);
}

int scanf(const char* format, ...) {
    Machine& machine = Machine::current();
    ConsoleSource source(machine.console(), [&machine] { return machine.read_key(); });
    std::va_list args;
    va_start(args, format);
    int stored = scan_format(source, format, args);
    va_end(args);
    return stored;
}

int kbhit() {
    Machine& machine = Machine::current();
    machine.poll(WaitKind::KeyPoll);
    return machine.keyboard().empty() ? 0 : 1;
}

int getch() { return Machine::current().read_key(); }

void clrscr() { console().clear(); }

int rand() {
    std::uint32_t& next = Machine::current().rand_state();
    next = next * 1103515245u + 12345u;
    return static_cast<int>((next / 65536u) % 32768u);
}

void srand(unsigned seed) { Machine::current().rand_state() = seed; }

long time(long* out) {
    const auto& clock = Machine::current().options().clock_seconds;
    long now = clock ? static_cast<long>(*clock) : static_cast<long>(std::time(nullptr));
    if (out != nullptr) {
        *out = now;
    }
    return now;
}

void* malloc(std::size_t bytes) { return Machine::current().allocate(bytes); }

void free(void* block) { Machine::current().release(block); }

void exit(int status) {
    Machine& machine = Machine::current();
    if (machine.options().trace != nullptr) {
        std::fflush(machine.options().trace);
    }
    throw ProgramExit{status};
}

void discard_input_line() { console().discard_input_line(); }

}  // namespace pc98
