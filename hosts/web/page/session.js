// The program's life on the page: loaded, running, ended or failed, the seed of each start
// and the new starts asked for. This module alone changes these facts.
import { languageCode, words } from "./chosen_words.js";

export const session = {
    loaded: false,
    failed: null,
    running: false,
    ended: false,
    status: null,
    starts: 0,
    seed: null,
    seedDrawn: null, // true when the page drew the seed, false when the address gave it
};

let drawing = false; // the seed of the coming start comes from the browser's random source
let student = null; // { number, base, seed } when the address's student= moved the seed
let restartAsked = false;
let startAsked = false;

export function fail(text) {
    session.failed = text;
    session.running = false;
    window.zephaFail(text);
}

export function loaded() {
    session.loaded = true;
}

export function started() {
    startAsked = false;
    session.running = true;
    session.ended = false;
    session.status = null;
    session.seed = null;
    session.starts += 1;
}

export function ended(status) {
    session.running = false;
    session.ended = true;
    session.status = status;
}

export function stopped() {
    session.running = false;
}

export function askStart() {
    startAsked = true;
}

export function askRestart() {
    restartAsked = true;
}

export function takeStartAsked() {
    const asked = startAsked;
    startAsked = false;
    return asked;
}

// A seed from the browser's random source, not from the clock: pages opened in the same
// second get seeds of their own.
function drawSeed() {
    return window.crypto.getRandomValues(new Uint16Array(1))[0];
}

// A class's run for student K (`&student=K`, a whole number): the seed `seed + K`, as run K of
// the lab's many runs of the same seed (modulo 65536, as there). Null when K or the seed is not
// a whole number.
export function readStudent(seed, number) {
    if (/^[0-9]{1,9}$/.test(number) && /^[0-9]{1,5}$/.test(seed) && Number(seed) <= 65535) {
        const k = Number(number);
        return { number: k, base: Number(seed), seed: (Number(seed) + k) % 65536 };
    }
    return null;
}

// readStudent's run, or null said on the page.
function studentOf(seed, number) {
    const student = readStudent(seed, number);
    if (student !== null) {
        return student;
    }
    const note = document.getElementById("address-note");
    note.textContent = words.badStudent;
    note.hidden = false;
    return null;
}

// The address's options as the command line would give them.
export function commandArguments() {
    const options = new URLSearchParams(window.location.search);
    const result = ["--lang=" + languageCode];
    // A restart always takes a new seed; otherwise the address's, when it gives one.
    drawing = restartAsked || !options.has("seed");
    let seed = drawing ? drawSeed() : options.get("seed");
    student = null;
    if (!drawing && options.has("student")) {
        student = studentOf(seed, options.get("student"));
        if (student !== null) {
            seed = String(student.seed);
        }
    }
    // A restart is another run: never the seed just used.
    while (restartAsked && seed === session.seed) {
        seed = drawSeed();
    }
    restartAsked = false;
    result.push("--seed=" + String(seed));
    if (options.has("speed")) {
        result.push("--speed=" + options.get("speed"));
    }
    if (["0", "no", "off"].includes(options.get("mouse"))) {
        result.push("--no-mouse");
    }
    if (options.get("theory") === "1") {
        result.push("--theory");
    }
    // The form's answers, read by the command line's own rule. A line end in them would split
    // the argument in two (one a line): it goes as a carriage return, a control character the
    // rule refuses.
    if (options.has("inputs")) {
        result.push("--inputs=" + options.get("inputs").replace(/\n/g, "\r"));
        if (options.get("go") === "1") {
            result.push("--go");
        }
    }
    return result;
}

function addressWithSeed(seed) {
    const address = new URL(window.location.href);
    address.searchParams.set("seed", String(seed));
    return address.search;
}

export function showSeed(seed) {
    session.seed = seed;
    session.seedDrawn = drawing;
    const line = document.getElementById("seed");
    line.textContent = "";
    if (drawing) {
        line.append(words.seedDrawn(seed));
        const again = document.createElement("a");
        again.href = addressWithSeed(seed);
        again.textContent = words.sameRunAgain;
        line.append(again);
    } else if (student !== null && student.seed === seed) {
        line.append(words.seedForStudent(seed, student.base, student.number));
    } else {
        line.append(words.seedFromAddress(seed));
    }
}
