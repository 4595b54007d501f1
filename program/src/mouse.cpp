// Requests to the mouse driver. Each operation sets only the request fields it needs; the
// others keep what the previous operation left, as the blocks are shared.
#include "mouse.h"

#include <cstdint>

#include "runtime.h"

namespace zepha {

REGS inregs;
REGS outregs;
SREGS segregs;

namespace {
constexpr int kMouse = 0x33;

// Conversion wraps modulo 65536, so -1 travels as 0xFFFF and signed_word turns it back into -1.
std::uint16_t word(int value) {
    return static_cast<std::uint16_t>(value);
}
int signed_word(std::uint16_t value) {
    return static_cast<std::int16_t>(value);
}

// The interrupt is issued at once, so callers must fill cx, dx or bx first. Replies land in
// outregs, which leaves the arguments in inregs as they were.
void request(int function) {
    inregs.x.ax = word(function);
    int86(kMouse, &inregs, &outregs);
}

int button_query(int function, int* n, int* x, int* y) {
    request(function);
    *n = signed_word(outregs.x.bx);
    *x = signed_word(outregs.x.cx);
    *y = signed_word(outregs.x.dx);
    return signed_word(outregs.x.ax);
}
}  // namespace

void ms_reset_registers() {
    inregs = {};
    outregs = {};
    segregs = {};
}

// Zero makes ms_point_init print the missing-mouse text and exit.
int ms_check() {
    request(0);
    return signed_word(outregs.x.ax);
}

void ms_csr_on() {
    request(1);
}

void ms_csr_off() {
    request(2);
}

// Packs both button replies into one word: a nonzero ax becomes 0x100 and a nonzero bx adds 1, so
// the result is 0, 1, 0x100 or 0x101. left_button in flow.cpp shifts it right by 8 and compares
// with 1, which holds for 0x100 and 0x101 alike.
int ms_get_cpos(int* x, int* y) {
    request(3);
    *x = signed_word(outregs.x.cx);
    *y = signed_word(outregs.x.dx);
    // Must precede the bx test, since the addition needs ax to be exactly 0 or 0x100.
    if (outregs.x.ax != 0) {
        outregs.x.ax = 0x100;
    }
    if (outregs.x.bx != 0) {
        outregs.x.ax = word(outregs.x.ax + 1);
    }
    return outregs.x.ax;
}

void ms_set_cpos(int x, int y) {
    inregs.x.cx = word(x);
    inregs.x.dx = word(y);
    request(4);
}

int ms_get_lbton(int* n, int* x, int* y) {
    return button_query(5, n, x, y);
}
int ms_get_lbtoff(int* n, int* x, int* y) {
    return button_query(6, n, x, y);
}
int ms_get_rbton(int* n, int* x, int* y) {
    return button_query(7, n, x, y);
}
int ms_get_rbtoff(int* n, int* x, int* y) {
    return button_query(8, n, x, y);
}

// Bypasses request because the pattern's segment has to travel in es, which only int86x passes.
void ms_set_csrpt(int x, int y, const unsigned char* ptn) {
    inregs.x.ax = 9;
    inregs.x.bx = word(x);
    inregs.x.cx = word(y);
    inregs.x.dx = FP_OFF(ptn);
    segregs.es = FP_SEG(ptn);
    int86x(kMouse, &inregs, &outregs, &segregs);
}

void ms_get_len(int* x, int* y) {
    request(0x0B);
    *x = signed_word(outregs.x.cx);
    *y = signed_word(outregs.x.dx);
}

void ms_set_sub(int con, void (*func)()) {
    // The address goes out in halves: 0x12345678 gives dx 0x5678 and es 0x1234.
    auto address = reinterpret_cast<std::uintptr_t>(func);
    inregs.x.ax = 0x0C;
    inregs.x.cx = word(con);
    inregs.x.dx = static_cast<std::uint16_t>(address);
    segregs.es = static_cast<std::uint16_t>(address >> 16);
    int86x(kMouse, &inregs, &outregs, &segregs);
}

void ms_set_mpd(int x_mpd, int y_mpd) {
    inregs.x.cx = word(x_mpd);
    inregs.x.dx = word(y_mpd);
    request(0x0F);
}

void ms_set_mcx(int x_min, int x_max) {
    inregs.x.cx = word(x_min);
    inregs.x.dx = word(x_max);
    request(0x10);
}

void ms_set_mcy(int y_min, int y_max) {
    inregs.x.cx = word(y_min);
    inregs.x.dx = word(y_max);
    request(0x11);
}

void ms_set_cds(int cds) {
    inregs.x.bx = word(cds);
    request(0x12);
}

int ms_set_vram(int v4_sw) {
    inregs.x.bx = word(v4_sw);
    request(0x13);
    // The reply is read from bx, not from ax as in ms_check.
    return signed_word(outregs.x.bx);
}

void ms_set_tm(int time) {
    outportb(0xBFDB, static_cast<unsigned char>(time & 0xFF));
}

void ms_set_int(int int_f) {
    // Only bit 0 of int_f counts: 0 writes 0x0E, 1 writes 0x0F and 2 writes 0x0E again.
    outportb(0x7FDF, static_cast<unsigned char>(0x0E | (int_f & 1)));
}

}  // namespace zepha
