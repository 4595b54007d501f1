// The machine's frame at its own 640 x 400 in a canvas of the page's, its copy enlarged to the
// next whole scale for a sharp fit, and the one way the picture is drawn from them into the
// canvas's device pixels.
import { kFrameHeight, kFrameWidth } from "../protocol.js";

export const frame = document.createElement("canvas");
frame.width = kFrameWidth;
frame.height = kFrameHeight;
export const frameContext = frame.getContext("2d", { alpha: false });
const image = frameContext.createImageData(kFrameWidth, kFrameHeight);
// The frame at the next whole scale, for a sharp fit that reduces it smoothly from there.
const enlarged = document.createElement("canvas");
const enlargedContext = enlarged.getContext("2d", { alpha: false });

// Takes the rectangle (x, y, width, height) into the frame; `rgba` holds a whole frame, or
// only the rectangle when `alone`.
export function takeIn(rgba, alone, x, y, width, height) {
    if (width === kFrameWidth && height === kFrameHeight) {
        image.data.set(rgba);
    } else {
        for (let row = 0; row < height; ++row) {
            const to = ((y + row) * kFrameWidth + x) * 4;
            const from = alone ? row * width * 4 : to;
            image.data.set(rgba.subarray(from, from + width * 4), to);
        }
    }
    frameContext.putImageData(image, 0, 0, x, y, width, height);
}

// The enlarged copy for a placement: as large as its whole scale makes the frame when it is
// reduced smoothly, else none.
export function sizeEnlarged(place) {
    enlarged.width = place.smooth ? kFrameWidth * place.scale : 0;
    enlarged.height = place.smooth ? kFrameHeight * place.scale : 0;
}

// Enlarges the frame into the copy, all of it or only the rectangle `clip` of machine pixels.
export function enlarge(place, clip = null) {
    if (!place.smooth) {
        return;
    }
    enlargedContext.save();
    if (clip !== null) {
        enlargedContext.beginPath();
        enlargedContext.rect(
            clip.x * place.scale,
            clip.y * place.scale,
            clip.width * place.scale,
            clip.height * place.scale
        );
        enlargedContext.clip();
    }
    enlargedContext.imageSmoothingEnabled = false;
    enlargedContext.drawImage(frame, 0, 0, enlarged.width, enlarged.height);
    enlargedContext.restore();
}

// The picture in the canvas's device pixels, from the frame or its enlarged copy.
export function drawPicture(target, place) {
    if (place.smooth) {
        // Bilinear (with mipmaps below half size): a reduction by less than a whole step needs
        // no wider filter, and a wider one rings at the picture's hard edges.
        target.imageSmoothingEnabled = true;
        target.imageSmoothingQuality = "medium";
        target.drawImage(enlarged, 0, 0, place.width, place.height);
    } else {
        target.imageSmoothingEnabled = false;
        target.drawImage(frame, 0, 0, place.width, place.height);
    }
}
