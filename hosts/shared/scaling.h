// Where the machine's 640 x 400 picture goes in the space a host has for it, in device pixels:
// centred, with square pixels, always inside the space. Shared by the window and the page, so
// that both show the picture at the same size and with the same sharpness.
#pragma once

namespace zepha::hosts {

inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 400;

enum class PixelRule {
    // A whole scale when it fills the space well, otherwise a sharp fit: the picture enlarged
    // nearest-neighbour to the next whole scale, then reduced smoothly to fill the space, so
    // that every machine pixel is the same sharp block and no seams run through the dither.
    Sharp,
    // The largest whole scale that fits; only a space smaller than the picture reduces it.
    WholeOnly,
};

// A whole scale is taken over the sharp fit when its picture is at least this share of the
// fitted picture's height (in tenths): a tenth of the room given up keeps every pixel exact.
inline constexpr int kWholeScaleShareTenths = 9;

struct PicturePlace {
    int x_px = 0;  // the picture's top left corner inside the space
    int y_px = 0;
    int width_px = 0;
    int height_px = 0;
    // Each machine pixel becomes whole_scale x whole_scale device pixels (1 at least) ...
    int whole_scale = 1;
    // ... and then, when this is set, the enlarged picture is reduced smoothly to width_px x
    // height_px; otherwise width_px x height_px is the enlarged picture itself.
    bool smooth_reduction = false;

    bool operator==(const PicturePlace&) const = default;
};

// The place of the picture in a space of width_px x height_px device pixels. A space without
// room (zero or negative in either direction) gets an empty picture at its corner.
PicturePlace place_picture(int width_px, int height_px, PixelRule rule);

}  // namespace zepha::hosts
