// Software interrupts with register blocks, and port output, as the program calls them.
#pragma once

#include <cstdint>

namespace pc98 {

struct WORDREGS {
    std::uint16_t ax, bx, cx, dx, si, di, cflag, flags;
};

union REGS {
    WORDREGS x;
};

struct SREGS {
    std::uint16_t es, cs, ss, ds;
};

// Interrupt 33h reaches the mouse service; other numbers answer nothing and change nothing.
int int86(int number, REGS* in, REGS* out);
int int86x(int number, REGS* in, REGS* out, SREGS* segments);
void outportb(unsigned port, unsigned char value);

// Segment and offset halves of a far address, as the program passes them to the driver.
std::uint16_t FP_SEG(const void* address);
std::uint16_t FP_OFF(const void* address);

}  // namespace pc98
