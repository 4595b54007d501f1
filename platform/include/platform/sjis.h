// Shift-JIS: lead and trail byte ranges and the mapping of a double-byte pair to JIS X 0208.
#pragma once

#include <cstdint>
#include <optional>

namespace pc98 {

struct JisCode {
    int row;   // ku, 1-94
    int cell;  // ten, 1-94
    bool operator==(const JisCode&) const = default;
};

constexpr bool is_sjis_lead(std::uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
constexpr bool is_sjis_trail(std::uint8_t byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The JIS X 0208 row and cell of a lead/trail pair, or nothing when the pair is not valid.
std::optional<JisCode> sjis_to_jis(std::uint8_t lead, std::uint8_t trail);

}  // namespace pc98
