// The page's words in the language of this start: one table per language (en.js, ja.js), and
// the one rule for which table a language code gets.
import { en } from "./en.js";
import { ja } from "./ja.js";

// Every language the page speaks, by its code.
export const kTables = Object.freeze({ en, ja });

// The table a language code speaks in: its own when the page has one, else English.
export function tableLanguage(code) {
    return Object.hasOwn(kTables, code) ? code : "en";
}

export function wordsFor(code) {
    return kTables[tableLanguage(code)];
}

// The language the address asks for (?lang=), else the browser's first choice: Japanese when
// that is Japanese, English otherwise. A code the program does not know is refused by its
// command line, and the page then speaks English.
export function askedLanguage(search, preferred) {
    const asked = new URLSearchParams(search).get("lang");
    if (asked !== null) {
        return asked;
    }
    return /^ja(-|$)/i.test(preferred ?? "") ? "ja" : "en";
}

// The name a control gives assistive technology: the words it shows, so that a reader who sees
// them can say them to speech control, and its English name beside them when they are other
// words, so that it answers to the same name in every language.
export function accessibleName(shown, english) {
    return shown.includes(english) ? shown : `${shown} (${english})`;
}
