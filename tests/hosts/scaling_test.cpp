// The picture's place in a host's space: the sizes of real screens and windows, the edge of the
// whole-scale share, spaces smaller than the picture and spaces with no room at all.
#include "shared/scaling.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ostream>

namespace zepha::hosts {

std::ostream& operator<<(std::ostream& out, const PicturePlace& place) {
    return out << place.width_px << "x" << place.height_px << " at (" << place.x_px << ", "
               << place.y_px << "), scale " << place.whole_scale
               << (place.smooth_reduction ? " reduced" : " exact");
}

namespace {

constexpr bool kReduced = true;
constexpr bool kExact = false;

struct Case {
    const char* what;
    int space_width;
    int space_height;
    PixelRule rule;
    PicturePlace expected;  // x, y, width, height, whole scale, smooth reduction
};

const Case kCases[] = {
    // 1366 x 768: scale 1 would be barely half the height, so 2x reduced to the full height.
    {"laptop, sharp", 1366, 768, PixelRule::Sharp, {68, 0, 1229, 768, 2, kReduced}},
    {"laptop, whole only", 1366, 768, PixelRule::WholeOnly, {363, 184, 640, 400, 1, kExact}},
    {"full HD, sharp", 1920, 1080, PixelRule::Sharp, {96, 0, 1728, 1080, 3, kReduced}},
    {"full HD, whole only", 1920, 1080, PixelRule::WholeOnly, {320, 140, 1280, 800, 2, kExact}},
    // 5x is 2000 of a fitted 2160 rows, more than nine tenths: whole pixels win.
    {"4K, sharp", 3840, 2160, PixelRule::Sharp, {320, 80, 3200, 2000, 5, kExact}},
    {"4K, whole only", 3840, 2160, PixelRule::WholeOnly, {320, 80, 3200, 2000, 5, kExact}},
    {"16:10 at 2x, sharp", 1280, 800, PixelRule::Sharp, {0, 0, 1280, 800, 2, kExact}},
    {"16:10 at 2x, whole only", 1280, 800, PixelRule::WholeOnly, {0, 0, 1280, 800, 2, kExact}},
    {"the picture's own size", 640, 400, PixelRule::Sharp, {0, 0, 640, 400, 1, kExact}},
    {"the picture's own size, whole only",
     640,
     400,
     PixelRule::WholeOnly,
     {0, 0, 640, 400, 1, kExact}},
    {"1366 x 768 at 1.25", 1707, 960, PixelRule::Sharp, {85, 0, 1536, 960, 3, kReduced}},
    {"phone upright, 390 x 844 at 3",
     1170,
     2532,
     PixelRule::Sharp,
     {0, 900, 1170, 731, 2, kReduced}},
    // The edge of the whole-scale share: 800 rows of a fitted 888 stay whole, of 889 do not.
    {"2x just fills well", 1421, 888, PixelRule::Sharp, {70, 44, 1280, 800, 2, kExact}},
    {"2x just too small", 1422, 889, PixelRule::Sharp, {0, 0, 1422, 889, 3, kReduced}},
    // Smaller than the picture: 1x reduced, under either rule, still all inside.
    {"narrower window, sharp", 600, 375, PixelRule::Sharp, {0, 0, 600, 375, 1, kReduced}},
    {"narrower window, whole only", 600, 375, PixelRule::WholeOnly, {0, 0, 600, 375, 1, kReduced}},
    {"phone width", 390, 244, PixelRule::Sharp, {0, 0, 390, 244, 1, kReduced}},
    {"phone width, whole only", 390, 244, PixelRule::WholeOnly, {0, 0, 390, 244, 1, kReduced}},
    {"a short wide strip", 640, 100, PixelRule::Sharp, {240, 0, 160, 100, 1, kReduced}},
    {"tiny", 3, 2, PixelRule::Sharp, {0, 0, 3, 2, 1, kReduced}},
    {"one pixel", 1, 1, PixelRule::WholeOnly, {0, 0, 1, 1, 1, kReduced}},
    // No room: an empty picture, never a negative size or an offset outside.
    {"zero wide", 0, 400, PixelRule::Sharp, {0, 0, 0, 0, 1, kExact}},
    {"zero high", 640, 0, PixelRule::WholeOnly, {0, 0, 0, 0, 1, kExact}},
    {"nothing", 0, 0, PixelRule::Sharp, {0, 0, 0, 0, 1, kExact}},
    {"negative width", -5, 300, PixelRule::Sharp, {0, 0, 0, 0, 1, kExact}},
    {"negative height", 800, INT_MIN, PixelRule::WholeOnly, {0, 0, 0, 0, 1, kExact}},
    // The largest space an int holds places the picture without overflow.
    {"largest space",
     INT_MAX,
     INT_MAX,
     PixelRule::Sharp,
     {63, 402653223, 2147483520, 1342177200, 3355443, kExact}},
};

TEST(PlacePicture, RealSpacesEdgesAndNoRoom) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(place_picture(c.space_width, c.space_height, c.rule), c.expected)
            << "space " << c.space_width << "x" << c.space_height;
    }
}

// Over every window size a browser gives in steps, the picture stays inside, centred, with
// square pixels to within the rounding of one side, and a reduction only ever shrinks.
TEST(PlacePicture, InsideCentredSquareEverywhere) {
    for (PixelRule rule : {PixelRule::Sharp, PixelRule::WholeOnly}) {
        for (int width = 1; width <= 4000; width += 37) {
            for (int height = 1; height <= 2500; height += 29) {
                const PicturePlace place = place_picture(width, height, rule);
                SCOPED_TRACE(::testing::Message()
                             << "space " << width << "x" << height << ", " << place);
                ASSERT_GE(place.width_px, 1);
                ASSERT_GE(place.height_px, 1);
                ASSERT_LE(place.x_px + place.width_px, width);
                ASSERT_LE(place.y_px + place.height_px, height);
                ASSERT_LE(width - place.width_px - 2 * place.x_px, 1);
                ASSERT_LE(height - place.height_px - 2 * place.y_px, 1);
                ASSERT_GE(place.whole_scale, 1);
                const long scaled_width = 640L * place.whole_scale;
                const long scaled_height = 400L * place.whole_scale;
                if (place.smooth_reduction) {
                    ASSERT_LT(place.width_px, scaled_width);
                    ASSERT_LT(place.height_px, scaled_height);
                    // 8 rows for every 5 columns, to within the rounding of the long side.
                    ASSERT_LE(std::abs(place.width_px * 5L - place.height_px * 8L), 4);
                } else {
                    ASSERT_EQ(place.width_px, scaled_width);
                    ASSERT_EQ(place.height_px, scaled_height);
                    if (rule == PixelRule::WholeOnly) {
                        ASSERT_TRUE(scaled_width + 640 > width || scaled_height + 400 > height)
                            << "a larger whole scale fits";
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace zepha::hosts
