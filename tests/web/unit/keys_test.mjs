// The machine's key codes for the keys the browser reports, and the keys that stay the page's.
import assert from "node:assert/strict";
import { test } from "node:test";
import { pageModule } from "./modules.mjs";

const { keyCode, onScreenKeyCode, plain } = await pageModule("page/keys.js");

// A keydown event as the browser reports it: the key, with no modifier unless given.
function press(key, modifiers = {}) {
    return {
        key,
        ctrlKey: false,
        altKey: false,
        metaKey: false,
        shiftKey: false,
        isComposing: false,
        ...modifiers,
    };
}

test("each key the program reads gets the machine's code; the browser's and the page's get none", () => {
    const cases = [
        // The machine's codes of the keys that are not characters (Enter is 28, as in the window).
        { key: "Enter", code: 28 },
        { key: "Escape", code: 27 },
        { key: "Backspace", code: 8 },
        { key: "ArrowUp", code: 11 },
        { key: "ArrowDown", code: 10 },
        { key: "ArrowLeft", code: 8 },
        { key: "ArrowRight", code: 12 },
        // Printable ASCII gives its own code, at both ends of the range.
        { key: " ", code: 32 },
        { key: "a", code: 97 },
        { key: "E", code: 69 },
        { key: "~", code: 126 },
        { key: "1", code: 49, modifiers: { shiftKey: true } },
        // AltGr arrives as Control and Alt together, and types its character.
        { key: "@", code: 64, modifiers: { ctrlKey: true, altKey: true } },
        // Outside ASCII, and keys with a name the machine has no code for.
        { key: "é", code: null },
        { key: "あ", code: null },
        { key: "Tab", code: null },
        { key: "F9", code: null },
        { key: "Shift", code: null },
        // The browser's shortcuts, and a key that composes text in an input method.
        { key: "c", code: null, modifiers: { ctrlKey: true } },
        { key: "d", code: null, modifiers: { altKey: true } },
        { key: "r", code: null, modifiers: { metaKey: true } },
        { key: "Enter", code: null, modifiers: { isComposing: true } },
    ];
    for (const { key, code, modifiers } of cases) {
        assert.equal(keyCode(press(key, modifiers)), code, `${key} ${JSON.stringify(modifiers)}`);
    }
});

test("only a key with no modifier at all works one of the page's commands", () => {
    assert.equal(plain(press("F9")), true);
    for (const modifier of ["ctrlKey", "altKey", "metaKey", "shiftKey"]) {
        assert.equal(plain(press("F9", { [modifier]: true })), false, modifier);
    }
});

test("an on-screen key sends what the physical key it names sends", () => {
    assert.equal(onScreenKeyCode({ key: "Enter" }), keyCode(press("Enter")));
    assert.equal(onScreenKeyCode({ key: "Backspace" }), keyCode(press("Backspace")));
    assert.equal(onScreenKeyCode({ code: "49" }), keyCode(press("1")));
    assert.equal(onScreenKeyCode({ code: "32" }), keyCode(press(" ")));
});
