// The page's input for the machine: the queue of keys and pointer events, the bar's controls,
// and the one word of the program's memory that tells its host that anything waits. The host
// takes the queue only inside the machine's waits; the page wakes a host that sleeps.
import { kButton, kEvent, kFrameHeight, kFrameWidth } from "../protocol.js";
import { setWord, writeInts } from "./program_memory.js";
import { session } from "./session.js";
import { startAudio } from "./bell.js";

// How many of the latest keys the page keeps for the browser test to look at.
const kMostKept = 16;
const kLongestTimeoutMs = 0x7fffffff;

const canvas = document.getElementById("screen");
const queue = [];
const controls = [];
let callsAt = 0; // where in the program's memory the host looks for the page's calls
let wake = null;
let heldButton = null; // the machine's button a pointer holds down (kButton)
let pointerShown = false;

export const input = {
    sleeping: false, // the program waits for input
    frameCurrent: false, // ... and the canvas shows all it has drawn
    keys: [], // the codes of the latest keys queued, typed or tapped
    queued: () => queue.length,
};

export function listenAt(address) {
    callsAt = address;
}

// Tells the host, through one word of its memory, whether anything waits for it here.
function flagCalls() {
    if (callsAt !== 0) {
        setWord(callsAt, queue.length > 0 || controls.length > 0 ? 1 : 0);
    }
}

export function wakeHost() {
    flagCalls();
    if (wake !== null) {
        wake();
    }
}

export function push(event) {
    if (!session.running) {
        return;
    }
    if (event[0] === kEvent.key) {
        input.keys.push(event[1]);
        if (input.keys.length > kMostKept) {
            input.keys.shift();
        }
    }
    // The machine sees only where the pointer is, so moves in a row merge into the last.
    const last = queue[queue.length - 1];
    if (event[0] === kEvent.move && last !== undefined && last[0] === kEvent.move) {
        queue[queue.length - 1] = event;
    } else {
        queue.push(event);
    }
    wakeHost();
}

export function control(code) {
    if (!session.running) {
        return;
    }
    controls.push(code);
    wakeHost();
}

// Forgets what was queued for a start that is over, and any button held in it.
export function clear() {
    queue.length = 0;
    controls.length = 0;
    flagCalls();
    heldButton = null;
}

// Writes the fields of the oldest queued event at `fields` and returns its kind, or 0 when
// nothing is queued.
export function takeEvent(fields) {
    const event = queue.shift();
    if (event === undefined) {
        return 0;
    }
    writeInts(fields, event.slice(1));
    flagCalls();
    return event[0];
}

// The oldest control pressed on the bar, or 0.
export function takeControl() {
    const code = controls.shift() ?? 0;
    flagCalls();
    return code;
}

// Resolves when input is queued, a new start is asked for, or the time is up.
export function waitForEvent(timeoutMs, frameCurrent) {
    return new Promise((resolve) => {
        input.sleeping = true;
        input.frameCurrent = Boolean(frameCurrent);
        let timer = null;
        const done = () => {
            clearTimeout(timer);
            wake = null;
            input.sleeping = false;
            resolve();
        };
        wake = done;
        // No timeout at all when nothing but input is awaited: one beyond the range of
        // setTimeout would fire at once.
        if (timeoutMs <= kLongestTimeoutMs) {
            timer = setTimeout(done, timeoutMs);
        }
    });
}

// The machine draws its own pointer; the browser's shows only while the machine's is hidden,
// so that there is always one and never two.
export function showPointer(shown) {
    pointerShown = Boolean(shown);
    canvas.style.cursor = session.running && pointerShown ? "none" : "default";
}

// The pointer as it should be now that the program started or ended.
export function refreshPointer() {
    showPointer(pointerShown);
}

function framePoint(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) * kFrameWidth) / box.width);
    const y = Math.floor(((event.clientY - box.top) * kFrameHeight) / box.height);
    return [Math.min(Math.max(x, 0), kFrameWidth - 1), Math.min(Math.max(y, 0), kFrameHeight - 1)];
}

// Mouse, pen and touch arrive alike as pointer events; a touch is the left button.
// The browser's main button is the machine's left, its secondary button the machine's right.
function pointerButton(event) {
    if (event.button === 0) {
        return kButton.left;
    }
    return event.button === 2 ? kButton.right : null;
}

function release(event) {
    if (heldButton !== null) {
        push([kEvent.button, heldButton, 0, ...framePoint(event)]);
        heldButton = null;
    }
}

canvas.addEventListener("pointerdown", (event) => {
    const button = pointerButton(event);
    if (!event.isPrimary || button === null) {
        return;
    }
    startAudio();
    // The default action would take the focus; the canvas takes it itself, so that inside a
    // frame the keys typed next come here and not to the surrounding page.
    event.preventDefault();
    canvas.focus({ preventScroll: true });
    canvas.setPointerCapture(event.pointerId);
    heldButton = button;
    push([kEvent.button, button, 1, ...framePoint(event)]);
});
canvas.addEventListener("pointerup", (event) => {
    if (event.isPrimary && pointerButton(event) === heldButton) {
        event.preventDefault();
        release(event);
    }
});
// A pointer the browser takes away (a gesture, a dialog, a window switch) lets go of the
// button it held, so that the program does not stay paused.
canvas.addEventListener("pointercancel", (event) => {
    if (event.isPrimary) {
        release(event);
    }
});
canvas.addEventListener("lostpointercapture", (event) => {
    if (event.isPrimary) {
        release(event);
    }
});
canvas.addEventListener("pointermove", (event) => {
    if (event.isPrimary) {
        push([kEvent.move, ...framePoint(event)]);
    }
});
canvas.addEventListener("contextmenu", (event) => event.preventDefault());
