// The picture's placement as the page reads the host's numbers, and the device pixels a changed
// part of the frame reaches on the canvas.
import assert from "node:assert/strict";
import { test } from "node:test";
import { pageModule } from "./modules.mjs";

const { coverOf, decodePlace, kFilterReach, placeBeforeTheRule, sameCover } =
    await pageModule("page/placement.js");
const { kFrameHeight, kFrameWidth } = await pageModule("protocol.js");

test("the host's six numbers are the place the picture module reads, the flag a boolean", () => {
    const cases = [
        {
            numbers: [80, 100, 1280, 800, 2, 0],
            place: { x: 80, y: 100, width: 1280, height: 800, scale: 2, smooth: false },
        },
        {
            numbers: [0, 7, 1000, 625, 2, 1],
            place: { x: 0, y: 7, width: 1000, height: 625, scale: 2, smooth: true },
        },
        {
            numbers: [0, 0, 0, 0, 0, 0],
            place: { x: 0, y: 0, width: 0, height: 0, scale: 0, smooth: false },
        },
    ];
    for (const { numbers, place } of cases) {
        assert.deepEqual(decodePlace(Int32Array.from(numbers)), place, numbers.join(" "));
    }
});

test("a changed rectangle covers its device pixels and the filter's reach, inside the picture", () => {
    const twice = { width: 2 * kFrameWidth, height: 2 * kFrameHeight };
    const reduced = { width: 1000, height: 625 };
    const cases = [
        {
            what: "a cell in the middle, at twice the size",
            dirty: { x: 320, y: 200, width: 8, height: 16 },
            place: twice,
            cover: {
                left: 2 * (320 - kFilterReach),
                top: 2 * (200 - kFilterReach),
                width: 2 * (8 + 2 * kFilterReach),
                height: 2 * (16 + 2 * kFilterReach),
            },
        },
        {
            what: "a cell at the top left corner stops at the picture's edge",
            dirty: { x: 0, y: 0, width: 8, height: 16 },
            place: twice,
            cover: {
                left: 0,
                top: 0,
                width: 2 * (8 + kFilterReach),
                height: 2 * (16 + kFilterReach),
            },
        },
        {
            what: "a cell at the bottom right corner stops at the picture's edge",
            dirty: { x: kFrameWidth - 8, y: kFrameHeight - 16, width: 8, height: 16 },
            place: twice,
            cover: {
                left: 2 * (kFrameWidth - 8 - kFilterReach),
                top: 2 * (kFrameHeight - 16 - kFilterReach),
                width: 2 * (8 + kFilterReach),
                height: 2 * (16 + kFilterReach),
            },
        },
        {
            what: "a reduced picture rounds outwards to whole device pixels",
            dirty: { x: 1, y: 1, width: 1, height: 1 },
            place: reduced,
            cover: { left: 0, top: 0, width: Math.ceil(5 * 1.5625), height: Math.ceil(5 * 1.5625) },
        },
        {
            what: "the whole frame is the whole picture",
            dirty: { x: 0, y: 0, width: kFrameWidth, height: kFrameHeight },
            place: reduced,
            cover: { left: 0, top: 0, width: 1000, height: 625 },
        },
        {
            what: "a picture of no size has nothing to cover",
            dirty: { x: 10, y: 10, width: 8, height: 16 },
            place: { width: 0, height: 0 },
            cover: null,
        },
    ];
    for (const { what, dirty, place, cover } of cases) {
        assert.deepEqual(coverOf(dirty, place), cover, what);
    }
});

test("two covers are the same only when both exist and agree in every number", () => {
    const cover = { left: 1, top: 2, width: 3, height: 4 };
    assert.equal(sameCover(cover, { ...cover }), true);
    for (const name of Object.keys(cover)) {
        assert.equal(sameCover(cover, { ...cover, [name]: cover[name] + 1 }), false, name);
    }
    assert.equal(sameCover(null, cover), false);
    assert.equal(sameCover(cover, null), false);
    assert.equal(sameCover(null, null), false);
});

test("before the host's rule, a picture takes the largest whole scale, or shrinks smoothly to fit", () => {
    const cases = [
        { room: 1, place: { width: 1, height: 0, scale: 1, smooth: true } },
        { room: 390, place: { width: 390, height: 243, scale: 1, smooth: true } },
        { room: 639, place: { width: 639, height: 399, scale: 1, smooth: true } },
        { room: 640, place: { width: 640, height: 400, scale: 1, smooth: false } },
        { room: 1279, place: { width: 640, height: 400, scale: 1, smooth: false } },
        { room: 1920, place: { width: 1920, height: 1200, scale: 3, smooth: false } },
    ];
    for (const { room, place } of cases) {
        assert.deepEqual(placeBeforeTheRule(room), { x: 0, y: 0, ...place }, `room ${room}`);
    }
});
