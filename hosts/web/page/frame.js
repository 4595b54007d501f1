// The machine's frame at its own 640 x 400 in a canvas of the page's, and the one way the
// picture is drawn from it into the canvas's device pixels (framePicture).
import { kFrameHeight, kFrameWidth } from "../protocol.js";
import { ScaledPicture } from "./scaled_picture.js";

export const frame = document.createElement("canvas");
frame.width = kFrameWidth;
frame.height = kFrameHeight;
export const frameContext = frame.getContext("2d", { alpha: false });
const image = frameContext.createImageData(kFrameWidth, kFrameHeight);
export const framePicture = new ScaledPicture(frame);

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
