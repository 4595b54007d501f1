// Screenshots compared as pictures: the cells of the text plane (8 x 16 pixels) in which two of
// them differ. The text cursor blinks in its cell, so two screenshots of one unchanged picture
// may differ in that cell alone, by when each was taken.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "native/png_writer.h"

namespace test_support {

// The (column, row) of every cell in which the screenshots `a` and `b` differ; nothing when
// either cannot be read or they differ in size.
inline std::optional<std::set<std::pair<int, int>>> differing_cells(const std::filesystem::path& a,
                                                                    const std::filesystem::path& b,
                                                                    std::string& error) {
    zepha::hosts::RgbImage first;
    zepha::hosts::RgbImage second;
    error = zepha::hosts::read_rgb_png(a.string(), first);
    if (error.empty()) {
        error = zepha::hosts::read_rgb_png(b.string(), second);
    }
    if (error.empty() && (first.width != second.width || first.height != second.height)) {
        error = "the screenshots differ in size";
    }
    if (!error.empty()) {
        return std::nullopt;
    }
    std::set<std::pair<int, int>> cells;
    for (int y = 0; y < first.height; ++y) {
        for (int x = 0; x < first.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * first.width + x;
            if (first.pixels[at] != second.pixels[at]) {
                cells.insert({x / 8, y / 16});
            }
        }
    }
    return cells;
}

}  // namespace test_support
