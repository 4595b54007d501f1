// PNG output and indexed input through libpng. libpng reports failure by a long jump; the
// functions that can be jumped out of hold only plain data, so the jump skips no destructor,
// and everything they change lives outside their own frame.
#include "native/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/frame.h"

namespace zepha::hosts {

namespace {

// The side limit holds for reading and for write_rgb_png, the pixel limit for reading alone. 16384
// x 4096 is exactly 67108864 pixels and passes; 16384 x 16384 keeps to the side limit but has four
// times too many.
constexpr int kMaxSide = 16384;
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

// A plain array rather than a string, so that a long jump may pass over code using it. It sits in
// the job, outside the frame that is jumped out of, and so can still be read afterwards.
struct ErrorSink {
    char message[200] = "unknown error";
};

// Copies the text, since libpng's message may live in a frame the jump abandons. Anything beyond
// 199 characters is cut, and the result is always terminated.
void set_message(ErrorSink& sink, const char* message) {
    std::snprintf(sink.message, sizeof sink.message, "%s", message);
}

// libpng requires that an error handler not return. The message is stored first, then the jump
// lands in the setjmp branch of run_write or run_read, whichever made `png`.
void on_png_error(png_structp png, png_const_charp message) {
    set_message(*static_cast<ErrorSink*>(png_get_error_ptr(png)), message);
    png_longjmp(png, 1);
}

// Warnings (an unknown chunk, a questionable value) never make a file unusable here.
void on_png_warning(png_structp, png_const_charp) {}

std::string failure(const std::string& path, const char* reason) {
    return path + ": " + reason;
}

// Borrows everything it points to: the file, the palette, the row pointers and the pixels behind
// them must stay valid until run_write returns. `palette` is null for an RGB image.
struct WriteJob {
    std::FILE* file;
    int width;
    int height;
    int colour_type;
    const png_color* palette;
    int palette_size;
    png_bytep* rows;
    ErrorSink sink;
};

// Encodes one image into the open file. On false the reason is in job.sink; either way the libpng
// structures are freed here, while closing the file is left to write_png.
bool run_write(WriteJob& job) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &job.sink, on_png_error, on_png_warning);
    if (png == nullptr) {
        set_message(job.sink, "cannot start the PNG encoder");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        set_message(job.sink, "cannot start the PNG encoder");
        return false;
    }
    // Returns 0 now, and a nonzero value when on_png_error jumps back. It must be set before the
    // calls below, which report failure only that way. `png` and `info` are not changed between
    // here and a jump, so their values still hold for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, job.file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(job.width),
                 static_cast<png_uint_32>(job.height), 8, job.colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Has to be set before png_write_info, which writes the chunks that precede the pixels, the
    // palette among them.
    if (job.palette != nullptr) {
        png_set_PLTE(png, info, job.palette, job.palette_size);
    }
    png_write_info(png, info);
    png_write_image(png, job.rows);
    // Writes the closing IEND chunk; the null says there is no further metadata to put after the
    // pixels.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Writes `pixels` as rows of one byte per pixel (palette) or three (RGB).
std::string write_png(const std::string& path, std::vector<std::uint8_t>& pixels, int width,
                      int height, int colour_type, const png_color* palette, int palette_size) {
    // The rows are packed without padding: a width of 5 gives 15 bytes for RGB and 5 for a palette
    // image.
    const std::size_t row_bytes =
        static_cast<std::size_t>(width) * (colour_type == PNG_COLOR_TYPE_RGB ? 3 : 1);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Points into `pixels`, which must therefore not be resized until run_write is done.
        rows[static_cast<std::size_t>(y)] = pixels.data() + static_cast<std::size_t>(y) * row_bytes;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return failure(path, std::strerror(errno));
    }
    WriteJob job{file, width, height, colour_type, palette, palette_size, rows.data(), {}};
    bool written = run_write(job);
    // The last buffered bytes may fail to reach the disk only at the close. The encoder's own
    // message is kept when it had failed first.
    if (std::fclose(file) != 0 && written) {
        written = false;
        set_message(job.sink, std::strerror(errno));
    }
    if (!written) {
        return failure(path, job.sink.message);
    }
    return {};
}

