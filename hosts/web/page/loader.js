// The page's first script, before the program is fetched: it chooses the language, puts the
// page's words in place, shows the failures that need no fetch to see, starts fetching the
// program (zepha.wasm beside zepha.js) and sets up the lab's panel.
import { accessibleName, askedLanguage, tableLanguage, wordsFor } from "../words/words.js";
import { showFailure } from "./failure.js";
import { startLab } from "../lab/panel.js";
import { setUpHelp } from "./help.js";
import { setUpShare } from "./share.js";
import { startOffline } from "./offline.js";
import {
    kFrameHeight,
    kFrameWidth,
    kFullScreenKey,
    kHelpKey,
    kKeyOfControl,
    kScreenshotKey,
    kShareKey,
    kTheoryKey,
} from "../protocol.js";

// The keys the page's words name: the machine controls' by the control's name, and the page's own.
const kPageKeys = Object.freeze({
    ...kKeyOfControl,
    screenshot: kScreenshotKey,
    fullScreen: kFullScreenKey,
    help: kHelpKey,
    share: kShareKey,
    theory: kTheoryKey,
});

// A word of the table as the page shows it: a text, or what a word made of the page's keys and
// the picture's size says.
function said(word) {
    return typeof word === "function" ? word(kPageKeys, kFrameWidth, kFrameHeight) : word;
}

const language = askedLanguage(
    window.location.search,
    (navigator.languages && navigator.languages[0]) || navigator.language
);
const words = wordsFor(language);
const shownLanguage = tableLanguage(language);
// The program's side of the page (chosen_words.js) takes these.
window.zephaLanguage = language;
window.zephaWords = words;
window.zephaEnglishWords = wordsFor("en");
window.zephaFail = showFailure;
// The build each file of the page comes from: esbuild writes the project's version in.
/* global ZEPHA_VERSION */
window.zephaVersions = Object.assign(window.zephaVersions || {}, { page: ZEPHA_VERSION });

// The page in its language: the words of the controls, the help in that language, and the
// switch to the other, which reloads the page and so starts the program afresh.
function putWords() {
    document.documentElement.lang = shownLanguage;
    document.title = words.title;
    for (const element of document.querySelectorAll("[data-word]")) {
        element.textContent = words[element.dataset.word];
    }
    for (const element of document.querySelectorAll("[data-word-label]")) {
        element.setAttribute("aria-label", words[element.dataset.wordLabel]);
    }
    // The machine controls are named by the words they show and their English names, for
    // assistive technology and tests; the tooltip says what each does and its key.
    for (const element of document.querySelectorAll("[data-word-name]")) {
        element.setAttribute(
            "aria-label",
            accessibleName(element.textContent, window.zephaEnglishWords[element.dataset.wordName])
        );
    }
    for (const element of document.querySelectorAll("[data-word-title]")) {
        element.title = said(words[element.dataset.wordTitle]);
    }
    // The help in the page's language, its link to the source where the page says the source is.
    const help = document.getElementById("help");
    help.lang = shownLanguage;
    help.dataset.language = shownLanguage;
    help.innerHTML = said(words.help);
    for (const link of help.querySelectorAll("a[data-source]")) {
        link.href = help.dataset.source;
        link.removeAttribute("data-source");
    }
    const other = new URL(window.location.href);
    other.searchParams.set("lang", words.otherLanguage);
    const link = document.getElementById("language");
    link.href = other.search;
    link.textContent = words.otherLanguageName;
    link.lang = words.otherLanguage;
    // The web app manifest in the page's language (names, description, start address).
    if (shownLanguage !== "en") {
        document.querySelector('link[rel="manifest"]').href =
            `manifest-${shownLanguage}.webmanifest`;
    }
}

// Before the program's code is fetched, the failures that need no fetch to see: the page
// opened from the file system, where the browser fetches nothing, and a browser without
// WebAssembly. A zepha.js the server does not have ends here too.
function loadProgram() {
    if (window.location.protocol === "file:") {
        showFailure(words.fromFileSystem);
        return;
    }
    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
        showFailure(words.noWebAssembly);
        return;
    }
    // The program's code is fetched now, beside zepha.js rather than after it, and the
    // program's side of the page compiles it as it streams in.
    const wasm = fetch("zepha.wasm", { credentials: "same-origin" });
    wasm.catch(() => {}); // the program's side reports a failure in words; no second report here
    window.zephaWasmResponse = wasm;
    const script = document.createElement("script");
    script.src = "zepha.js";
    script.onerror = () => {
        // A script element does not tell why it failed; a second look asks the server.
        fetch("zepha.js", { method: "HEAD", cache: "no-store" }).then(
            (response) =>
                showFailure(words.missingFile("zepha.js", response.ok ? null : response.status)),
            () => showFailure(words.unreachable("zepha.js"))
        );
    };
    document.body.append(script);
}

// The bar's "Many runs" brings the lab's panel into view and gives it the keyboard.
function leadToLab() {
    const lab = document.getElementById("lab");
    document.getElementById("to-lab").addEventListener("click", () => {
        lab.scrollIntoView({ block: "start" });
        lab.focus({ preventScroll: true });
    });
}

putWords();
window.zephaHelp = setUpHelp(words, kPageKeys);
window.zephaShare = setUpShare(words, shownLanguage);
loadProgram();
startOffline();
window.zephaLab = startLab(words.lab, shownLanguage);
leadToLab();
