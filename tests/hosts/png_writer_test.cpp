// PNG files of pages and frames: a page comes back as the same colour numbers and palette, a
// frame as the same RGB values, and every failure is one line naming the file.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "native/png_writer.h"
#include "platform/frame.h"
#include "platform/graphics.h"

namespace {

using zepha::hosts::IndexedImage;

// The parts are joined without a slash because TempDir() ends with one. The names are fixed, so
// tests must not share one unless they mean the same file.
std::string temp_path(const std::string& name) {
    return ::testing::TempDir() + "zepha_" + name;
}

// Stream buffer iterators skip no whitespace, so every byte arrives as stored. A file that cannot
// be opened gives an empty vector.
std::vector<char> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The error names the file and fits on one line.
void expect_error_about(const std::string& error, const std::string& path) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    // The two characters are the colon and the space, so at least one character of reason must
    // follow.
    EXPECT_GT(error.size(), path.size() + 2) << "no reason given";
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

class PagePng : public ::testing::Test {
protected:
    // Two palette entries are changed from what open() sets, and the pattern is drawn on page 1,
    // which must be made active before the first put_pixel.
    void SetUp() override {
        device.open();
        device.set_rgb_palette(1, 0, 0, 10);
        device.set_rgb_palette(12, 6, 6, 6);
        device.set_active_page(1);
        for (int y = 0; y < pc98::kScreenHeight; ++y) {
            for (int x = 0; x < pc98::kScreenWidth; ++x) {
                // Colours change every three pixels and each row is shifted by 7. At y = 2, x = 5
                // gives 1 + 14 = 15 and x = 6 gives 2 + 14 = 16, which wraps to 0. Swapped axes or
                // a slipped row would therefore show.
                device.put_pixel(x, y, (x / 3 + y * 7) % 16);
            }
        }
    }
    pc98::GraphicsDevice device;
};

TEST_F(PagePng, RoundTripKeepsColourNumbersAndPalette) {
    const std::string path = temp_path("page.png");
    // An empty string is success; anything else is the error text, which the assertion then
    // prints.
    ASSERT_EQ(zepha::hosts::write_page_png(path, device, 1), "");

    IndexedImage image;
    ASSERT_EQ(zepha::hosts::read_indexed_png(path, image), "");
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    const pc98::Page& page = device.page(1);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            // Pixels lie row by row, so (3, 2) is at 2 * 640 + 3 = 1283. ASSERT stops at the first
            // difference instead of reporting up to 256,000.
            ASSERT_EQ(image.pixels[y * 640 + x], page[y * 640 + x])
                << "pixel (" << x << ", " << y << ")";
        }
    }
    // Each 4-bit level becomes a byte by multiplying by 17, so 15 reaches full 255: 6 gives 102,
    // or 0x66, and 12 gives 204, or 0xCC. Entries 1 and 12 come from the fixture, the others from
    // open().
    ASSERT_EQ(image.palette.size(), 16u);
    EXPECT_EQ(image.palette[0], 0x000000u);
    EXPECT_EQ(image.palette[1], 0x0000AAu);   // 0, 0, 10
    EXPECT_EQ(image.palette[4], 0xCC0000u);   // 12, 0, 0
    EXPECT_EQ(image.palette[7], 0xBBBBBBu);   // 11, 11, 11
    EXPECT_EQ(image.palette[12], 0x666666u);  // 6, 6, 6
    EXPECT_EQ(image.palette[15], 0xFFFFFFu);
}

TEST_F(PagePng, FileIsEightBitPaletteType) {
    const std::string path = temp_path("page_header.png");
    // This overload takes the page and the palette apart from the device.
    ASSERT_EQ(zepha::hosts::write_page_png(path, device.page(0), device.palette()), "");
    const std::vector<char> bytes = file_bytes(path);
    // The first chunk is IHDR: width, height, bit depth, colour type at fixed offsets.
    ASSERT_GE(bytes.size(), 33u);
    // Plain char may be signed, and a byte such as 0x80 would then turn negative and spoil the
    // sums below. The width 640 is stored as 0, 0, 2, 0x80: 2 * 256 + 128.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The 8-byte signature and the 4-byte chunk length come first, so the type starts at 12 and
    // its data at 16. With 13 bytes of data and a 4-byte checksum the chunk ends at 33, the least
    // size asserted above.
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    EXPECT_EQ((byte(16) << 24) | (byte(17) << 16) | (byte(18) << 8) | byte(19), 640);
    EXPECT_EQ((byte(20) << 24) | (byte(21) << 16) | (byte(22) << 8) | byte(23), 400);
    EXPECT_EQ(byte(24), 8) << "bit depth";
    EXPECT_EQ(byte(25), 3) << "colour type: palette";
}

