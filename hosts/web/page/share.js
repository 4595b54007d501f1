// Share, under the seed below the picture (the bar is full at a laptop's width): the link of the
// run on the screen (its seed, the answers it was started with, the language, the pace and the
// expectation of R when shown), in a dialog with a button that copies it and a QR code to read
// from the back of a room. The Share button or its key opens it; Esc or Close closes it, and the
// keyboard goes back where it was. The program sees none of these keys.
import { kShareKey } from "../protocol.js";
import { keyedDialog } from "./dialog.js";
import { qrModules } from "./qr_code.js";

// The modules of the quiet zone round the code, as a reader needs it.
const kQuietModules = 4;
// Device pixels of a module on the canvas; the page scales the canvas to the dialog.
const kModulePixels = 8;

// The run's answers in the form's order, as the address gives them (cli/form_answers.h), or
// null when a value is not a finite number (the form takes "inf" too).
export function runAnswers(run) {
    const values = [run.mt, run.mb, run.ut, run.vb, run.angle, run.push, run.mode];
    if (run.mode === 1) {
        values.push(run.collisions);
    }
    if (!values.every((value) => Number.isFinite(value))) {
        return null;
    }
    // A plus sign in an address is a blank: it goes as %2B. Commas stay as they are.
    return values.map((value) => encodeURIComponent(String(value))).join(",");
}

// The address of the run: `base` is the page's own address without its query; the answers
// come from the last run of this seed, else from the address the page was opened with.
export function lessonLink(base, { seed, run, pace, theory }, language, openedWith) {
    const parts = [];
    if (seed !== null) {
        parts.push(`seed=${seed}`);
    }
    let answers = null;
    if (run !== null && run.seed === seed) {
        answers = runAnswers(run);
    } else if (openedWith.has("inputs")) {
        answers = openedWith.get("inputs").split(",").map(encodeURIComponent).join(",");
    }
    if (answers !== null) {
        parts.push(`inputs=${answers}`);
    }
    parts.push(`lang=${encodeURIComponent(language)}`);
    if (pace !== null) {
        parts.push(`speed=${pace}`);
    }
    if (theory) {
        parts.push("theory=1");
    }
    return `${base}?${parts.join("&")}`;
}

// Draws the code of `text` on `canvas`, dark on white; false when the text is too long for one.
function drawCode(canvas, text) {
    const modules = qrModules(text);
    if (modules === null) {
        return false;
    }
    const side = (modules.length + 2 * kQuietModules) * kModulePixels;
    canvas.width = side;
    canvas.height = side;
    const context = canvas.getContext("2d");
    context.fillStyle = "#fff";
    context.fillRect(0, 0, side, side);
    context.fillStyle = "#000";
    modules.forEach((row, y) => {
        row.forEach((dark, x) => {
            if (dark) {
                context.fillRect(
                    (x + kQuietModules) * kModulePixels,
                    (y + kQuietModules) * kModulePixels,
                    kModulePixels,
                    kModulePixels
                );
            }
        });
    });
    return true;
}

export function setUpShare(words, language) {
    const dialog = document.getElementById("share-dialog");
    const openButton = document.getElementById("share");
    const closeButton = document.getElementById("share-close");
    const copyButton = document.getElementById("share-copy");
    const linkField = document.getElementById("share-link");
    const canvas = document.getElementById("share-code");
    const status = document.getElementById("share-status");
    const title = document.getElementById("share-title");
    // The run's link, or `given` with its `heading` (the lab's).
    function prepare(given, heading) {
        let link = given;
        if (typeof link !== "string") {
            const page = window.Module?.zephaPage;
            const shared = page
                ? page.shared()
                : { seed: null, run: null, pace: null, theory: false };
            const base = window.location.origin + window.location.pathname;
            const opened = new URLSearchParams(window.location.search);
            link = lessonLink(base, shared, language, opened);
        }
        title.textContent = typeof given === "string" ? heading : words.shareTitle;
        linkField.value = link;
        canvas.hidden = !drawCode(canvas, link);
        status.textContent = canvas.hidden ? words.shareTooLong : "";
    }
    const { show, hide } = keyedDialog({
        dialog,
        closeButton,
        key: kShareKey,
        focus: copyButton,
        prepare,
    });
    async function copy() {
        try {
            await navigator.clipboard.writeText(linkField.value);
        } catch {
            // Without the clipboard's permission the link is left selected, for Ctrl+C.
            linkField.select();
            status.textContent = words.shareSelected;
            return;
        }
        status.textContent = words.shareCopied;
    }
    openButton.addEventListener("click", () => show());
    copyButton.addEventListener("click", copy);
    return { dialog, show, hide };
}
