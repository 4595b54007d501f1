// The machine's key code for a key the browser reports, or null for a key that is the
// browser's or the page's: printable ASCII keys give their own code, the others the codes of
// protocol.js, so Enter is 28 as on the window host.
import { kSpecialKeys } from "../protocol.js";

export function keyCode(event) {
    if (event.isComposing || event.metaKey) {
        return null;
    }
    // Control or Alt alone are the browser's shortcuts; both together are AltGr.
    if (event.ctrlKey !== event.altKey) {
        return null;
    }
    if (kSpecialKeys.has(event.key)) {
        return kSpecialKeys.get(event.key);
    }
    if (event.key.length === 1) {
        const code = event.key.charCodeAt(0);
        if (code >= 0x20 && code <= 0x7e) {
            return code;
        }
    }
    return null;
}

// True for a key pressed with no modifier at all: the keys of the page's own commands.
export function plain(event) {
    return !event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
}

// The code an on-screen key sends: that of the physical key it names, or its own.
export function onScreenKeyCode(dataset) {
    return dataset.key !== undefined ? kSpecialKeys.get(dataset.key) : Number(dataset.code);
}
