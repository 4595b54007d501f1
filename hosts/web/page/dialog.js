// What the page's dialogs (help, share) do alike: opened as modal, with the focus on `focus`;
// closed by their Close button, a click on the backdrop, Esc (the browser's own) or their key,
// which opens them too, wherever the focus is and before anything else hears it; and on closing
// the keyboard goes back where it was. `prepare`, when given, fills the dialog in before it opens.
import { plain } from "./keys.js";

export function keyedDialog({ dialog, closeButton, key, focus, prepare }) {
    let returnTo = null;

    function show(...args) {
        if (dialog.open) {
            return;
        }
        prepare?.(...args);
        returnTo = document.activeElement;
        dialog.showModal();
        focus.focus();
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
    closeButton.addEventListener("click", hide);
    dialog.addEventListener("click", (event) => {
        if (event.target === dialog) {
            hide();
        }
    });
    window.addEventListener(
        "keydown",
        (event) => {
            if (event.key === key && plain(event)) {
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
    return { show, hide };
}
