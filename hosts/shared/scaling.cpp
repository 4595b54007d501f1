// The picture's place by the whole-scale and sharp-fit rules, in integers only, so that the
// window and the page, native and WebAssembly, place it to the same device pixel.
#include "shared/scaling.h"

#include <algorithm>
#include <cstdint>

namespace zepha::hosts {

namespace {

// Rounds numerator / denominator (both >= 0, denominator > 0) to the nearest whole number,
// halves up.
std::int64_t rounded_quotient(std::int64_t numerator, std::int64_t denominator) {
    return (2 * numerator + denominator) / (2 * denominator);
}

PicturePlace centred(int space_width, int space_height, int width, int height, int whole_scale,
                     bool smooth_reduction) {
    PicturePlace place;
    place.width_px = width;
    place.height_px = height;
    place.x_px = (space_width - width) / 2;
    place.y_px = (space_height - height) / 2;
    place.whole_scale = whole_scale;
    place.smooth_reduction = smooth_reduction;
    return place;
}

}  // namespace

PicturePlace place_picture(int width_px, int height_px, PixelRule rule) {
    if (width_px <= 0 || height_px <= 0) {
        return PicturePlace{};
    }
    const std::int64_t space_width = width_px;
    const std::int64_t space_height = height_px;

    // The largest whole scale that fits; 0 when the space is smaller than the picture.
    const auto whole =
        static_cast<int>(std::min(space_width / kPictureWidth, space_height / kPictureHeight));

    // The fitted picture: the direction that limits is filled exactly, the other rounded to the
    // nearest pixel, which cannot exceed the space since its exact size does not, and is at
    // least one pixel since its exact size is more than half of one.
    std::int64_t fitted_width = space_width;
    std::int64_t fitted_height = space_height;
    if (space_width * kPictureHeight <= space_height * kPictureWidth) {
        fitted_height = rounded_quotient(space_width * kPictureHeight, kPictureWidth);
    } else {
        fitted_width = rounded_quotient(space_height * kPictureWidth, kPictureHeight);
    }

    const bool whole_fills_well =
        whole >= 1 && std::int64_t{10} * whole * kPictureHeight >=
                          std::int64_t{kWholeScaleShareTenths} * fitted_height;
    if (whole >= 1 && (rule == PixelRule::WholeOnly || whole_fills_well)) {
        return centred(width_px, height_px, kPictureWidth * whole, kPictureHeight * whole, whole,
                       false);
    }
    // Enlarged to the next whole scale, which is 1 in a space smaller than the picture, and
    // reduced from there: that scale does not fit, so the fitted picture is always smaller.
    return centred(width_px, height_px, static_cast<int>(fitted_width),
                   static_cast<int>(fitted_height), whole + 1, true);
}

}  // namespace zepha::hosts
