// The keys typed on the page and tapped on the on-screen keys: the window's keys for the
// machine controls, the expectation of R, the screenshot and full screen stay with the page
// wherever the focus is; the rest go to the program while the canvas, or nothing else, has the
// focus.
import {
    kControl,
    kControlKeys,
    kEvent,
    kFullScreenKey,
    kScreenshotKey,
    kTheoryKey,
} from "../protocol.js";
import { control, push } from "./input.js";
import { fullScreenAvailable, saveScreenshot, toggleFullScreen } from "./control_bar.js";
import { keyCode, onScreenKeyCode, plain } from "./keys.js";
import { session } from "./session.js";
import { startAudio } from "./bell.js";

const canvas = document.getElementById("screen");
const helpDialog = document.getElementById("help-dialog");

// A key typed on one of the page's own controls stays with that control.
function forTheProgram(event) {
    const target = event.target;
    return target === canvas || target === document.body || target === document.documentElement;
}

window.addEventListener("keydown", (event) => {
    if (event.key === kFullScreenKey && fullScreenAvailable && plain(event)) {
        event.preventDefault();
        toggleFullScreen();
        return;
    }
    if (plain(event) && kControlKeys.has(event.key)) {
        event.preventDefault();
        control(kControlKeys.get(event.key));
        return;
    }
    if (plain(event) && event.key === kTheoryKey) {
        event.preventDefault();
        control(kControl.theory);
        return;
    }
    if (plain(event) && event.key === kScreenshotKey) {
        event.preventDefault();
        saveScreenshot();
        return;
    }
    // While the help is open, its keys are its own: Esc closes it and reaches nothing else.
    if (!session.running || !forTheProgram(event) || helpDialog.open) {
        return;
    }
    const code = keyCode(event);
    if (code === null) {
        return;
    }
    startAudio();
    event.preventDefault();
    push([kEvent.key, code]);
});

// The on-screen keys send what the physical key sends. A tap on one leaves the keyboard focus
// where it was, so typed keys still go to the program afterwards.
for (const button of document.getElementById("keys").querySelectorAll("button")) {
    const code = onScreenKeyCode(button.dataset);
    button.addEventListener("pointerdown", (event) => event.preventDefault());
    button.addEventListener("mousedown", (event) => event.preventDefault());
    button.addEventListener("click", () => {
        startAudio();
        push([kEvent.key, code]);
    });
}
