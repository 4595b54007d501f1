// The page's side of the web host, bundled ahead of the compiled program: what the host calls
// (web_host.cpp, web_main.cpp) as Module.zephaPage, and the module's loading hooks. The pieces
// live in their own modules; this one only joins them, and gathers what the page knows for the
// reader and the browser test into one view, `state`.
import * as memory from "./program_memory.js";
import { kPixelRule, kRunFields } from "../protocol.js";
import * as session from "./session.js";
import { audioTime, bell, bells } from "./bell.js";
import { blinking, countToggle, startBlink, stopBlink, blinkPicture } from "./blink.js";
import {
    clear,
    input,
    listenAt,
    refreshPointer,
    showPointer,
    takeControl,
    takeEvent,
    waitForEvent,
} from "./input.js";
import {
    answersRefused,
    bar,
    offerNewStart,
    refuse,
    showControls,
    showStarted,
} from "./control_bar.js";
import {
    fit,
    frameImage,
    framePixel,
    picture,
    present,
    readPlace,
    show,
    shownPicture,
} from "./picture.js";
import { hideLoading, instantiate } from "./loading.js";
import { clearDrawnTexts, drawnBlocks, reader, showDrawnText, showText } from "./reader.js";
import { words } from "./chosen_words.js";
import "./keyboard.js";

const canvas = document.getElementById("screen");
// The build zepha.js comes from: esbuild writes the project's version in.
/* global ZEPHA_VERSION */
window.zephaVersions = Object.assign(window.zephaVersions || {}, { program: ZEPHA_VERSION });

// Each fact once, read where its module keeps it.
const state = {
    get loaded() {
        return session.session.loaded;
    },
    get failed() {
        return session.session.failed;
    },
    get running() {
        return session.session.running;
    },
    get ended() {
        return session.session.ended;
    },
    get status() {
        return session.session.status;
    },
    get starts() {
        return session.session.starts;
    },
    get seed() {
        return session.session.seed;
    },
    get seedDrawn() {
        return session.session.seedDrawn;
    },
    get sleeping() {
        return input.sleeping;
    },
    get frameCurrent() {
        return input.frameCurrent;
    },
    get keys() {
        return input.keys;
    },
    queued: input.queued,
    get presents() {
        return picture.presents;
    },
    get firstPresentMs() {
        return picture.firstPresentMs;
    },
    get place() {
        return picture.place;
    },
    get bells() {
        return bells.rung;
    },
    get tones() {
        return bells.tones;
    },
    audio: bells.audio,
    get textUpdates() {
        return reader.updates;
    },
    get drawnTexts() {
        return reader.drawnTexts;
    },
    drawnBlocks,
    get paused() {
        return bar.paused;
    },
    get pace() {
        return bar.pace;
    },
    get theory() {
        return bar.theory;
    },
    get downloads() {
        return bar.downloads;
    },
    get blinkOffscreen() {
        return blinking.offscreen;
    },
    get blinks() {
        return blinking.toggles;
    },
    get blinkOut() {
        return blinking.out;
    },
    get blinkPaints() {
        return blinking.paints;
    },
};

Module.instantiateWasm = (imports, receive) => {
    instantiate(imports, receive);
    return {};
};
Module.onAbort = () => {
    if (session.session.failed === null) {
        session.fail(words.stopped);
    }
};
Module.onRuntimeInitialized = () => {
    listenAt(memory.call("zepha_page_calls_address"));
    session.loaded();
    hideLoading();
    fit();
};

// The browser's turn, as a message to itself.
const turns = new MessageChannel();
let turnTaken = null;
turns.port1.onmessage = () => {
    const resolve = turnTaken;
    turnTaken = null;
    if (resolve !== null) {
        resolve();
    }
};

Module.zephaPage = {
    state,
    arguments: session.commandArguments,
    takeEvent,
    takeControl,

    // Gives the browser its turn and comes back as soon as it had it. A timeout would wait 4 ms
    // at least once timeouts nest; a hidden tab keeps the browser's slow timers.
    yieldTurn() {
        if (document.hidden) {
            return new Promise((resolve) => setTimeout(resolve, 0));
        }
        return new Promise((resolve) => {
            turnTaken = resolve;
            turns.port2.postMessage(0);
        });
    },

    showControls,
    waitForEvent,

    present(rgba, x, y, width, height) {
        stopBlink();
        present(rgba, x, y, width, height);
    },

    // The text cursor blinks on the page's clock while the program sleeps for input, until the
    // next present; each toggle goes through blinkCell.
    blink(rgba, x, y, width, height, firstMs, intervalMs) {
        startBlink(rgba, x, y, width, height, firstMs, intervalMs, (cell, ...rectangle) =>
            Module.zephaPage.blinkCell(cell, ...rectangle)
        );
    },
    // One toggle of the blink: the cell's pixels, `width` a row.
    blinkCell(cell, x, y, width, height) {
        countToggle();
        show(cell, true, x, y, width, height);
    },

    framePixel,
    frameImage,
    shownPicture,
    // Where a 640 x 400 picture goes in a space of device pixels, by the hosts' one rule (the
    // sharp fit): for the lab's plot, placed as the program's picture is.
    placePicture(width, height) {
        return readPlace(width, height, kPixelRule.sharp);
    },
    blinkPicture,
    audioTime,
    bell,

    started() {
        stopBlink();
        clear();
        clearDrawnTexts();
        session.started();
        document.getElementById("seed").textContent = "";
        showPointer(false);
        showStarted();
        // Inside another site's page the keyboard stays where the reader left it until the
        // canvas is clicked; a page of its own gives it to the program at once.
        if (window.top === window && document.activeElement !== canvas) {
            canvas.focus({ preventScroll: true });
        }
    },

    showPointer,
    showText,
    showDrawnText,

    ended(status) {
        stopBlink();
        clear();
        session.ended(status);
        offerNewStart(status);
        refreshPointer();
    },

    newStartAsked: session.takeStartAsked,
    showSeed: session.showSeed,

    // The fingerprint of a seeded run (include/zepha/fingerprint.h), as 16 hex digits.
    fingerprint(mt, mb, ut, vb, ai, ax, seed, collisions) {
        return memory.byteText(
            memory.call("zepha_run_fingerprint", mt, mb, ut, vb, ai, ax, seed, collisions),
            16
        );
    },

    // The run the program starts: its values in the order of kRunFields, and its seed (-1 when
    // unknown), kept for the lab's panel and told to it.
    runStarted(values, seed, mode) {
        const numbers = memory.readDoubles(values, kRunFields.length);
        const run = { seed: seed < 0 ? null : seed, mode };
        kRunFields.forEach((name, index) => {
            run[name] = numbers[index];
        });
        Module.zephaLastRun = run;
        window.dispatchEvent(new CustomEvent("zepha-run", { detail: run }));
    },

    answersRefused,

    // What Share makes the link of: the seed of this start, the last run the
    // program started (its own seed in it) and the pace.
    shared() {
        return { seed: session.session.seed, run: Module.zephaLastRun ?? null, pace: bar.pace };
    },

    refuse(reason) {
        session.stopped();
        refuse(reason);
    },
};
