// zepha_font_subset FONT OUTPUT: writes to OUTPUT the font image FONT with every single-byte
// glyph and only the double-byte glyphs of the characters the program can show. The web build
// embeds it instead of the whole font, which would be most of the page's first download.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/font_image.h"
#include "shown_characters.h"

namespace {

// Far above the largest image of the format (every cell of 94 x 94 present, about 288 KB).
constexpr long kLargestFont = 1L << 20;

std::string reason() {
    return std::strerror(errno);
}

// The whole file, or an empty vector and `error` saying why.
std::vector<std::uint8_t> read_font(const char* path, std::string& error) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = reason();
        return {};
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        bytes.insert(bytes.end(), block, block + got);
        if (bytes.size() > static_cast<std::size_t>(kLargestFont)) {
            std::fclose(file);
            error = "larger than any font image";
            return {};
        }
    }
    if (std::ferror(file) != 0) {
        error = reason();
        std::fclose(file);
        return {};
    }
    std::fclose(file);
    return bytes;
}

// Written beside the output and renamed over it, so that a failed run never leaves a partial
// image for the next build to embed.
bool write_font(const char* path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    const std::string partial = std::string(path) + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) {
        error = reason();
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(partial.c_str(), path) != 0) {
        error = reason();
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zepha_font_subset FONT OUTPUT\n", stderr);
        return 2;
    }
    std::string error;
    const std::vector<std::uint8_t> bytes = read_font(argv[1], error);
    if (!error.empty()) {
        std::fprintf(stderr, "zepha_font_subset: cannot read %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const pc98::FontImage font(bytes);
    if (!font.valid()) {
        std::fprintf(stderr, "zepha_font_subset: %s is not a font image (assets/font/README.md)\n",
                     argv[1]);
        return 1;
    }
    const std::vector<pc98::JisCode> shown = zepha::font_subset::shown_characters();
    const std::vector<std::uint8_t> subset = pc98::subset_font_image(font, shown);
    if (!write_font(argv[2], subset, error)) {
        std::fprintf(stderr, "zepha_font_subset: cannot write %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return 0;
}
