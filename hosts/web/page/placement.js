// The picture's place as the host's rule gives it (protocol.js names its numbers), and the
// device pixels of the canvas that a changed rectangle of the frame reaches.
import { kFrameHeight, kFrameWidth, kPlaceFields } from "../protocol.js";

// The placement from the host's numbers, in the order of kPlaceFields.
export function decodePlace(numbers) {
    const place = {};
    kPlaceFields.forEach((field, index) => {
        place[field.name] = field.flag ? numbers[index] === 1 : numbers[index];
    });
    return place;
}

// A place for a picture `room` device pixels across before the host's rule is at hand: the
// largest whole scale that fits, or, in less than the frame's width, a smooth reduction to it.
export function placeBeforeTheRule(room) {
    if (room < kFrameWidth) {
        const height = Math.floor((room * kFrameHeight) / kFrameWidth);
        return { x: 0, y: 0, width: room, height, scale: 1, smooth: true };
    }
    const scale = Math.floor(room / kFrameWidth);
    return {
        x: 0,
        y: 0,
        width: kFrameWidth * scale,
        height: kFrameHeight * scale,
        scale,
        smooth: false,
    };
}

// How far the smoothing filter reaches from a changed machine pixel, in machine pixels.
export const kFilterReach = 3;

// The canvas's device pixels that show the rectangle `dirty` of the frame, with the filter's
// reach around it, inside the picture; null when none.
export function coverOf(dirty, place) {
    const across = place.width / kFrameWidth;
    const down = place.height / kFrameHeight;
    const left = Math.max(0, Math.floor((dirty.x - kFilterReach) * across));
    const top = Math.max(0, Math.floor((dirty.y - kFilterReach) * down));
    const right = Math.min(place.width, Math.ceil((dirty.x + dirty.width + kFilterReach) * across));
    const bottom = Math.min(
        place.height,
        Math.ceil((dirty.y + dirty.height + kFilterReach) * down)
    );
    if (right <= left || bottom <= top) {
        return null;
    }
    return { left, top, width: right - left, height: bottom - top };
}

export function sameCover(a, b) {
    return (
        a !== null &&
        b !== null &&
        a.left === b.left &&
        a.top === b.top &&
        a.width === b.width &&
        a.height === b.height
    );
}
