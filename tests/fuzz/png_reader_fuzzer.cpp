// The PNG reader the tests compare screens with (hosts/native/png_writer.h): any file is either
// refused in one line, "PATH: reason", with nothing read, or read into an image of its stated
// size within the reader's limits, one palette index a pixel and at most 256 colours. A page
// written by the writer reads back as written.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    IndexedImage image;
    image.width = 7;  // whatever it held before is not what it holds after
    const std::string error = read_indexed_png(file.path(), image);
    if (!error.empty()) {
        ZEPHA_FUZZ_CHECK(
            error.starts_with(file.path() + ": ") && error.size() > file.path().size() + 2,
            "refusal '%s' names no file and reason", error.c_str());
        ZEPHA_FUZZ_CHECK(error.find('\n') == std::string::npos, "refusal '%s' is not one line",
                         error.c_str());
        ZEPHA_FUZZ_CHECK(
            image.width == 0 && image.height == 0 && image.pixels.empty() && image.palette.empty(),
            "a refused file left an image of %d x %d", image.width, image.height);
        return 0;
    }
    ZEPHA_FUZZ_CHECK(
        image.width > 0 && image.height > 0 && image.width <= 16384 && image.height <= 16384,
        "an image of %d x %d", image.width, image.height);
    ZEPHA_FUZZ_CHECK(image.pixels.size() == static_cast<std::size_t>(image.width) *
                                                static_cast<std::size_t>(image.height),
                     "%zu pixels for %d x %d", image.pixels.size(), image.width, image.height);
    ZEPHA_FUZZ_CHECK(image.palette.size() <= 256, "%zu colours", image.palette.size());
    return 0;
}
