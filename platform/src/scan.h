// Formatted input as the C standard input stream gives it: scanf's directives applied to a
// source that can look one byte ahead, so unconverted text stays pending for the next read.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <utility>

#include "platform/console.h"

namespace pc98 {

// Where a formatted read takes its bytes from. peek and take see only what is pending now;
// fill waits for more.
class ScanSource {
public:
    virtual ~ScanSource() = default;
    // Waits until more input is pending. Returns false when no more can ever come.
    virtual bool fill() = 0;
    // The next pending byte (0-255) without taking it, or EOF when nothing is pending.
    virtual int peek() = 0;
    // Takes the next pending byte; only called right after peek answered a byte.
    virtual int take() = 0;
};

// Applies `format` to `source` with the C rules for the directives %d, %ld, %f, %lf, %Lf (and
// %e, %g, %a alike), %c, %s, %%, assignment suppression (*), field widths, white space and
// ordinary characters. Returns the number of values stored, or EOF when the input ran out
// before the first conversion. An unknown conversion ends the read there.
int scan_format(ScanSource& source, const char* format, std::va_list arguments);
int scan(ScanSource& source, const char* format, ...);

// The standard input of the machine: completed lines of the console's line discipline, typed
// key by key through `read_key` when none is pending. A negative key means no key can come.
class ConsoleSource final : public ScanSource {
public:
    ConsoleSource(Console& console, std::function<int()> read_key)
        : console_(console), read_key_(std::move(read_key)) {}

    bool fill() override;
    int peek() override { return console_.has_input() ? console_.peek_input() : EOF; }
    int take() override { return console_.take_input(); }

private:
    Console& console_;
    std::function<int()> read_key_;
};

}  // namespace pc98
