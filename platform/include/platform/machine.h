// One emulated machine: graphics device, text plane console, keyboard, mouse service, port bus
// and the C-library state the program relies on. The free functions the program calls (bgi.h,
// libc.h, dos.h) act on the current machine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/console.h"
#include "platform/generator.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_service.h"
#include "platform/ports.h"

namespace pc98 {

// Thrown by exit() and by a host that ends the program; the runner catches it.
struct ProgramExit {
    int status;
};

enum class MouseDriver { Installed, Missing };

struct MachineOptions {
    MouseDriver mouse = MouseDriver::Installed;
    std::optional<std::uint16_t> clock_seconds;  // what time() reads; the real clock when empty
    std::FILE* trace = nullptr;                  // every byte written to the text plane, raw
    bool fail_allocations = false;               // malloc answers null (for tests of that path)
    bool graphics_fail = false;                  // the graphics device does not open (likewise)
};

class Machine {
public:
    explicit Machine(Host& host, MachineOptions options = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The machine the free functions act on. Exactly one is current at a time.
    static Machine& current();
    void make_current();

    GraphicsDevice& graphics() { return graphics_; }
    const GraphicsDevice& graphics() const { return graphics_; }
    Console& console() { return console_; }
    const Console& console() const { return console_; }
    Keyboard& keyboard() { return keyboard_; }
    MouseService& mouse() { return mouse_; }
    const MouseService& mouse() const { return mouse_; }
    PortBus& ports() { return ports_; }
    Host& host() { return host_; }
    const MachineOptions& options() const { return options_; }

    // Counts every drawing call and every byte written to the text plane.
    std::uint64_t revision() const {
        return graphics_.revision() + console_.revision() + mouse_.revision();
    }

    // Tells the host about a poll of the given kind, with idleness worked out from revision().
    void poll(WaitKind kind);

    // Blocks (through the host) until a key is in the keyboard buffer, then takes it.
    int read_key();

    // The C library's generator (rand/srand), and the seed srand last took.
    Generator& generator() { return generator_; }
    void note_seed(unsigned seed) { seed_ = seed; }
    std::optional<unsigned> seed() const { return seed_; }

    // What graphresult reports next (0, grOk, on a new machine).
    int& graph_result() { return graph_result_; }

    // Allocation for the program, released with the machine if the program does not.
    void* allocate(std::size_t bytes);
    void release(void* block);

private:
    Host& host_;
    MachineOptions options_;
    GraphicsDevice graphics_;
    Console console_;
    Keyboard keyboard_;
    MouseService mouse_;
    PortBus ports_;
    Generator generator_;
    std::optional<unsigned> seed_;
    int graph_result_ = 0;
    std::uint64_t last_seen_[3] = {~0ull, ~0ull, ~0ull};
    struct Block;
    Block* blocks_ = nullptr;
    Machine* previous_ = nullptr;
};

}  // namespace pc98
