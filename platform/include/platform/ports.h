// The I/O port bus: records what the program writes to ports, in order.
#pragma once

#include <cstdint>
#include <vector>

namespace pc98 {

struct PortWrite {
    std::uint16_t port;
    std::uint8_t value;
    bool operator==(const PortWrite&) const = default;
};

class PortBus {
public:
    void write(std::uint16_t port, std::uint8_t value) { writes_.push_back({port, value}); }
    const std::vector<PortWrite>& writes() const { return writes_; }

private:
    std::vector<PortWrite> writes_;
};

}  // namespace pc98
