// The one reading of whole numbers for both command lines and the script: decimal digits only
// (no sign, no blank, no leading '+'), or where asked also 0x and hexadecimal digits, and within
// the caller's bounds. Anything else is no number at all, never a number read in part.
#pragma once

#include <optional>
#include <string_view>

namespace zepha::hosts {

enum class NumberBase { Decimal, DecimalOrHex };

std::optional<long long> parse_whole_number(std::string_view text, long long minimum,
                                            long long maximum,
                                            NumberBase base = NumberBase::Decimal);

}  // namespace zepha::hosts
