// The picture on the page: the frames the host presents taken into the page's frame, and the
// frame painted into the visible canvas at the place the host's rule gives in the stage,
// counted in device pixels, so that a whole scale stays whole on the screen at any device scale.
import { kFrameHeight, kFrameWidth, kPixelRule, kPlaceFields } from "../protocol.js";
import { blinkPicture, paintCell, placed, putAway } from "./blink.js";
import { frameContext, framePicture, takeIn } from "./frame.js";
import { call, readInts } from "./program_memory.js";
import { decodePlace } from "./placement.js";
import { remember, remembered } from "./storage.js";
import { session } from "./session.js";

const canvas = document.getElementById("screen");
const context = canvas.getContext("2d", { alpha: false });
const stage = document.getElementById("stage");
const wholePixels = document.getElementById("whole-pixels");

let framePainted = true; // false while a frame waits for a visible tab

export const picture = {
    presents: 0,
    firstPresentMs: null,
    // Where the picture is, in device pixels inside the stage, as the host's rule placed it.
    place: null,
};

export function readPlace(width, height, rule) {
    return decodePlace(
        readInts(call("zepha_place_picture", width, height, rule), kPlaceFields.length)
    );
}

// Paints the whole frame onto the canvas, which then shows all of it: the blink layer, which
// may hold a newer state of the cursor's cell, is put away.
function paint() {
    const place = picture.place;
    if (place === null || place.width === 0) {
        return;
    }
    framePicture.enlarge(place);
    framePicture.draw(context, place);
    putAway();
    framePainted = true;
}

function paintBlink(dirty) {
    const place = picture.place;
    if (place === null || place.width === 0) {
        return;
    }
    if (paintCell(dirty, place)) {
        framePainted = true;
    }
}

// Takes the rectangle (x, y, width, height) of the frame into the page's frame and shows it: a
// cell alone as a blink, anything else in a whole paint. `rgba` holds a whole frame, or only
// the rectangle when `alone`.
export function show(rgba, alone, x, y, width, height) {
    const whole = width === kFrameWidth && height === kFrameHeight;
    takeIn(rgba, alone, x, y, width, height);
    const blinkOnly = !whole && framePainted;
    framePainted = false;
    if (!document.hidden) {
        if (blinkOnly) {
            paintBlink({ x, y, width, height });
        } else {
            paint();
        }
    }
}

// A frame the host presents, of which only the rectangle changed since the last.
export function present(rgba, x, y, width, height) {
    picture.presents += 1;
    if (picture.presents === 1) {
        picture.firstPresentMs = performance.now(); // since the page's navigation began
        window.dispatchEvent(new Event("zepha-first-frame"));
    }
    show(rgba, false, x, y, width, height);
}

// The frame's own pixels (640 x 400, RGB), as the program drew them, whatever the canvas's
// scale: [r, g, b] of pixel (x, y).
export function framePixel(x, y) {
    return Array.from(frameContext.getImageData(x, y, 1, 1).data.slice(0, 3));
}

export function frameImage() {
    return frameContext.getImageData(0, 0, kFrameWidth, kFrameHeight);
}

// The picture as the screen shows it: the canvas, with the blink layer over it when it is out,
// in device pixels.
export function shownPicture() {
    const shown = context.getImageData(0, 0, canvas.width, canvas.height);
    const layer = blinkPicture();
    if (layer !== null) {
        for (let row = 0; row < layer.height; ++row) {
            const at = ((layer.top + row) * canvas.width + layer.left) * 4;
            shown.data.set(
                layer.data.subarray(row * layer.width * 4, (row + 1) * layer.width * 4),
                at
            );
        }
    }
    return shown;
}

// Places the picture in the stage by the host's rule, counted in device pixels: the canvas
// holds exactly the device pixels it covers and starts on a whole device pixel.
export function fit() {
    if (!session.loaded) {
        return;
    }
    const ratio = window.devicePixelRatio || 1;
    // The whole device pixels inside the stage: a stage edge inside a device pixel gives up
    // that pixel, so that the picture never reaches past the window.
    const box = stage.getBoundingClientRect();
    const left = Math.ceil(box.left * ratio);
    const top = Math.ceil(box.top * ratio);
    const width = Math.max(0, Math.floor(box.right * ratio) - left);
    const height = Math.max(0, Math.floor(box.bottom * ratio) - top);
    const place = readPlace(
        width,
        height,
        wholePixels.checked ? kPixelRule.wholeOnly : kPixelRule.sharp
    );
    place.ratio = ratio;
    picture.place = place;
    if (canvas.width !== place.width || canvas.height !== place.height) {
        canvas.width = place.width;
        canvas.height = place.height;
    }
    framePicture.size(place);
    // Layout counts in fractions of a CSS pixel (a 64th in Chromium), too coarse for most
    // device scales: 1081 device pixels at 2.625 would be laid out as 1080.97 and lose a
    // column. So the canvas is laid out one CSS pixel per device pixel, at the whole-pixel
    // origin of the page (or of the full-screen element), and a transform, which is not
    // rounded, brings it to its device size and place.
    canvas.style.width = place.width + "px";
    canvas.style.height = place.height + "px";
    canvas.style.setProperty("--ratio", String(ratio));
    canvas.style.transform = "none";
    const origin = canvas.getBoundingClientRect();
    const x = (left + place.x) / ratio - origin.left;
    const y = (top + place.y) / ratio - origin.top;
    canvas.style.transform = `translate(${x}px, ${y}px) scale(${1 / ratio})`;
    place.shiftX = x;
    place.shiftY = y;
    placed();
    paint();
}

window.addEventListener("resize", fit);
new ResizeObserver(fit).observe(stage);
// A new device scale (a window moved to another screen, the browser's zoom) changes the device
// pixels of the same space.
function watchDeviceScale() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener(
        "change",
        () => {
            fit();
            watchDeviceScale();
        },
        { once: true }
    );
}
watchDeviceScale();

wholePixels.checked = remembered("wholePixels") === "1";
wholePixels.addEventListener("change", () => {
    remember("wholePixels", wholePixels.checked ? "1" : "0");
    fit();
});

// A hidden tab does not paint; coming back paints the latest frame.
document.addEventListener("visibilitychange", () => {
    if (!document.hidden && !framePainted) {
        paint();
    }
});
