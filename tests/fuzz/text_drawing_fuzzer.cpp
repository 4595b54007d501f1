// Shift-JIS text through outtextxy at any position, with any justification: only glyph pixels of
// the text's own cells change, in the current colour; a cell that is not wholly on the 640 x 400
// screen draws nothing, nor does a string whose left edge is left of x = 0; the other page and
// the palette never change.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "graphics_support.h"
#include "platform/sjis.h"

namespace {

struct CellBox {
    long long left;
    long long width;
};

// The cells of the text: a lead byte with a trail after it is one 16-wide character, every
// other byte one 8-wide character.
std::vector<CellBox> cells_of(const std::string& text, long long left) {
    std::vector<CellBox> cells;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        const bool pair = pc98::is_sjis_lead(byte) && i + 1 < text.size() &&
                          pc98::is_sjis_trail(static_cast<std::uint8_t>(text[i + 1]));
        const long long width = pair ? 16 : 8;
        cells.push_back({left, width});
        left += width;
        i += pair ? 2 : 1;
    }
    return cells;
}

}  // namespace

// Input: x and y (int32 each), horizontal and vertical justification, colour, page, then the
// text (up to its first NUL).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zepha::fuzz::Reader reader(data, size);
    const int x = reader.int32();
    const int y = reader.int32();
    const auto horizontal = static_cast<std::int8_t>(reader.byte());
    const auto vertical = static_cast<std::int8_t>(reader.byte());
    const int colour = reader.byte();
    const int page = reader.byte() & 1;
    const std::string_view rest = reader.rest();
    const std::string text(rest.substr(0, rest.find('\0')));

    pc98::GraphicsDevice& device = zepha::fuzz::patterned_device();
    device.set_active_page(page);
    device.set_colour(colour);
    device.set_text_justify(horizontal, vertical);
    const int drawn_colour = device.colour();
    const int h = device.text_horizontal();
    const int v = device.text_vertical();
    auto before = std::make_unique<zepha::fuzz::Snapshot>();
    before->take(device);

    device.out_text(x, y, text.c_str());

    const long long n = static_cast<long long>(text.size());
    // With (0, 2) the text's top left is (x, y), with (1, 1) its left edge is x - 4n + 1 and its
    // top y - 8. Other justifications are the device's own: the text then lies somewhere with
    // its left edge in [x - 8n + 1, x] and its top in [y - 15, y].
    const bool exact = (h == 0 && v == 2) || (h == 1 && v == 1);
    const long long left = h == 1 ? x - 4 * n + 1 : x;
    const long long top = v == 1 ? static_cast<long long>(y) - 8 : y;
    const std::vector<CellBox> cells = cells_of(text, left);

    zepha::fuzz::check_changes(device, *before, "outtextxy", [&](int px, int py, int value) {
        if (value != drawn_colour) {
            return false;
        }
        if (!exact) {
            return px >= x - 8 * n + 1 && px < static_cast<long long>(x) + 8 * n &&
                   py >= static_cast<long long>(y) - 15 && py < static_cast<long long>(y) + 16;
        }
        if (left < 0 || top < 0 || top + 16 > pc98::kScreenHeight || py < top || py >= top + 16) {
            return false;
        }
        for (const CellBox& cell : cells) {
            if (px >= cell.left && px < cell.left + cell.width) {
                return cell.left + cell.width <= pc98::kScreenWidth;
            }
        }
        return false;
    });
    return 0;
}
