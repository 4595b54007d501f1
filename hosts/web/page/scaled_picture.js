// A 640 x 400 canvas shown at a placement: at a whole scale each pixel becomes a block, and for
// a sharp fit a copy at the next whole scale is reduced smoothly. The program's picture and the
// lab's plot are both drawn so.
import { kFrameHeight, kFrameWidth } from "../protocol.js";

export class ScaledPicture {
    // `source` is the 640 x 400 canvas shown.
    constructor(source) {
        this.source = source;
        this.enlarged = document.createElement("canvas");
        this.enlarged.width = 0;
        this.enlarged.height = 0;
        this.enlargedContext = this.enlarged.getContext("2d", { alpha: false });
    }

    // The enlarged copy for a placement: as large as its whole scale makes the source when it
    // is reduced smoothly, else none.
    size(place) {
        const width = place.smooth ? kFrameWidth * place.scale : 0;
        const height = place.smooth ? kFrameHeight * place.scale : 0;
        if (this.enlarged.width !== width || this.enlarged.height !== height) {
            this.enlarged.width = width;
            this.enlarged.height = height;
        }
    }

    // Enlarges the source into the copy, all of it or only the rectangle `clip` of its pixels.
    enlarge(place, clip = null) {
        if (!place.smooth) {
            return;
        }
        const context = this.enlargedContext;
        context.save();
        if (clip !== null) {
            context.beginPath();
            context.rect(
                clip.x * place.scale,
                clip.y * place.scale,
                clip.width * place.scale,
                clip.height * place.scale
            );
            context.clip();
        }
        context.imageSmoothingEnabled = false;
        context.drawImage(this.source, 0, 0, this.enlarged.width, this.enlarged.height);
        context.restore();
    }

    // The picture in `target`'s device pixels, from the source or its enlarged copy.
    draw(target, place) {
        if (place.smooth) {
            // Bilinear (with mipmaps below half size): a reduction by less than a whole step
            // needs no wider filter, and a wider one rings at the picture's hard edges.
            target.imageSmoothingEnabled = true;
            target.imageSmoothingQuality = "medium";
            target.drawImage(this.enlarged, 0, 0, place.width, place.height);
        } else {
            target.imageSmoothingEnabled = false;
            target.drawImage(this.source, 0, 0, place.width, place.height);
        }
    }
}
