// The page's side of the protocol as the protocol tool writes it from page_protocol.h: codes
// the host can tell apart, and the two views of the machine controls' keys in agreement.
import assert from "node:assert/strict";
import { test } from "node:test";
import { pageModule } from "./modules.mjs";

const protocol = await pageModule("protocol.js");

test("every event kind, control and picture rule has a code of its own; 0 is none", () => {
    for (const name of ["kEvent", "kControl", "kPixelRule"]) {
        const codes = Object.values(protocol[name]);
        assert.ok(codes.length > 0, name);
        assert.equal(new Set(codes).size, codes.length, `${name}: distinct codes`);
        assert.ok(codes.every(Number.isInteger), name);
    }
    assert.ok(!Object.values(protocol.kEvent).includes(0), "no event is the empty queue's 0");
    assert.ok(!Object.values(protocol.kControl).includes(0), "no control is 0, none pressed");
});

test("the machine controls' keys work the controls that are named by them, both ways", () => {
    const keys = [...protocol.kControlKeys.keys()];
    assert.deepEqual(keys.sort(), ["F10", "F7", "F8", "F9"]);
    for (const [key, code] of protocol.kControlKeys) {
        const [name] = Object.entries(protocol.kControl).find(([, c]) => c === code) ?? [];
        assert.ok(name !== undefined, `${key} works a control of the bar`);
        assert.equal(protocol.kKeyOfControl[name], key, name);
    }
    assert.equal(Object.keys(protocol.kKeyOfControl).length, protocol.kControlKeys.size);
    // The page's own keys are none of the machine controls'.
    for (const key of [protocol.kScreenshotKey, protocol.kFullScreenKey, protocol.kTheoryKey]) {
        assert.ok(!protocol.kControlKeys.has(key), key);
    }
});

test("a placement is six numbers with names of their own, the last a flag", () => {
    const names = protocol.kPlaceFields.map((field) => field.name);
    assert.equal(names.length, 6);
    assert.equal(new Set(names).size, names.length);
    assert.deepEqual(
        protocol.kPlaceFields.filter((field) => field.flag).map((field) => field.name),
        ["smooth"]
    );
});

test("the chart colours are CSS colours of the device's levels", () => {
    for (const [name, colour] of Object.entries(protocol.kChartColours)) {
        const match = /^rgb\((\d+), (\d+), (\d+)\)$/.exec(colour);
        assert.ok(match, `${name}: ${colour}`);
        // Levels 0 to 15, 17 apart as bytes.
        for (const byte of match.slice(1).map(Number)) {
            assert.equal(byte % 17, 0, `${name}: ${colour}`);
        }
    }
});
