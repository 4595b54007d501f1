// Software interrupts: 33h goes to the machine's mouse service; any other number has no
// handler and hands the registers back unchanged.
#include "platform/dos.h"

#include <cstdint>

#include "platform/machine.h"

namespace pc98 {

namespace {
constexpr int kMouseInterrupt = 0x33;
constexpr std::uint16_t kPositionQuery = 3;

int interrupt(int number, REGS* in, REGS* out, SREGS* segments) {
    if (in == nullptr || out == nullptr) {
        return 0;
    }
    if (number != kMouseInterrupt) {
        *out = *in;
        return out->x.ax;
    }
    Machine& machine = Machine::current();
    if (in->x.ax == kPositionQuery) {
        // The host sees every poll before it is answered, so input it delivers now counts.
        machine.poll(WaitKind::MousePoll);
    }
    REGS request = *in;
    machine.mouse().handle(request, *out, segments);
    return out->x.ax;
}
}  // namespace

int int86(int number, REGS* in, REGS* out) {
    return interrupt(number, in, out, nullptr);
}

int int86x(int number, REGS* in, REGS* out, SREGS* segments) {
    return interrupt(number, in, out, segments);
}

void outportb(unsigned port, unsigned char value) {
    Machine::current().ports().write(static_cast<std::uint16_t>(port), value);
}

std::uint16_t FP_SEG(const void* address) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(address) >> 16);
}

std::uint16_t FP_OFF(const void* address) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(address));
}

}  // namespace pc98
