// The page's bar: the window's machine controls (pause, step, pace), the expectation of R over
// the R page, a screenshot, the run's record, the sound and a restart, none of which reaches the
// program; the on-screen keys' switch and full screen; and the offer of a new start once the
// program has ended.
import { kControl, kProgramEndStatus } from "../protocol.js";
import { byteText, call, copyBytes } from "./program_memory.js";
import { control, wakeHost } from "./input.js";
import { englishWords, words } from "./chosen_words.js";
import { accessibleName } from "../words/words.js";
import { remember, remembered } from "./storage.js";
import { askRestart, askStart, session } from "./session.js";
import { bells, switchSound } from "./bell.js";
import { frame } from "./frame.js";

const canvas = document.getElementById("screen");
const play = document.getElementById("play");
const offer = document.getElementById("offer");
const offerText = document.getElementById("offer-text");
const startButton = document.getElementById("start-again");
const keys = document.getElementById("keys");
const keysSwitch = document.getElementById("keys-switch");
const fullScreenButton = document.getElementById("full-screen");
const pauseButton = document.getElementById("pause");
const stepButton = document.getElementById("step");
const slowerButton = document.getElementById("slower");
const fasterButton = document.getElementById("faster");
const paceLine = document.getElementById("pace");
const theoryButton = document.getElementById("theory");
const screenshotButton = document.getElementById("screenshot");
const recordButton = document.getElementById("record");
const soundButton = document.getElementById("sound");
const restartButton = document.getElementById("restart");
const controlNote = document.getElementById("control-note");

export const bar = {
    paused: false,
    pace: null, // collisions per second, 0 for as fast as possible
    theory: false, // the expectation of R shown over the R page
    downloads: 0,
};

// After a click with the mouse or a finger the keyboard goes back to the program; a control
// worked from the keyboard keeps the focus, so Tab goes on from there.
function backToProgram(event) {
    if (event.detail > 0 && session.running) {
        canvas.focus({ preventScroll: true });
    }
}

function showKeys(shown) {
    keys.hidden = !shown;
    keysSwitch.setAttribute("aria-pressed", shown ? "true" : "false");
}
const touchDevice = window.matchMedia("(pointer: coarse)").matches || "ontouchstart" in window;
const keysChoice = remembered("keys");
showKeys(keysChoice === null ? touchDevice : keysChoice === "1");
keysSwitch.addEventListener("click", (event) => {
    showKeys(keys.hidden);
    remember("keys", keys.hidden ? "0" : "1");
    backToProgram(event);
});

export const fullScreenAvailable = document.fullscreenEnabled || document.webkitFullscreenEnabled;
if (!fullScreenAvailable) {
    fullScreenButton.hidden = true;
}
export function toggleFullScreen() {
    const current = document.fullscreenElement || document.webkitFullscreenElement;
    if (current) {
        (document.exitFullscreen || document.webkitExitFullscreen).call(document);
        return;
    }
    if (!fullScreenAvailable) {
        return;
    }
    const request = play.requestFullscreen || play.webkitRequestFullscreen;
    const asked = request.call(play);
    if (asked !== undefined) {
        asked.catch(() => {});
    }
    if (session.running) {
        canvas.focus({ preventScroll: true });
    }
}
fullScreenButton.addEventListener("click", toggleFullScreen);

startButton.addEventListener("click", () => {
    askStart();
    wakeHost();
});

// A file the browser downloads, named by the window's rule for a screenshot at this time.
function fileName(extension) {
    const now = new Date();
    const at = call(
        "zepha_screenshot_name",
        now.getFullYear(),
        now.getMonth() + 1,
        now.getDate(),
        now.getHours(),
        now.getMinutes(),
        now.getSeconds()
    );
    return byteText(at).replace(/\.png$/, extension);
}

function download(blob, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
    // The download has its own copy once it started.
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    bar.downloads += 1;
}

// The status line, a polite live region. The same words again (a second step) are said again:
// the line is emptied first and filled a moment later, so that the reader hears a change.
let noteTimer = null;
function note(text) {
    clearTimeout(noteTimer);
    if (text !== "" && controlNote.textContent === text) {
        controlNote.textContent = "";
        noteTimer = setTimeout(() => {
            controlNote.textContent = text;
        }, 100);
        return;
    }
    controlNote.textContent = text;
}

// The frame as shown, at the machine's own 640 x 400.
export function saveScreenshot() {
    if (!session.loaded || session.failed !== null) {
        return;
    }
    const name = fileName(".png");
    frame.toBlob((blob) => {
        if (blob === null) {
            note(words.screenshotFailed);
            return;
        }
        download(blob, name);
        note(words.saved(name));
    }, "image/png");
}

// The runs of this start so far, as `--record` writes them.
function saveRecord() {
    if (!session.loaded || session.failed !== null) {
        return;
    }
    const at = call("zepha_record_csv");
    const bytes = call("zepha_record_bytes");
    if (bytes < 0) {
        note(words.recordFailed);
        return;
    }
    const name = fileName(".csv");
    download(new Blob([copyBytes(at, bytes)], { type: "text/csv" }), name);
    note(call("zepha_record_cut") ? words.recordCut(name) : words.saved(name));
}