// What a read asks for: a palette image's indices and colours, or an 8-bit RGB image's bytes.
// The vectors belong to the caller, so that a long jump out of run_read leaves nothing behind.
struct ReadJob {
    std::FILE* file;
    int colour_type;  // PNG_COLOR_TYPE_PALETTE or PNG_COLOR_TYPE_RGB
    int width;
    int height;
    std::vector<std::uint8_t>* bytes;  // rows top to bottom: an index or three bytes a pixel
    std::vector<std::uint32_t>* palette;
    std::vector<png_bytep>* rows;
    ErrorSink sink;
};

// Decodes into the caller's vectors. A failure may come after some of them are filled, so their
// contents count only when this returns true.
bool run_read(ReadJob& job) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &job.sink, on_png_error, on_png_warning);
    if (png == nullptr) {
        set_message(job.sink, "cannot start the PNG decoder");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        set_message(job.sink, "cannot start the PNG decoder");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, job.file);
    // read_png has already consumed the 8 signature bytes; without this libpng would look for them
    // at the current position and reject the file.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    const bool indexed = job.colour_type == PNG_COLOR_TYPE_PALETTE;
    // Raised through png_error so that the checks here take the same way out as libpng's own
    // failures: message stored, jump, structures freed.
    if (png_get_color_type(png, info) != job.colour_type) {
        png_error(png, indexed ? "not an indexed (palette) image" : "not an RGB image");
    }
    // Only RGB needs this check, as it may come with 16 bits a channel. Palette indices have at
    // most 8, and narrower ones are widened below.
    if (!indexed && png_get_bit_depth(png, info) != 8) {
        png_error(png, "not 8 bits a channel");
    }
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Checked before any pixel memory is reserved, since the sizes come from the file. The product
    // is taken in 64 bits, so it cannot wrap.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        static_cast<long long>(width) * height > kMaxPixels) {
        png_error(png, "image too large");
    }
    // Gives each 1, 2 or 4-bit index a byte of its own with its value unchanged: a row of 10
    // four-bit pixels grows from 5 bytes to 10.
    if (png_get_bit_depth(png, info) < 8) {
        png_set_packing(png);
    }
    // Lets png_read_image make all the passes of an interlaced file. The pass count it returns is
    // needed only by code that reads row by row.
    png_set_interlace_handling(png);
    // Applies the transformations asked for above; only after it does png_get_rowbytes tell the
    // size of the rows as delivered.
    png_read_update_info(png, info);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * (indexed ? 1 : 3);
    // The row pointers are spaced by this size, so a longer row from libpng would run into the
    // next one and, at the last, past the end of the buffer.
    if (png_get_rowbytes(png, info) != row_bytes) {
        png_error(png, "unexpected row layout");
    }
    job.width = static_cast<int>(width);
    job.height = static_cast<int>(height);
    // Sized in full before the row pointers are taken, because a later reallocation would leave
    // them dangling.
    job.bytes->assign(row_bytes * height, 0);
    job.rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        (*job.rows)[y] = job.bytes->data() + static_cast<std::size_t>(y) * row_bytes;
    }
    png_read_image(png, job.rows->data());
    // Reads on to the end of the PNG, so a file cut off after its pixels fails as well.
    png_read_end(png, nullptr);
    png_colorp colours = nullptr;
    int count = 0;
    // The entries belong to `info`, so they are copied before it is destroyed. There are as many
    // as the file gives, which may be fewer than 256.
    if (indexed && png_get_PLTE(png, info, &colours, &count) != 0) {
        for (int i = 0; i < count; ++i) {
            job.palette->push_back(
                pc98::frame_pixel({colours[i].red, colours[i].green, colours[i].blue}));
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Opens `path` and reads it as `job` asks; the empty string on success.
std::string read_png(const std::string& path, ReadJob& job) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return failure(path, std::strerror(errno));
    }
    png_byte signature[8] = {};
    // A file shorter than 8 bytes is turned away here too, before libpng is started.
    if (std::fread(signature, 1, sizeof signature, file) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        std::fclose(file);
        return failure(path, "not a PNG file");
    }
    job.file = file;
    // The file is closed whatever the outcome, because run_read comes back here by a plain return
    // even after a jump.
    const bool read = run_read(job);
    std::fclose(file);
    return read ? std::string() : failure(path, job.sink.message);
}

}  // namespace

