// The C-library pieces the program uses, acting on the current machine: standard output goes
// to the text plane, standard input comes from the keyboard through the console's line
// discipline, exit ends the program by throwing ProgramExit.
#pragma once

#include <cstddef>

namespace pc98 {

int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int puts(const char* text);
int putchar(int byte);
// fwrite(bytes, 1, count, stdout): the bytes to standard output as they are; returns count.
std::size_t write_stdout(const char* bytes, std::size_t count);
int scanf(const char* format, ...);

int kbhit();
int getch();
void clrscr();

// The machine's generator (platform/generator.h), one per machine.
int rand();
void srand(unsigned seed);
long time(long* out);

void* malloc(std::size_t bytes);
void free(void* block);
[[noreturn]] void exit(int status);

// What scanf does with text that does not convert, and where it reads: exposed for the form.
// Drops what is left of the current input line, its line end included.
void discard_input_line();

}  // namespace pc98
