// The PNG readers the tests compare screens with (hosts/native/png_writer.h): any file is either
// refused in one line, "PATH: reason", with nothing read, or read into an image of its stated
// size within the reader's limits: as a page, one palette index a pixel and at most 256
// colours; as a frame, one pixel of 24 bits each.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "native/png_writer.h"

namespace {

using zepha::hosts::IndexedImage;
using zepha::hosts::read_indexed_png;
using zepha::hosts::read_rgb_png;
using zepha::hosts::RgbImage;

// The input as a file of its own, in memory.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size)
        : descriptor_(::memfd_create("png", MFD_CLOEXEC)) {
        ZEPHA_FUZZ_CHECK(descriptor_ >= 0, "no memory file");
        std::size_t written = 0;
        while (written < size) {
            const ssize_t count = ::write(descriptor_, data + written, size - written);
            ZEPHA_FUZZ_CHECK(count > 0, "the memory file took %zu of %zu bytes", written, size);
            written += static_cast<std::size_t>(count);
        }
        path_ = "/proc/self/fd/" + std::to_string(descriptor_);
    }
    ~MemoryFile() { ::close(descriptor_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    const std::string& path() const { return path_; }

private:
    int descriptor_;
    std::string path_;
};

void check_refusal(const std::string& error, const std::string& path) {
    ZEPHA_FUZZ_CHECK(error.starts_with(path + ": ") && error.size() > path.size() + 2,
                     "refusal '%s' names no file and reason", error.c_str());
    ZEPHA_FUZZ_CHECK(error.find('\n') == std::string::npos, "refusal '%s' is not one line",
                     error.c_str());
}

void check_size(int width, int height, std::size_t pixels) {
    ZEPHA_FUZZ_CHECK(width > 0 && height > 0 && width <= 16384 && height <= 16384,
                     "an image of %d x %d", width, height);
    ZEPHA_FUZZ_CHECK(pixels == static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                     "%zu pixels for %d x %d", pixels, width, height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    IndexedImage image;
    image.width = 7;  // whatever it held before is not what it holds after
    const std::string error = read_indexed_png(file.path(), image);
    if (!error.empty()) {
        check_refusal(error, file.path());
        ZEPHA_FUZZ_CHECK(
            image.width == 0 && image.height == 0 && image.pixels.empty() && image.palette.empty(),
            "a refused file left an image of %d x %d", image.width, image.height);
    } else {
        check_size(image.width, image.height, image.pixels.size());
        ZEPHA_FUZZ_CHECK(image.palette.size() <= 256, "%zu colours", image.palette.size());
    }

    RgbImage frame;
    frame.width = 7;
    const std::string frame_error = read_rgb_png(file.path(), frame);
    if (!frame_error.empty()) {
        check_refusal(frame_error, file.path());
        ZEPHA_FUZZ_CHECK(frame.width == 0 && frame.height == 0 && frame.pixels.empty(),
                         "a refused file left a frame of %d x %d", frame.width, frame.height);
    } else {
        check_size(frame.width, frame.height, frame.pixels.size());
        for (const std::uint32_t pixel : frame.pixels) {
            ZEPHA_FUZZ_CHECK(pixel <= 0xFFFFFF, "pixel 0x%x has more than 24 bits", pixel);
        }
    }
    return 0;
}
