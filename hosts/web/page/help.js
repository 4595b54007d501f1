// The page's help: a dialog over the page with the program's keys, the mouse and touch, the
// page's own keys, the address's options, the languages and the record's columns, in the page's
// language. The Help button or F1 opens it; Esc, F1 or Close closes it, and the keyboard goes
// back where it was. The program sees none of these keys.
import { kHelpKey, kRecordColumns } from "../protocol.js";
import { plain } from "./keys.js";

export function setUpHelp(words, pageKeys) {
    const dialog = document.getElementById("help-dialog");
    const body = document.getElementById("help-body");
    const openButton = document.getElementById("help-open");
    const closeButton = document.getElementById("help-close");
    body.innerHTML = words.helpDialog(pageKeys, kRecordColumns);
    let returnTo = null;

    function show() {
        if (dialog.open) {
            return;
        }
        returnTo = document.activeElement;
        dialog.showModal();
        closeButton.focus();
    }
    function hide() {
        if (dialog.open) {
            dialog.close();
        }
    }
    dialog.addEventListener("close", () => {
        if (returnTo !== null && returnTo.isConnected) {
            returnTo.focus({ preventScroll: true });
        }
        returnTo = null;
    });
    openButton.addEventListener("click", show);
    closeButton.addEventListener("click", hide);
    // A click on the backdrop, outside the dialog's box, closes it too.
    dialog.addEventListener("click", (event) => {
        if (event.target === dialog) {
            hide();
        }
    });
    // Taken before anything else hears the key, wherever the focus is.
    window.addEventListener(
        "keydown",
        (event) => {
            if (event.key === kHelpKey && plain(event)) {
                event.preventDefault();
                event.stopImmediatePropagation();
                if (dialog.open) {
                    hide();
                } else {
                    show();
                }
            }
        },
        true
    );
    return { dialog, show, hide };
}