std::string write_page_png(const std::string& path, const pc98::Page& page,
                           const pc98::Palette& palette) {
    std::vector<std::uint8_t> pixels(page.size());
    for (std::size_t i = 0; i < page.size(); ++i) {
        pixels[i] = page[i] & 0x0F;  // a page only ever holds colour numbers
    }
    png_color colours[pc98::kColourCount];
    for (int i = 0; i < pc98::kColourCount; ++i) {
        colours[i] =
            png_color{pc98::level_to_byte(palette[i].red), pc98::level_to_byte(palette[i].green),
                      pc98::level_to_byte(palette[i].blue)};
    }
    return write_png(path, pixels, pc98::kScreenWidth, pc98::kScreenHeight, PNG_COLOR_TYPE_PALETTE,
                     colours, pc98::kColourCount);
}

std::string write_page_png(const std::string& path, const pc98::GraphicsDevice& device, int page) {
    // Tested before the device is asked for the page, so a number out of range becomes an error
    // text in the usual "PATH: reason" form.
    if (page < 0 || page >= pc98::kPageCount) {
        return failure(path, "no such graphics page");
    }
    return write_page_png(path, device.page(page), device.palette());
}

std::string write_rgb_png(const std::string& path, std::span<const std::uint32_t> rgb, int width,
                          int height) {
    // The signs are checked first, so the casts to an unsigned type cannot turn a negative size
    // into a huge one. A buffer with more pixels than needed is accepted and the surplus ignored.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        rgb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return failure(path, "frame size does not match its pixels");
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> pixels(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        // Unpacks each pixel into the red, green, blue order PNG stores: pixel 2 fills bytes 6, 7
        // and 8.
        const pc98::PixelBytes bytes = pc98::pixel_bytes(rgb[i]);
        pixels[3 * i] = bytes.red;
        pixels[3 * i + 1] = bytes.green;
        pixels[3 * i + 2] = bytes.blue;
    }
    return write_png(path, pixels, width, height, PNG_COLOR_TYPE_RGB, nullptr, 0);
}

std::string read_indexed_png(const std::string& path, IndexedImage& image) {
    image = IndexedImage{};
    std::vector<png_bytep> rows;
    // The indices and colours go straight into `image` with no copy between; `rows` only serves
    // the decoding.
    ReadJob job{nullptr, PNG_COLOR_TYPE_PALETTE, 0, 0, &image.pixels, &image.palette, &rows, {}};
    std::string error = read_png(path, job);
    if (!error.empty()) {
        // Emptied again, since a failure late in the file can leave pixels already filled in.
        image = IndexedImage{};
        return error;
    }
    image.width = job.width;
    image.height = job.height;
    return {};
}

std::string read_rgb_png(const std::string& path, RgbImage& image) {
    image = RgbImage{};
    // Decoded into a local buffer, so on failure `image` is still empty from the reset above and
    // needs no second one.
    std::vector<std::uint8_t> bytes;
    std::vector<png_bytep> rows;
    ReadJob job{nullptr, PNG_COLOR_TYPE_RGB, 0, 0, &bytes, nullptr, &rows, {}};
    std::string error = read_png(path, job);
    if (!error.empty()) {
        return error;
    }
    image.width = job.width;
    image.height = job.height;
    // Divides without remainder, as run_read sized the buffer to width x height x 3: a 4 x 2 image
    // has 24 bytes and gives 8 pixels.
    image.pixels.resize(bytes.size() / 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = pc98::frame_pixel({bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]});
    }
    return {};
}

}  // namespace zepha::hosts
