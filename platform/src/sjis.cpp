// Shift-JIS to JIS X 0208 row and cell, by the encoding's arithmetic.
#include "platform/sjis.h"

namespace pc98 {

std::optional<JisCode> sjis_to_jis(std::uint8_t lead, std::uint8_t trail) {
    if (!is_sjis_lead(lead) || !is_sjis_trail(trail)) {
        return std::nullopt;
    }
    // Each lead byte covers two rows: trails 40h-9Eh (7Fh skipped) give the odd row,
    // 9Fh-FCh the even one.
    int pair = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
    int row = pair * 2 + 1;
    int cell;
    if (trail >= 0x9F) {
        row += 1;
        cell = trail - 0x9F + 1;
    } else {
        cell = trail - 0x40 + 1 - (trail >= 0x80 ? 1 : 0);
    }
    if (row > 94) {
        return std::nullopt;
    }
    return JisCode{row, cell};
}

}  // namespace pc98