TEST(RgbPng, FrameValuesComeBackExactly) {
    const int width = 7, height = 3;
    std::vector<std::uint32_t> frame(width * height);
    for (int i = 0; i < width * height; ++i) {
        // The channels step by 10, 11 and 12, so swapped channels show. The last pixel, i = 20, is
        // 0xC9DEF3, so no channel carries into the next and the mask cuts nothing.
        frame[i] = static_cast<std::uint32_t>(i * 0x0A0B0C + 0x010203) & 0xFFFFFF;
    }
    const std::string path = temp_path("frame.png");
    ASSERT_EQ(zepha::hosts::write_rgb_png(path, frame, width, height), "");

    // The file is first read with libpng directly, so that a mistake made alike in the project's
    // writer and reader cannot cancel out. libpng needs the structure zeroed and its version set
    // before the call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    EXPECT_EQ(image.width, 7u);
    EXPECT_EQ(image.height, 3u);
    // Tells how the file is stored, so it must be checked before the format is overwritten with
    // the one wanted for reading.
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_COLORMAP, 0u);
    image.format = PNG_FORMAT_RGB;
    // The size follows from the format just set: 7 * 3 pixels of 3 bytes, 63 in all.
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without padding, which the 3 * i indexing below relies
    // on.
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
    // The first pixel, 0x010203, is red 1, green 2 and blue 3 in the file.
    EXPECT_EQ((std::vector<png_byte>(rgb.begin(), rgb.begin() + 3)),
              (std::vector<png_byte>{1, 2, 3}));
    for (int i = 0; i < width * height; ++i) {
        const std::uint32_t value = pc98::frame_pixel({rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
        EXPECT_EQ(value, frame[i]) << "pixel (" << i % width << ", " << i / width << ")";
    }

    zepha::hosts::RgbImage back;
    ASSERT_EQ(zepha::hosts::read_rgb_png(path, back), "");
    EXPECT_EQ(back.width, width);
    EXPECT_EQ(back.height, height);
    EXPECT_EQ(back.pixels, frame) << "read back as written";

    // An RGB file is no page: reading it as colour numbers is refused, and a page is no frame.
    IndexedImage indexed;
    expect_error_about(zepha::hosts::read_indexed_png(path, indexed), path);
    const std::string page_path = temp_path("frame_page.png");
    static const pc98::Page blank{};
    ASSERT_EQ(zepha::hosts::write_page_png(page_path, blank, pc98::Palette{}), "");
    expect_error_about(zepha::hosts::read_rgb_png(page_path, back), page_path);
    // The image still held the frame read above, so being empty now proves that the reader cleared
    // it.
    EXPECT_TRUE(back.pixels.empty()) << "a refused file leaves no image";
}

TEST(RgbPng, SizeThatDoesNotMatchThePixelsIsRefused) {
    std::vector<std::uint32_t> frame(10);
    const std::string path = temp_path("mismatch.png");
    // 4 * 3 needs 12 pixels and there are 10.
    expect_error_about(zepha::hosts::write_rgb_png(path, frame, 4, 3), path);
    expect_error_about(zepha::hosts::write_rgb_png(path, frame, 0, 3), path);
    // The product of -2 and -5 is 10, just the number of pixels, so comparing the product alone
    // would let this pass; the signs must be checked too.
    expect_error_about(zepha::hosts::write_rgb_png(path, frame, -2, -5), path);
}

TEST_F(PagePng, UnwritablePathsReportTheFileAndAReason) {
    // The first path lies in a folder that does not exist, and the second is a folder itself.
    std::vector<std::string> paths = {"/nonexistent-directory/page.png", ::testing::TempDir()};
    // Added only if it opens, so a system without this device still tests the other two paths.
    if (std::FILE* full = std::fopen("/dev/full", "wb")) {
        std::fclose(full);
        paths.push_back("/dev/full");  // opens, then every write fails
    }
    // The size is right for 640 by 400, so a refusal below comes from the path.
    std::vector<std::uint32_t> frame(640 * 400);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        expect_error_about(zepha::hosts::write_page_png(path, device, 0), path);
        expect_error_about(zepha::hosts::write_rgb_png(path, frame, 640, 400), path);
    }
    // An ordinary file name, so here the refusal has to come from page number 2.
    expect_error_about(zepha::hosts::write_page_png("x.png", device, 2), "x.png");
}

TEST_F(PagePng, BadFilesAreRefusedWithoutCrashing) {
    const std::string good = temp_path("good.png");
    ASSERT_EQ(zepha::hosts::write_page_png(good, device, 1), "");
    const std::vector<char> valid = file_bytes(good);

    struct BadFile {
        const char* name;
        std::vector<char> bytes;
    };
    // The cuts fall at different stages of reading: 8 bytes are just the signature, 20 end after
    // the width in IHDR, and half the file ends among the pixels.
    std::vector<BadFile> files = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"signature only", std::vector<char>(valid.begin(), valid.begin() + 8)},
        {"cut in the header", std::vector<char>(valid.begin(), valid.begin() + 20)},
        {"cut in the image data",
         std::vector<char>(valid.begin(), valid.begin() + valid.size() / 2)},
    };
    std::vector<char> corrupt = valid;
    // IHDR's data are bytes 16 to 28 and its checksum 29 to 32, so this changes the stored
    // checksum and leaves the width, height and type plausible.
    corrupt[30] = static_cast<char>(corrupt[30] ^ 0x5A);  // inside IHDR: its checksum fails
    files.push_back({"damaged header", corrupt});

    for (const BadFile& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = temp_path(std::string("bad_") + file.name + ".png");
        write_bytes(path, file.bytes);
        IndexedImage image;
        // A value no reader would leave by chance: finding 0 afterwards shows the image was reset,
        // not merely left untouched.
        image.width = 99;
        expect_error_about(zepha::hosts::read_indexed_png(path, image), path);
        EXPECT_EQ(image.width, 0) << "a failed read leaves an empty image";
        EXPECT_TRUE(image.pixels.empty());
        zepha::hosts::RgbImage frame;
        frame.width = 99;
        expect_error_about(zepha::hosts::read_rgb_png(path, frame), path);
        EXPECT_EQ(frame.width, 0);
    }

    // The loop wrote this file for its "text" row, so renaming that row would break this check.
    const std::string text_path = temp_path("bad_text.png");
    IndexedImage image;
    EXPECT_EQ(zepha::hosts::read_indexed_png(text_path, image), text_path + ": not a PNG file");
    // No test may create this name, since the folder is not emptied between tests.
    const std::string missing = temp_path("does_not_exist.png");
    expect_error_about(zepha::hosts::read_indexed_png(missing, image), missing);
}

}  // namespace