// A switch shows its name and its state apart: the name stays, pressed or not, and the tooltip
// says which it is.
function showSound() {
    soundButton.setAttribute("aria-pressed", bells.soundOn ? "true" : "false");
    soundButton.textContent = words.sound;
    soundButton.title = `${words.soundTip} (${bells.soundOn ? words.soundOn : words.soundOff})`;
}
showSound();

function restart() {
    if (session.failed !== null || !session.loaded || startButton.hidden) {
        return;
    }
    askRestart();
    if (session.running) {
        control(kControl.restart);
    } else {
        askStart();
        wakeHost();
    }
}

function barButton(button, action) {
    button.addEventListener("click", (event) => {
        action();
        backToProgram(event);
    });
}
barButton(pauseButton, () => control(kControl.pauseResume));
barButton(stepButton, () => control(kControl.step));
barButton(slowerButton, () => control(kControl.slower));
barButton(fasterButton, () => control(kControl.faster));
barButton(theoryButton, () => control(kControl.theory));
barButton(screenshotButton, saveScreenshot);
barButton(recordButton, saveRecord);
barButton(restartButton, restart);
barButton(soundButton, () => {
    switchSound();
    showSound();
});

// The machine controls' state, as the window's title would show it. A step runs one collision
// and stands still again: the bar keeps showing Resume all the while.
function showState() {
    pauseButton.textContent = bar.paused ? words.resume : words.pause;
    pauseButton.setAttribute(
        "aria-label",
        bar.paused
            ? accessibleName(words.resume, englishWords.resume)
            : accessibleName(words.pause, englishWords.pause)
    );
    pauseButton.setAttribute("aria-pressed", bar.paused ? "true" : "false");
    stepButton.disabled = !session.running || !bar.paused;
    theoryButton.setAttribute("aria-pressed", bar.theory ? "true" : "false");
    for (const button of [pauseButton, slowerButton, fasterButton, theoryButton]) {
        button.disabled = !session.running;
    }
    paceLine.textContent = bar.pace === null ? "" : words.pace(bar.pace);
}

// What the host last reported of this start, or null before its first report: the first
// report of a start is its starting state, which nothing changed.
let reported = null;

// What a change of the controls did, said on the status line (a polite live region): paused,
// running again, one collision on, the new pace, the theory shown or hidden.
function announce(before, now) {
    const said = [];
    if (now.stepping && !before.stepping) {
        said.push(words.announceStepped);
    } else if (now.paused && !before.paused && !before.stepping) {
        said.push(words.announcePaused);
    } else if (!now.paused && !now.stepping && before.paused && !before.stepping) {
        said.push(words.announceResumed);
    }
    if (now.pace !== before.pace) {
        said.push(words.announcePace(now.pace));
    }
    if (now.theory !== before.theory) {
        said.push(now.theory ? words.announceTheoryShown : words.announceTheoryHidden);
    }
    if (said.length > 0) {
        note(said.join(" "));
    }
}

// The host's report of the machine controls: paused, the pace, stepping (one collision on its
// way while paused), and whether the expectation of R is shown.
export function showControls(paused, pace, stepping = 0, theory = 0) {
    const now = {
        paused: Boolean(paused),
        pace: pace,
        stepping: Boolean(stepping),
        theory: Boolean(theory),
    };
    if (reported !== null && session.running) {
        announce(reported, now);
    }
    reported = now;
    bar.paused = now.paused || now.stepping;
    bar.pace = pace;
    bar.theory = now.theory;
    showState();
}

// The bar as it is while the program runs again: the status line says nothing of the start
// before.
export function showStarted() {
    offer.hidden = true;
    reported = null;
    note("");
    showState();
}

// The program has ended: the offer of a new start, with the keyboard on it.
export function offerNewStart(status) {
    bar.paused = false;
    reported = null;
    showState();
    offerText.textContent = status === kProgramEndStatus ? words.ended : words.endedBadly;
    offer.hidden = false;
    startButton.focus({ preventScroll: true });
}

// `reason` is the command line's message, which names the program and its --help; the
// address's own words replace the option's.
export function refuse(reason) {
    const message = reason.replace(/^zepha: /, "").replace(/ \(try '[^']*'\)$/, "");
    const bad = /^bad value '(.*)' for --([a-z-]+) \((.*)\)$/.exec(message);
    offerText.textContent = bad
        ? words.badAddressValue(bad[2], bad[1], bad[3])
        : words.badAddress(message);
    startButton.hidden = true;
    restartButton.disabled = true;
    offer.hidden = false;
}

// The address's answers could not be typed: `reason` is the command line's message, `refusal`
// its kind (protocol.js's kAnswersRefusals) and facts, said in the page's words; the command
// line's words where the words have none for it. The program runs on with its form to be typed.
export function answersRefused(reason, refusal) {
    const bad = /^zepha: bad value '.*' for --inputs \((.*)\)/.exec(reason);
    const word = refusal ? words.answersRefusals[refusal.kind] : undefined;
    const said = word === undefined ? (bad ? bad[1] : reason) : word(refusal);
    const note = document.getElementById("address-note");
    note.textContent = words.answersRefused(said);
    note.hidden = false;
}
