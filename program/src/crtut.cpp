// Console control: each operation sends its sequence to the standard output stream, byte for
// byte, and keeps no state of its own; the console remembers what was set.
#include "crtut.h"

#include "platform/text_format.h"
#include "runtime.h"

namespace zepha {

namespace {

// The text that follows ESC for each colour code; codes 0-6 follow the machine's colour order
// (black, blue, red, magenta, green, cyan, yellow), 7 is the default rendition, and 8-15 are
// the same order in the reversed series.
constexpr const char* kColourText[16] = {
    "[30m", "[34m", "[31m", "[35m", "[32m", "[36m", "[33m", "[m",
    "[40m", "[44m", "[41m", "[45m", "[42m", "[46m", "[43m", "[47m",
};

// Widened so that no position, however far off the plane, overflows on the way.
const pc98::TextFormat kLocate("\x1b[%lld;%lldH");

}  // namespace

void charmode(int x) {
    if (x == 1) {
        printf("\x1b)0");
    } else {
        printf("\x1b)3");
    }
}

void widthl(int x) {
    if (x == 20) {
        printf("\x1b[>3h");
    } else {
        printf("\x1b[>2l");
    }
}

void consolefl(int x) {
    if (x == 0) {
        printf("\x1b[>1h");
    } else {
        printf("\x1b[>1l");
    }
}

void cls1() {
    printf("\x1b[2j");
}

void cursorsw(int x) {
    if (x == 0) {
        printf("\x1b[>5h");
    } else {
        printf("\x1b[>5l");
    }
}

void color(int x) {
    if (x < 0 || x > 15) {
        return;
    }
    putchar(0x1B);
    printf("%s", kColourText[x]);
}

void locate(int x, int y) {
    kLocate.print(static_cast<long long>(y) + 1, static_cast<long long>(x) + 1);
}

int locate_text(char* out, std::size_t capacity, int x, int y) {
    return kLocate.format(out, capacity, static_cast<long long>(y) + 1,
                          static_cast<long long>(x) + 1);
}

void beep() {
    putchar(0x07);
}

}  // namespace zepha
