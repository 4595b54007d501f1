// The page's help: a dialog over the page with the program's keys, the mouse and touch, the
// page's own keys, the address's options, the languages and the record's columns, in the page's
// language. The Help button or F1 opens it; Esc, F1 or Close closes it, and the keyboard goes
// back where it was. The program sees none of these keys.
import { kHelpKey, kRecordColumns } from "../protocol.js";
import { keyedDialog } from "./dialog.js";

export function setUpHelp(words, pageKeys) {
    const dialog = document.getElementById("help-dialog");
    const body = document.getElementById("help-body");
    const openButton = document.getElementById("help-open");
    const closeButton = document.getElementById("help-close");
    body.innerHTML = words.helpDialog(pageKeys, kRecordColumns);
    const { show, hide } = keyedDialog({ dialog, closeButton, key: kHelpKey, focus: closeButton });
    openButton.addEventListener("click", () => show());
    return { dialog, show, hide };
}
