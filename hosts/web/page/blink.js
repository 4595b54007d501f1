// The text cursor's blink. A blink changes one character cell, twice a second while the program
// waits; repainting it in the canvas makes the browser take in and composite the whole canvas
// again, which in a software compositor costs more than the page's waiting does. So the cell,
// with a margin for the smoothing filter's reach, is painted into a small canvas of its own over
// the picture, with exactly the device pixels the canvas would have there; the next whole paint
// puts it away. While the program sleeps for input the page toggles the cell on its own timer.
import { coverOf, kFilterReach, sameCover } from "./placement.js";
import { framePicture } from "./frame.js";

const layer = document.getElementById("blink");
// Drawn through an offscreen canvas where the browser has one, a change of which goes to the
// compositor by itself, without a frame of the whole page.
const offscreen =
    typeof layer.transferControlToOffscreen === "function" &&
    typeof window.OffscreenCanvasRenderingContext2D === "function";
const surface = offscreen ? layer.transferControlToOffscreen() : layer;
const layerContext = surface.getContext("2d", { alpha: false });

let cover = null; // the canvas's device pixels the layer covers now
let timer = null;

export const blinking = {
    offscreen, // the layer is drawn through an offscreen canvas
    toggles: 0, // toggles of the cursor's blink shown on the page's clock
    out: false, // the layer shows the cursor's cell over the canvas
    paints: 0, // ... painted this many times since the canvas was last painted whole
};

export function countToggle() {
    blinking.toggles += 1;
}

// A new placement: the layer takes its place again at its next paint.
export function placed() {
    cover = null;
}

// The canvas was painted whole and shows all of the frame.
export function putAway() {
    layer.style.visibility = "hidden";
    blinking.out = false;
    blinking.paints = 0;
}

// Paints the rectangle `dirty` of the frame into the layer; false when it covers nothing.
export function paintCell(dirty, place) {
    const wanted = coverOf(dirty, place);
    if (wanted === null) {
        return false;
    }
    if (!sameCover(cover, wanted)) {
        surface.width = wanted.width;
        surface.height = wanted.height;
        layer.style.width = wanted.width + "px";
        layer.style.height = wanted.height + "px";
        // The canvas's own translation, moved by whole device pixels.
        const ratio = place.ratio;
        const x = place.shiftX + wanted.left / ratio;
        const y = place.shiftY + wanted.top / ratio;
        layer.style.transform = `translate(${x}px, ${y}px) scale(${1 / ratio})`;
        cover = wanted;
    }
    framePicture.enlarge(place, {
        x: dirty.x - kFilterReach,
        y: dirty.y - kFilterReach,
        width: dirty.width + 2 * kFilterReach,
        height: dirty.height + 2 * kFilterReach,
    });
    layerContext.setTransform(1, 0, 0, 1, -cover.left, -cover.top);
    framePicture.draw(layerContext, place);
    layerContext.setTransform(1, 0, 0, 1, 0, 0);
    layer.style.visibility = "visible";
    blinking.out = true;
    blinking.paints += 1;
    return true;
}

// What the layer holds while it is out, else null: its place in the canvas's device pixels and
// its RGBA bytes.
export function blinkPicture() {
    if (!blinking.out || cover === null) {
        return null;
    }
    const data = layerContext.getImageData(0, 0, cover.width, cover.height).data;
    return Object.assign({ data }, cover);
}

export function stopBlink() {
    clearTimeout(timer);
    timer = null;
}

// Blinks the cell (x, y, width, height) on the page's clock: its pixels in the next phase, then
// in the phase shown now, one after the other in `rgba`; the first toggle `firstMs` from now,
// then one every `intervalMs`, until stopBlink. `show` takes each phase in.
export function startBlink(rgba, x, y, width, height, firstMs, intervalMs, show) {
    stopBlink();
    const bytes = width * height * 4;
    const phases = [rgba.slice(0, bytes), rgba.slice(bytes, 2 * bytes)];
    const start = performance.now() + firstMs;
    let toggles = 0;
    const toggle = () => {
        const cell = phases[toggles % 2];
        toggles += 1;
        timer = setTimeout(toggle, Math.max(0, start + toggles * intervalMs - performance.now()));
        show(cell, x, y, width, height);
    };
    timer = setTimeout(toggle, firstMs);
}
