// Console control: each operation writes its escape sequence (or control byte) to the
// standard output stream, which the console interprets.
#pragma once

#include <cstddef>

namespace zepha {

void charmode(int x);
void widthl(int x);
void consolefl(int x);
void cls1();
void cursorsw(int x);
void color(int x);
void locate(int x, int y);
// The bytes locate(x, y) writes, formatted as snprintf does: their length, or -1.
int locate_text(char* out, std::size_t capacity, int x, int y);
void beep();

}  // namespace zepha
