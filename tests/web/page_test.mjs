// The web page in a real browser: the system's Chromium, driven by playwright-core, loads the
// built site from a loopback server and is used as a person would use it: a whole session typed
// in each display mode, both button bars clicked, a bar tapped, and the canvas checked at pixels
// whose colours the program always draws there (the windows' outlines and frames, the navy axes,
// the buttons' light and shaded edges); then the end of the program and its new start.
//
// node page_test.mjs [SITE]   (SITE defaults to build-web/site; CHROMIUM names the browser)
// ZEPHA_WEB_SCREENSHOT=FILE.png also writes a picture of the page with a finished run (seed
// 1234, real-time movement, 1000 collisions).
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { kRunMs, kSettleMs, kSite, settle, typeForm, useSite } from "./helpers.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));

const kWidth = 640;
const kHeight = 400;

// Colour numbers as the frame shows them: levels 0-15 times 17.
const kBlack = [0, 0, 0];
const kNavy = [0, 0, 170];
const kGrey = [187, 187, 187];
const kDarkGrey = [102, 102, 102];
const kWhite = [255, 255, 255];

// Two parameter sets for the form: mt, mb, ut, vb, ai, ax, ch and, in mode 1, no.
const kMovementForm = ["1", "10", "5", "1", "90", "0", "1", "100"];
const kSplitForm = ["1", "10", "5", "1", "0", "0", "2"];

// The page and the program speak the browser's preferred language; these browsers prefer
// English unless a test asks for another, and the tests of the program's Japanese ask for it
// in the address.
const site = useSite({ page: { viewport: { width: 800, height: 600 } } });
const { newContext, openPage } = site;

// A pixel of the frame as the program drew it (640 x 400), whatever the canvas's scale.
async function pixel(page, x, y) {
    return page.evaluate(([x, y]) => window.Module.zephaPage.framePixel(x, y), [x, y]);
}

const rgb = (colour) => `(${colour.join(", ")})`;

// Each case is [x, y, expected colour]; every mismatch is named with its pixel.
async function expectPixels(page, what, cases) {
    const mismatches = [];
    for (const [x, y, expected] of cases) {
        const actual = await pixel(page, x, y);
        if (actual.join() !== expected.join()) {
            mismatches.push(`pixel (${x}, ${y}): expected ${rgb(expected)}, actual ${rgb(actual)}`);
        }
    }
    assert.deepEqual(mismatches, [], `${what}:\n  ${mismatches.join("\n  ")}`);
}

async function waitForPixel(page, x, y, expected, what) {
    try {
        await page.waitForFunction(
            ([x, y, expected]) => {
                const data = window.Module.zephaPage.framePixel(x, y);
                return (
                    data[0] === expected[0] && data[1] === expected[1] && data[2] === expected[2]
                );
            },
            [x, y, expected],
            { timeout: kSettleMs, polling: 20 }
        );
    } catch {
        const actual = await pixel(page, x, y);
        assert.fail(
            `${what}: pixel (${x}, ${y}) never became ${rgb(expected)}; it is ${rgb(actual)}`
        );
    }
}

// The page position of the centre of a frame pixel, whatever the canvas's scale.
async function pagePoint(page, x, y) {
    const box = await page.locator("#screen").boundingBox();
    return {
        x: box.x + ((x + 0.5) * box.width) / kWidth,
        y: box.y + ((y + 0.5) * box.height) / kHeight,
    };
}

async function key(page, name) {
    await page.keyboard.press(name);
    await settle(page);
}

const kBackdropAndFrame = [
    [0, 0, kGrey],
    [1, 0, kGrey],
    [2, 1, kGrey],
    [2, 0, kBlack],
    [3, 0, kBlack],
    [0, 1, kBlack],
    [10, 10, kBlack], // the main window's outer outline
    [11, 11, kGrey], // its frame
];
const kRAxes = [
    [50, 200, kNavy],
    [300, 350, kNavy],
];

// Button 1 of a bar whose left edge is `left` and right edge `right`: its light and shaded edges.
function bevel(left, right, raised) {
    return [
        [left + 1, 251, raised ? kWhite : kDarkGrey],
        [right - 1, 279, raised ? kDarkGrey : kWhite],
    ];
}

async function expectEnded(page) {
    await page.waitForFunction(() => window.Module.zephaPage.state.ended, null, {
        timeout: kSettleMs,
    });
    const state = await page.evaluate(() => ({ ...window.Module.zephaPage.state }));
    assert.equal(state.status, 1, "every end of the program has status 1");
    assert.equal(await page.locator("#offer").isVisible(), true, "the page offers to start again");
    const offerText = await page.locator("#offer").innerText();
    assert.match(offerText, /ended/);
    assert.doesNotMatch(offerText, /status/, "no exit status for the reader");
}

async function startAgain(page, starts) {
    await page.locator("#start-again").click();
    await page.waitForFunction((n) => window.Module.zephaPage.state.starts === n, starts);
    await settle(page);
    assert.equal(await page.locator("#offer").isVisible(), false);
}

test("sessions in both modes, both bars clicked, the end and a new start", async () => {
    const { page, problems } = await openPage("?seed=1234");

    await expectPixels(page, "the start-up desktop", kBackdropAndFrame);
    assert.equal(await page.evaluate(() => window.Module.zephaPage.state.seed), 1234);
    assert.match(await page.locator("#seed").innerText(), /Seed 1234\b/);

    // Real-time movement, 100 collisions, paced.
    await typeForm(page, kMovementForm);
    await expectPixels(page, "the confirmation bar, raised", bevel(90, 190, true));

    const tonesBefore = await page.evaluate(() => window.Module.zephaPage.state.tones.length);
    const bellsBefore = await page.evaluate(() => window.Module.zephaPage.state.bells);
    await key(page, "q");
    const bellsAfter = await page.evaluate(() => window.Module.zephaPage.state.bells);
    assert.equal(bellsAfter - bellsBefore, 2, "a key no table lists rings the bell twice");
    // The keys typed so far let the page sound; the two bells are two tones, the second 80 ms of
    // tone and 40 ms of silence after the first.
    const tones = (await page.evaluate(() => window.Module.zephaPage.state.tones)).slice(
        tonesBefore
    );
    assert.equal(tones.length, 2, "each bell is a tone of its own");
    assert.ok(Math.abs(tones[1] - tones[0] - 0.12) < 1e-6, `tones start at ${tones.join(", ")} s`);

    const ok = await pagePoint(page, 140, 265);
    await page.mouse.move(ok.x, ok.y);
    await page.mouse.down();
    await waitForPixel(page, 91, 251, kDarkGrey, "OK pressed");
    await expectPixels(page, "the confirmation bar, OK pressed", bevel(90, 190, false));
    await page.mouse.up();
    await page.keyboard.press("Space"); // the other page comes on view during the run
    await settle(page, kRunMs);
    await expectPixels(page, "the R page after space", [
        ...kRAxes,
        [10, 10, kBlack],
        [11, 11, kGrey],
    ]);

    await key(page, "a"); // the closing menu, over the R page
    await expectPixels(page, "the result-menu bar, raised", bevel(80, 170, true));
    const graph = await pagePoint(page, 125, 265);
    await page.mouse.move(graph.x, graph.y);
    await page.mouse.down();
    await waitForPixel(page, 81, 251, kDarkGrey, "Graph pressed");
    await expectPixels(page, "the result-menu bar, Graph pressed", bevel(80, 170, false));
    await page.mouse.up();
    await settle(page);
    await expectPixels(page, "the plot page alone", [
        [10, 10, kBlack],
        [626, 220, kNavy], // the ends of the cross of axes
        [319, 386, kNavy],
    ]);

    await key(page, "a"); // the menu again, now on the plot page
    const end = await pagePoint(page, 335, 265);
    await page.mouse.click(end.x, end.y);
    await settle(page);
    await expectPixels(page, "the farewell screen", [
        [0, 0, kBlack],
        [10, 10, kBlack],
    ]);
    await page.keyboard.press("a");
    await expectEnded(page);
    const farewellShown = await page.evaluate(() => {
        const data = window.Module.zephaPage
            .frameImage()
            .data.subarray(160 * 640 * 4, 208 * 640 * 4);
        return data.some((level, index) => index % 4 !== 3 && level !== 0);
    });
    assert.ok(farewellShown, "the page keeps the last frame, the farewell lines");

    // A fresh start: the first screen again, with the same seed.
    await startAgain(page, 2);
    await expectPixels(page, "the start-up desktop after a new start", kBackdropAndFrame);
    assert.equal(await page.evaluate(() => window.Module.zephaPage.state.seed), 1234);

    // X/Y split, 550 collisions, keys only: end, then "N" to the end question brings the form back.
    await typeForm(page, kSplitForm);
    await key(page, "x");
    await page.keyboard.type("n");
    await key(page, "Enter");
    await expectPixels(page, "the data-entry window, bar gone", [[90, 250, kWhite]]);
    await typeForm(page, kSplitForm);
    await key(page, "Enter"); // code 28 is OK
    await settle(page, kRunMs);
    await key(page, "a");
    await key(page, "r");
    await expectPixels(page, "the R page alone", kRAxes);
    await key(page, "a");
    await key(page, "x");
    await page.keyboard.press("a");
    await expectEnded(page);

    assert.deepEqual(problems, [], "no script errors on the page");
});

test("a tap on the bar, Y to the end question, a new start and a run at full speed", async () => {
    const { page, problems } = await openPage("?seed=1234&speed=0", { hasTouch: true });

    await typeForm(page, kMovementForm);
    const endButton = await pagePoint(page, 420, 265);
    await page.touchscreen.tap(endButton.x, endButton.y);
    await settle(page);
    await page.keyboard.type("Y");
    await page.keyboard.press("Enter");
    await expectEnded(page);

    await startAgain(page, 2);
    await expectPixels(page, "the start-up desktop after a new start", kBackdropAndFrame);
    await typeForm(page, [...kMovementForm.slice(0, -1), "1000"]);
    const ok = await pagePoint(page, 140, 265);
    await page.touchscreen.tap(ok.x, ok.y);
    await settle(page, kRunMs);
    await expectPixels(page, "the plot page after the run", [
        [10, 10, kBlack],
        [626, 220, kNavy],
    ]);
    if (process.env.ZEPHA_WEB_SCREENSHOT) {
        await page.locator("#top").screenshot({ path: process.env.ZEPHA_WEB_SCREENSHOT });
    }

    assert.deepEqual(problems, [], "no script errors on the page");
});

test("without a seed in the address the page's own is shown, with a link to the same run", async () => {
    const { page, problems } = await openPage("");
    const seed = await page.evaluate(() => window.Module.zephaPage.state.seed);
    assert.equal(typeof seed, "number");
    assert.match(
        await page.locator("#seed").innerText(),
        new RegExp(`Seed ${seed}, drawn at random`)
    );
    assert.equal(await page.locator("#seed a").getAttribute("href"), `?seed=${seed}`);
    assert.deepEqual(problems, [], "no script errors on the page");
});

test("the source link leads to the program's source, served beside the page", async () => {
    const { page } = await openPage("?seed=1");
    const href = await page.locator("a", { hasText: "Source" }).getAttribute("href");
    const response = await page.request.get(new URL(href, page.url()).href);
    assert.equal(response.status(), 200, `the source link ${href} answers`);
    assert.ok((await response.body()).length > 1000, "the source is not empty");
});

test("an address with an unusable seed is refused in words, and nothing starts", async () => {
    for (const [query, value] of [
        ["?seed=70000", "70000"],
        ["?seed=abc", "abc"],
        ["?speed=-1", "-1"],
    ]) {
        const context = await newContext();
        const page = await context.newPage();
        await page.goto(site.address + query);
        await page.locator("#offer").waitFor({ state: "visible", timeout: kSettleMs });
        const text = await page.locator("#offer-text").innerText();
        const option = query.slice(1, query.indexOf("="));
        assert.ok(
            text.includes(`${option}=${value}`),
            `${query}: the address's own words: ${text}`
        );
        assert.match(text, /whole number/, `${query}: what would do: ${text}`);
        assert.doesNotMatch(
            text,
            /--|bad value|zepha:/,
            `${query}: no command-line wording: ${text}`
        );
        assert.equal(await page.evaluate(() => window.Module.zephaPage.state.starts), 0);
        assert.equal(await page.locator("#start-again").isVisible(), false);
        await context.close();
    }
});

test("the page's runs are the native build's, bit for bit (the pinned fingerprints)", async () => {
    const runs = fs
        .readFileSync(path.join(here, "..", "fixtures", "determinism", "runs.txt"), "utf8")
        .split("\n")
        .filter((line) => line.trim() !== "" && !line.startsWith("#"))
        .map((line) => line.trim().split(/\s+/));
    assert.ok(runs.length >= 3, "the pinned runs are there");
    const { page, problems } = await openPage("?seed=1");
    for (const [name, mt, mb, ut, vb, ai, ax, seed, collisions, expected] of runs) {
        const actual = await page.evaluate(
            (args) => window.Module.zephaPage.fingerprint(...args),
            [mt, mb, ut, vb, ai, ax, seed, collisions].map(Number)
        );
        assert.equal(actual, expected, `run ${name}`);
    }
    assert.deepEqual(problems, [], "no script errors on the page");
});

// ---- The picture on every screen -------------------------------------------------------------

// The bar of the page's controls above the picture, on a window wide enough for one line: the
// 44 px buttons and 4 px above and below them. The picture has the rest of the window.
const kBarHeight = 52;

// Each case: a window, its device scale, and where the picture must be, in device pixels inside
// the stage, by the placing rule: a whole scale when its picture is at least nine tenths of the
// fitted height, otherwise the next whole scale reduced to the fitted size (`scale` is the
// whole scale drawn, `smooth` that a reduction follows). The stage is the window below the bar,
// counted in whole device pixels; `bar` says when its height is known to be one line.
const kPictures = [
    // 1920 x 1028 below the bar: 2x would be 800 of 1028 rows, so 3x reduced to 1028 rows.
    {
        what: "1920x1080 at 1",
        viewport: [1920, 1080],
        scale: 1,
        bar: true,
        place: { x: 137, y: 0, width: 1645, height: 1028, scale: 3, smooth: true },
    },
    // 3840 x 2108: 5x is 2000 of 2108 rows, more than nine tenths: whole pixels.
    {
        what: "3840x2160 at 1",
        viewport: [3840, 2160],
        scale: 1,
        bar: true,
        place: { x: 320, y: 54, width: 3200, height: 2000, scale: 5, smooth: false },
    },
    // A laptop's browser window: 638 rows, at least 560 CSS px of picture.
    {
        what: "1280x690 at 1",
        viewport: [1280, 690],
        scale: 1,
        bar: true,
        tallestCss: 560,
        place: { x: 129, y: 0, width: 1021, height: 638, scale: 2, smooth: true },
    },
    // 1366 x 716 CSS px are 1707.5 x 895 device pixels; the half pixel is given up.
    {
        what: "1366x768 at 1.25",
        viewport: [1366, 768],
        scale: 1.25,
        bar: true,
        place: { x: 137, y: 0, width: 1432, height: 895, scale: 3, smooth: true },
    },
    {
        what: "1366x768 at 1.25, whole pixels only",
        viewport: [1366, 768],
        scale: 1.25,
        bar: true,
        wholeOnly: true,
        place: { x: 213, y: 47, width: 1280, height: 800, scale: 2, smooth: false },
    },
    // 200 % zoom on a 2560 x 1600 screen: 2560 x 1496 device pixels below the bar.
    {
        what: "1280x800 at 2",
        viewport: [1280, 800],
        scale: 2,
        bar: true,
        place: { x: 83, y: 0, width: 2394, height: 1496, scale: 4, smooth: true },
    },
    // Phones upright, with their on-screen keys: the width decides.
    {
        what: "390x844 at 3, a phone",
        viewport: [390, 844],
        scale: 3,
        touch: true,
        place: { x: 0, width: 1170, height: 731, scale: 2, smooth: true },
    },
    // 412 CSS px are 1081.5 device pixels: 1081 of them, 676 rows.
    {
        what: "412x915 at 2.625, a phone",
        viewport: [412, 915],
        scale: 2.625,
        touch: true,
        place: { x: 0, width: 1081, height: 676, scale: 2, smooth: true },
    },
    // Narrower than the picture: all of it inside, reduced.
    {
        what: "600x800 at 1, a narrow window",
        viewport: [600, 800],
        scale: 1,
        place: { x: 0, width: 600, height: 375, scale: 1, smooth: true },
    },
    {
        what: "390x844 at 1, a narrower window",
        viewport: [390, 844],
        scale: 1,
        place: { x: 0, width: 390, height: 244, scale: 1, smooth: true },
    },
];

function contextFor(picture) {
    const options = {
        viewport: { width: picture.viewport[0], height: picture.viewport[1] },
        deviceScaleFactor: picture.scale,
    };
    if (picture.touch) {
        options.isMobile = true;
        options.hasTouch = true;
    }
    return options;
}

// What the canvas shows against what the screen shows. The screenshot is taken a few device
// pixels larger than the canvas and searched for the offset where they agree best, so that a
// rounding of the capture's own position cannot pass for a blurred canvas.
async function screenAgainstCanvas(page) {
    const { box, ratio, viewport } = await page.evaluate(() => {
        const b = document.getElementById("screen").getBoundingClientRect();
        return {
            box: { x: b.left, y: b.top, width: b.width, height: b.height },
            ratio: window.devicePixelRatio,
            viewport: [window.innerWidth, window.innerHeight],
        };
    });
    const margin = 2 / ratio;
    const left = Math.max(0, box.x - margin);
    const top = Math.max(0, box.y - margin);
    const clip = {
        x: left,
        y: top,
        width: Math.min(viewport[0], box.x + box.width + margin) - left,
        height: Math.min(viewport[1], box.y + box.height + margin) - top,
    };
    const shot = await page.screenshot({ clip, scale: "device", caret: "initial" });
    return page.evaluate(async (base64) => {
        const picture = new Image();
        picture.src = "data:image/png;base64," + base64;
        await picture.decode();
        const copy = document.createElement("canvas");
        copy.width = picture.naturalWidth;
        copy.height = picture.naturalHeight;
        const copyContext = copy.getContext("2d");
        copyContext.drawImage(picture, 0, 0);
        const shown = copyContext.getImageData(0, 0, copy.width, copy.height).data;
        const canvas = document.getElementById("screen");
        const drawn = window.Module.zephaPage.shownPicture().data;
        // Canvas pixels that fall outside the capture (a canvas that touches the window's edge
        // leaves no margin there) are not compared; all others must agree.
        const compare = (dx, dy, rowStep) => {
            let differing = 0;
            let compared = 0;
            for (let y = 0; y < canvas.height; y += rowStep) {
                const sy = y + dy;
                if (sy >= copy.height) {
                    continue;
                }
                for (let x = 0; x + dx < copy.width && x < canvas.width; ++x) {
                    const a = (sy * copy.width + x + dx) * 4;
                    const b = (y * canvas.width + x) * 4;
                    ++compared;
                    if (
                        shown[a] !== drawn[b] ||
                        shown[a + 1] !== drawn[b + 1] ||
                        shown[a + 2] !== drawn[b + 2]
                    ) {
                        ++differing;
                    }
                }
            }
            return { differing, compared };
        };
        let best = null;
        for (let dy = 0; dy <= 4; ++dy) {
            for (let dx = 0; dx <= 4; ++dx) {
                const sampled = compare(dx, dy, 37).differing;
                if (best === null || sampled < best.sampled) {
                    best = { dx, dy, sampled };
                }
            }
        }
        return {
            ...compare(best.dx, best.dy, 1),
            pixels: canvas.width * canvas.height,
            edge: canvas.width + canvas.height,
        };
    }, shot.toString("base64"));
}

// The canvas against the program's frame: at a whole scale every device pixel is its machine
// pixel's colour exactly; reduced, every device pixel lies within the colours of the machine
// pixels about it, so no shifted, stretched or fringed picture passes.
async function canvasAgainstFrame(page) {
    return page.evaluate(() => {
        const { place } = window.Module.zephaPage.state;
        const frame = window.Module.zephaPage.frameImage().data;
        const canvas = document.getElementById("screen");
        const drawn = window.Module.zephaPage.shownPicture().data;
        let differing = 0;
        let first = null;
        const across = place.width / 640;
        const down = place.height / 400;
        for (let y = 0; y < canvas.height; ++y) {
            for (let x = 0; x < canvas.width; ++x) {
                const at = (y * canvas.width + x) * 4;
                let ok = true;
                if (!place.smooth) {
                    const from =
                        (Math.floor(y / place.scale) * 640 + Math.floor(x / place.scale)) * 4;
                    ok =
                        drawn[at] === frame[from] &&
                        drawn[at + 1] === frame[from + 1] &&
                        drawn[at + 2] === frame[from + 2];
                } else {
                    // The machine pixels under the device pixel and one more on each side, as
                    // far as a filter reducing by up to half reaches; two more where the
                    // picture is reduced below three quarters, which the browser does from a
                    // smaller copy of its own.
                    const reach = Math.min(across, down) < 0.75 ? 2 : 1;
                    const left = Math.max(0, Math.floor(x / across) - reach);
                    const right = Math.min(639, Math.floor((x + 1) / across) + reach);
                    const top = Math.max(0, Math.floor(y / down) - reach);
                    const bottom = Math.min(399, Math.floor((y + 1) / down) + reach);
                    for (let c = 0; c < 3 && ok; ++c) {
                        let low = 255;
                        let high = 0;
                        for (let fy = top; fy <= bottom; ++fy) {
                            for (let fx = left; fx <= right; ++fx) {
                                const level = frame[(fy * 640 + fx) * 4 + c];
                                low = Math.min(low, level);
                                high = Math.max(high, level);
                            }
                        }
                        ok = drawn[at + c] >= low - 2 && drawn[at + c] <= high + 2;
                    }
                }
                if (!ok) {
                    ++differing;
                    first ??= [x, y, Array.from(drawn.slice(at, at + 3))];
                }
            }
        }
        return { differing, first };
    });
}

// Runs `check` on one frame: the page paints no new one (the text cursor blinks) until it is
// done, and the screen shows the latest one before it starts. With `when`, the frame held is
// the first one for which `when()` holds in the page.
async function onOneFrame(page, check, when = () => true) {
    await page.evaluate(async (when) => {
        const holds = new Function(`return (${when})();`);
        await new Promise((resolve, reject) => {
            const started = performance.now();
            const look = () => {
                if (holds()) {
                    resolve();
                } else if (performance.now() - started > 5000) {
                    reject(new Error(`never held: ${when}`));
                } else {
                    setTimeout(look, 5);
                }
            };
            look();
        });
        const shown = window.Module.zephaPage;
        shown.heldPresent = shown.present;
        shown.present = () => {};
        shown.heldBlinkCell = shown.blinkCell;
        shown.blinkCell = () => {};
        for (let turn = 0; turn < 3; ++turn) {
            await new Promise((resolve) => requestAnimationFrame(resolve));
        }
    }, String(when));
    try {
        return await check();
    } finally {
        await page.evaluate(() => {
            const shown = window.Module.zephaPage;
            shown.present = shown.heldPresent;
            shown.blinkCell = shown.heldBlinkCell;
        });
    }
}

// The text cursor blinks at the start, its cell shown by the blink layer over the canvas. The
// screen is compared when the layer holds the other phase of the cursor than the canvas under
// it (a layer not shown cannot pass), and when it shows the cursor's block, not one colour
// throughout (a layer out of place cannot pass); the canvas and its layer against the frame.
async function screenAgainstCanvasAndLayer(page, what) {
    const layerDiffers = () => {
        const shown = window.Module.zephaPage;
        return shown.blinkPicture() !== null && shown.state.blinkPaints % 2 === 1;
    };
    const layerShowsBlock = () => {
        const layer = window.Module.zephaPage.blinkPicture();
        if (layer === null) {
            return false;
        }
        const colour = (at) =>
            (layer.data[at] << 16) | (layer.data[at + 1] << 8) | layer.data[at + 2];
        for (let at = 4; at < layer.data.length; at += 4) {
            if (colour(at) !== colour(0)) {
                return true;
            }
        }
        return false;
    };
    const block = await onOneFrame(page, () => screenAgainstCanvas(page), layerShowsBlock);
    assert.equal(
        block.differing,
        0,
        `${what}: ${block.differing} of ${block.pixels} device pixels differ from the canvas and its blink layer`
    );
    const screen = await onOneFrame(page, () => screenAgainstCanvas(page), layerDiffers);
    assert.equal(
        screen.differing,
        0,
        `${what}: ${screen.differing} of ${screen.pixels} device pixels differ from the canvas`
    );
    assert.ok(
        screen.compared >= screen.pixels - 2 * screen.edge,
        `${what}: only ${screen.compared} pixels compared`
    );
    const frame = await onOneFrame(page, () => canvasAgainstFrame(page), layerDiffers);
    assert.equal(
        frame.differing,
        0,
        `${what}: ${frame.differing} canvas pixels off the frame, first ${JSON.stringify(frame.first)}`
    );
}

test("the picture in every window and at every device scale: its size, its place, its sharpness", async () => {
    for (const picture of kPictures) {
        const what = picture.what;
        const context = await newContext(contextFor(picture));
        if (picture.wholeOnly) {
            await context.addInitScript(() =>
                window.localStorage.setItem("zepha.wholePixels", "1")
            );
        }
        const page = await context.newPage();
        const problems = [];
        page.on("pageerror", (error) => problems.push(error.message));
        await page.goto(site.address + "?seed=1234");
        await settle(page);

        const facts = await page.evaluate(() => {
            const canvas = document.getElementById("screen");
            const b = canvas.getBoundingClientRect();
            return {
                place: window.Module.zephaPage.state.place,
                box: {
                    left: b.left,
                    top: b.top,
                    right: b.right,
                    bottom: b.bottom,
                    width: b.width,
                    height: b.height,
                },
                backing: [canvas.width, canvas.height],
                window: [window.innerWidth, window.innerHeight],
                scrollWidth: document.documentElement.scrollWidth,
                bar: document.getElementById("bar").getBoundingClientRect().height,
                keys: !document.getElementById("keys").hidden,
            };
        });
        if (picture.bar) {
            assert.equal(facts.bar, kBarHeight, `${what}: the bar is one line`);
        }
        assert.equal(
            facts.keys,
            picture.touch === true,
            `${what}: on-screen keys on touch devices only`
        );
        const { ratio, ...place } = facts.place;
        assert.equal(ratio, picture.scale, `${what}: device scale`);
        for (const [name, value] of Object.entries(picture.place)) {
            assert.equal(
                place[name],
                value,
                `${what}: picture ${name} (placed ${JSON.stringify(place)})`
            );
        }
        assert.deepEqual(
            facts.backing,
            [place.width, place.height],
            `${what}: one canvas pixel a device pixel`
        );
        assert.ok(
            Math.abs(facts.box.width * ratio - place.width) < 0.05,
            `${what}: shown ${facts.box.width} CSS px wide`
        );
        assert.ok(
            Math.abs(facts.box.height * ratio - place.height) < 0.05,
            `${what}: shown ${facts.box.height} CSS px high`
        );
        // Inside the window, nothing to scroll sideways.
        assert.ok(
            facts.box.left >= 0 && facts.box.right <= facts.window[0] + 0.01,
            `${what}: inside the window across`
        );
        assert.ok(
            facts.box.top >= 0 && facts.box.bottom <= facts.window[1] + 0.01,
            `${what}: inside the window down`
        );
        assert.ok(
            facts.scrollWidth <= facts.window[0],
            `${what}: the page does not scroll sideways`
        );
        if (picture.tallestCss) {
            assert.ok(
                facts.box.height >= picture.tallestCss,
                `${what}: ${facts.box.height} CSS px tall`
            );
        }

        assert.equal(
            await page.evaluate(() => window.Module.zephaPage.state.blinkOffscreen),
            true,
            `${what}: the blink layer offscreen`
        );
        await screenAgainstCanvasAndLayer(page, what);

        assert.deepEqual(problems, [], `${what}: no script errors on the page`);
        await context.close();
    }
});

test("without offscreen canvases the blink layer is a canvas of the page, shown exactly as well", async () => {
    const context = await newContext({
        viewport: { width: 1366, height: 768 },
        deviceScaleFactor: 1.25,
    });
    await context.addInitScript(() => {
        delete HTMLCanvasElement.prototype.transferControlToOffscreen;
    });
    const page = await context.newPage();
    const problems = [];
    page.on("pageerror", (error) => problems.push(error.message));
    await page.goto(site.address + "?seed=1234");
    await settle(page);
    const { smooth, blinkOffscreen } = await page.evaluate(() => ({
        smooth: window.Module.zephaPage.state.place.smooth,
        blinkOffscreen: window.Module.zephaPage.state.blinkOffscreen,
    }));
    assert.deepEqual(
        [smooth, blinkOffscreen],
        [true, false],
        "a sharp fit, the blink layer an ordinary canvas"
    );
    await screenAgainstCanvasAndLayer(page, "1366x768 at 1.25, no offscreen canvas");
    assert.deepEqual(problems, [], "no script errors on the page");
    await context.close();
});

// Two blinks of the text cursor on the page, from the frame the page holds: where the frame
// changed from one to the next (the count of pixels and the rectangle around them), and
// whether every changed pixel was inverted; with the program's presents meanwhile.
function nextTwoBlinks(page) {
    return page.evaluate(async () => {
        const shown = window.Module.zephaPage;
        const afterBlink = (n) =>
            new Promise((resolve, reject) => {
                const started = performance.now();
                const look = () => {
                    if (shown.state.blinks > n) {
                        resolve(shown.frameImage().data);
                    } else if (performance.now() - started > 3000) {
                        reject(new Error("no blink"));
                    } else {
                        setTimeout(look, 5);
                    }
                };
                look();
            });
        const presents = shown.state.presents;
        const a = await afterBlink(shown.state.blinks);
        const b = await afterBlink(shown.state.blinks);
        const change = { count: 0, left: 640, top: 400, right: -1, bottom: -1, inverted: true };
        for (let y = 0; y < 400; ++y) {
            for (let x = 0; x < 640; ++x) {
                const at = (y * 640 + x) * 4;
                if (a[at] !== b[at] || a[at + 1] !== b[at + 1] || a[at + 2] !== b[at + 2]) {
                    change.count += 1;
                    change.left = Math.min(change.left, x);
                    change.top = Math.min(change.top, y);
                    change.right = Math.max(change.right, x);
                    change.bottom = Math.max(change.bottom, y);
                    change.inverted &&=
                        (a[at] ^ b[at]) === 255 &&
                        (a[at + 1] ^ b[at + 1]) === 255 &&
                        (a[at + 2] ^ b[at + 2]) === 255;
                }
            }
        }
        change.presents = shown.state.presents - presents;
        return change;
    });
}

test("the cursor blinks on the page while the program sleeps, and stops where it was once it moves on", async () => {
    const { page, problems } = await openPage("?seed=1234");
    await settle(page);
    // One character cell of the text plane, 8 x 16 on the cell grid, every pixel inverted,
    // and nothing else; the program slept on.
    const cell = await nextTwoBlinks(page);
    assert.deepEqual(
        [
            cell.count,
            cell.left % 8,
            cell.top % 16,
            cell.right - cell.left,
            cell.bottom - cell.top,
            cell.inverted,
            cell.presents,
        ],
        [128, 0, 0, 7, 15, true, 0],
        `a blink (${JSON.stringify(cell)})`
    );
    // A digit typed: the cursor moves one cell on and blinks there; the cell it left blinks no more.
    await page.keyboard.type("1");
    await settle(page);
    const moved = await nextTwoBlinks(page);
    assert.deepEqual(
        [moved.count, moved.left, moved.top, moved.inverted, moved.presents],
        [128, cell.left + 8, cell.top, true, 0],
        `a blink after the digit (${JSON.stringify(moved)})`
    );
    // While a run draws, the program presents and the page blinks nothing of its own.
    await page.keyboard.press("Enter");
    await settle(page);
    await typeForm(page, ["10", "5", "1", "90", "0", "1", "100000"]);
    await page.keyboard.press("y");
    await page.waitForFunction(() => !window.Module.zephaPage.state.sleeping, null, {
        timeout: 5000,
        polling: 5,
    });
    const during = await page.evaluate(async () => {
        const { state } = window.Module.zephaPage;
        const before = { blinks: state.blinks, presents: state.presents };
        await new Promise((resolve) => setTimeout(resolve, 1200));
        return { blinks: state.blinks - before.blinks, presents: state.presents - before.presents };
    });
    assert.equal(during.blinks, 0, "no blink of the page's own during a run");
    assert.ok(during.presents > 10, `the run drew (${during.presents} presents)`);
    assert.deepEqual(problems, [], "no script errors on the page");
    await page.context().close();
});

test("whole pixels only, switched on the page, keeps a whole scale; full screen shows the picture alone", async () => {
    const { page, problems } = await openPage("?seed=1", {
        viewport: { width: 1366, height: 768 },
    });
    assert.equal((await page.evaluate(() => window.Module.zephaPage.state.place)).smooth, true);
    await page.getByRole("checkbox", { name: "Whole pixels only" }).check();
    const place = await page.evaluate(() => window.Module.zephaPage.state.place);
    assert.deepEqual([place.width, place.height, place.scale, place.smooth], [640, 400, 1, false]);

    await page.getByRole("button", { name: "Full screen" }).click();
    await page.waitForFunction(() => document.fullscreenElement?.id === "play");
    const shown = await page.evaluate(() => {
        const full = document.fullscreenElement.getBoundingClientRect();
        const bar = document.getElementById("bar");
        return {
            canvasInside: document.fullscreenElement.contains(document.getElementById("screen")),
            barInside: document.fullscreenElement.contains(bar),
            width: full.width,
            height: full.height,
        };
    });
    assert.ok(
        shown.canvasInside && !shown.barInside,
        "full screen holds the picture alone, not the bar"
    );
    await page.locator("#screen").click({ position: { x: 5, y: 5 } });
    await page.keyboard.press("F11");
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.keyboard.press("F11");
    await page.waitForFunction(() => document.fullscreenElement?.id === "play");
    assert.deepEqual(
        await page.evaluate(() => window.Module.zephaPage.state.keys),
        [],
        "F11 is the page's, not the program's"
    );
    assert.deepEqual(problems, [], "no script errors on the page");
});

// ---- Touch alone ----------------------------------------------------------------------------

// The on-screen keys by their names, with the physical key that sends the same code.
const kScreenKeys = [
    ..."0123456789".split("").map((digit) => [digit, digit]),
    [".", "."],
    ["-", "-"],
    ["e", "e"],
    ["Backspace", "Backspace"],
    ["Space", "Space"],
    ["D", "d"],
    ["Y", "y"],
    ["N", "n"],
    ["X", "x"],
    ["G", "g"],
    ["R", "r"],
    // These two last: they complete the line.
    ["Enter", "Enter"],
    ["Go on", "Enter"],
];

function screenKey(page, name) {
    return page
        .getByRole("group", { name: "On-screen keys" })
        .getByRole("button", { name, exact: true });
}

test("each on-screen key, shown on request, sends the code of its physical key", async () => {
    const { page, problems } = await openPage("?seed=1");
    assert.equal(
        await page.locator("#keys").isVisible(),
        false,
        "no on-screen keys where there is a keyboard ..."
    );
    await page.getByRole("button", { name: "Keys" }).click();
    assert.equal(await page.locator("#keys").isVisible(), true, "... until asked for");
    for (const [name, physical] of kScreenKeys) {
        await page.keyboard.press(physical);
        await screenKey(page, name).click();
        const [typed, tapped] = (
            await page.evaluate(() => window.Module.zephaPage.state.keys)
        ).slice(-2);
        assert.equal(tapped, typed, `on-screen ${name} against the key ${physical}`);
        assert.equal(
            await page.evaluate(() => document.activeElement.id),
            "screen",
            `after ${name} the keyboard still goes to the program`
        );
        if (!["Backspace", "Enter", "Go on"].includes(name)) {
            await page.keyboard.press("Backspace");
            await page.keyboard.press("Backspace");
        }
        await settle(page);
    }
    assert.deepEqual(problems, [], "no script errors on the page");
});

async function tap(page, name) {
    await screenKey(page, name).tap();
    await settle(page);
}

async function tapForm(page, values) {
    for (const value of values) {
        for (const character of value) {
            await screenKey(page, character).tap();
        }
        await tap(page, "Enter");
    }
}

test("a whole session in each display mode by touch alone, on a phone", async () => {
    const { page, problems } = await openPage("?seed=1234&speed=0", {
        viewport: { width: 390, height: 844 },
        deviceScaleFactor: 3,
        isMobile: true,
        hasTouch: true,
    });
    for (const [name] of kScreenKeys) {
        const box = await screenKey(page, name).boundingBox();
        assert.ok(box !== null, `the key ${name} is on the page`);
        assert.ok(
            box.width >= 44 && box.height >= 44,
            `the key ${name} is ${box.width} x ${box.height} CSS px`
        );
    }

    // Real-time movement: the form, OK, the run, the closing menu, the plot page, the end.
    await tapForm(page, kMovementForm);
    await expectPixels(page, "the confirmation bar, raised", bevel(90, 190, true));
    await screenKey(page, "Enter").tap();
    await settle(page, kRunMs);
    await tap(page, "Go on");
    await expectPixels(page, "the result-menu bar, raised", bevel(80, 170, true));
    await tap(page, "G");
    await expectPixels(page, "the plot page alone", [
        [10, 10, kBlack],
        [626, 220, kNavy],
        [319, 386, kNavy],
    ]);
    await tap(page, "Go on");
    await tap(page, "X");
    await expectPixels(page, "the farewell screen", [
        [0, 0, kBlack],
        [10, 10, kBlack],
    ]);
    await screenKey(page, "Go on").tap();
    await expectEnded(page);
    await page.getByRole("button", { name: "Start again" }).tap();
    await page.waitForFunction(() => window.Module.zephaPage.state.starts === 2);
    await settle(page);

    // X/Y split: end and re-enter once, then the run and the R page.
    await tapForm(page, kSplitForm);
    await tap(page, "X");
    await screenKey(page, "N").tap();
    await tap(page, "Enter");
    await expectPixels(page, "the data-entry window, bar gone", [[90, 250, kWhite]]);
    await tapForm(page, kSplitForm);
    await screenKey(page, "Y").tap();
    await settle(page, kRunMs);
    await tap(page, "Go on");
    await tap(page, "R");
    await expectPixels(page, "the R page alone", kRAxes);
    await tap(page, "Go on");
    await tap(page, "X");
    await screenKey(page, "Go on").tap();
    await expectEnded(page);
    assert.deepEqual(problems, [], "no script errors on the page");
});

// ---- Loading and its failures -----------------------------------------------------------------

// Each way the page can fail to start, and what its message must name.
const kFailures = [
    { what: "opened from the file system", file: true, says: [/web server/, /make serve/] },
    { what: "zepha.wasm missing", route: ["zepha.wasm", 404], says: [/zepha\.wasm/, /404/] },
    {
        what: "zepha.wasm damaged",
        route: ["zepha.wasm", 200, "this is not a WebAssembly module"],
        says: [/zepha\.wasm/, /damaged/],
    },
    { what: "zepha.js missing", route: ["zepha.js", 404], says: [/zepha\.js/, /404/] },
    { what: "no WebAssembly", noWebAssembly: true, says: [/WebAssembly/, /browser/] },
];

test("every failure to start is a message in words: what failed and what to do", async () => {
    for (const failure of kFailures) {
        const context = await newContext();
        if (failure.noWebAssembly) {
            await context.addInitScript(() => {
                delete window.WebAssembly;
            });
        }
        const page = await context.newPage();
        if (failure.route) {
            const [name, status, body] = failure.route;
            await page.route(`**/${name}`, (route) =>
                route.fulfill({
                    status,
                    body: body ?? "",
                    contentType: name.endsWith(".wasm") ? "application/wasm" : "text/javascript",
                })
            );
        }
        await page.goto(
            failure.file
                ? pathToFileURL(path.join(kSite, "index.html")).href
                : site.address + "?seed=1"
        );
        const message = page.getByRole("alert");
        await message.waitFor({ state: "visible", timeout: kSettleMs });
        const text = await message.innerText();
        for (const says of failure.says) {
            assert.match(text, says, `${failure.what}: ${text}`);
        }
        assert.equal(
            await page.locator("#loading").isVisible(),
            false,
            `${failure.what}: no loading line left`
        );
        assert.equal(
            await page.locator("#screen").isVisible(),
            false,
            `${failure.what}: no black canvas`
        );
        await context.close();
    }
});

test("a loading line shows while the program's file comes", async () => {
    const context = await newContext();
    const page = await context.newPage();
    let release;
    const held = new Promise((resolve) => (release = resolve));
    await page.route("**/zepha.wasm", async (route) => {
        await held;
        await route.continue();
    });
    await page.goto(site.address + "?seed=1");
    const line = page.locator("#loading");
    assert.match(await line.innerText(), /Loading Zepha/);
    assert.equal(await line.isVisible(), true);
    release();
    await settle(page);
    assert.equal(await line.isVisible(), false, "gone once the program runs");
    await context.close();
});

// ---- A frame in a lesson page ---------------------------------------------------------------

test("inside a lesson page's frame, a click on the canvas takes the keyboard", async () => {
    const context = await newContext({ viewport: { width: 1000, height: 800 } });
    const page = await context.newPage();
    await page.route("**/lesson.html", (route) =>
        route.fulfill({
            contentType: "text/html",
            body:
                '<!DOCTYPE html><title>Lesson</title><input id="answer" aria-label="Answer">' +
                '<iframe src="/?seed=1" width="900" height="700" title="Zepha"></iframe>',
        })
    );
    await page.goto(site.address + "lesson.html");
    const frame = await (await page.waitForSelector("iframe")).contentFrame();
    await settle(frame);

    await page.locator("#answer").click();
    await page.keyboard.type("12");
    assert.equal(
        await page.locator("#answer").inputValue(),
        "12",
        "the lesson's field keeps its keys"
    );
    assert.deepEqual(
        await frame.evaluate(() => window.Module.zephaPage.state.keys),
        [],
        "the program got none of them"
    );

    await frame.locator("#screen").click({ position: { x: 10, y: 10 } });
    assert.equal(
        await frame.evaluate(() => document.activeElement.id),
        "screen",
        "the canvas has the focus"
    );
    await page.keyboard.type("3");
    await settle(frame);
    assert.equal(
        await page.locator("#answer").inputValue(),
        "12",
        "the lesson's field got nothing more"
    );
    assert.deepEqual(
        await frame.evaluate(() => window.Module.zephaPage.state.keys),
        [0x33],
        "the program got the key"
    );
    await context.close();
});

// ---- For screen readers, and the page's own ways ----------------------------------------------

function liveText(page) {
    return page.locator("#live").innerText();
}

test("the live region reads the prompts, the values, the figures at a calm rate, and the farewell", async () => {
    const { page, problems } = await openPage("?seed=1234&lang=ja");
    assert.equal(await page.locator("#live").getAttribute("aria-live"), "polite");
    assert.match(await liveText(page), /微量分子の質量は？：/, "the first prompt");
    // The help explains each of the eight prompts, in the program's own words, in the page's
    // language.
    const prompts = await page.locator("#about ol li q").allInnerTexts();
    assert.equal(prompts.length, 8);
    assert.ok(
        (await liveText(page)).includes(prompts[0]),
        "the help names the prompt the program shows"
    );
    {
        const english = await openPage("?seed=1234&lang=en");
        const englishPrompts = await english.page.locator("#about ol li q").allInnerTexts();
        assert.equal(englishPrompts.length, 8);
        assert.ok(
            (await liveText(english.page)).includes(englishPrompts[0]),
            "the English help names the prompt the English program shows"
        );
        assert.deepEqual(english.problems, [], "no script errors on the English page");
    }
    assert.equal(await page.getByRole("heading", { level: 1 }).count(), 1);
    assert.ok(
        (await page.locator("#description").innerText()).length > 100,
        "a description of the program"
    );

    await typeForm(page, kMovementForm);
    assert.match(await liveText(page), /ブラウン分子の質量は、10\.000/, "the values echoed");
    assert.match(await liveText(page), /モード：リアルタイム移動表示/, "the display mode");

    const before = await page.evaluate(() => ({
        updates: window.Module.zephaPage.state.textUpdates,
        at: performance.now(),
    }));
    await page.keyboard.press("Enter");
    await settle(page, kRunMs);
    const after = await page.evaluate(() => ({
        updates: window.Module.zephaPage.state.textUpdates,
        at: performance.now(),
    }));
    const seconds = (after.at - before.at) / 1000;
    assert.ok(seconds > 1, `the run took ${seconds} s`);
    assert.ok(
        after.updates - before.updates <= seconds + 3,
        `${after.updates - before.updates} readings in ${seconds} s`
    );
    assert.match(await liveText(page), /No\. 100/, "the collision count at the end");
    assert.match(await liveText(page), /R = \d+\.\d{3}/, "the distance R");

    await key(page, "a");
    await key(page, "x");
    assert.match(await liveText(page), /お 疲 れ さ ま で し た 。/, "the farewell");
    assert.deepEqual(problems, [], "no script errors on the page");
});

test("Tab and Shift+Tab leave the canvas for the page's controls", async () => {
    const { page, problems } = await openPage("?seed=1");
    assert.equal(
        await page.evaluate(() => document.activeElement.id),
        "screen",
        "the program has the keyboard first"
    );
    await page.keyboard.press("Shift+Tab");
    assert.equal(
        await page.evaluate(() => document.activeElement.id),
        "language",
        "back to the bar"
    );
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
    await page.keyboard.press("Tab");
    assert.notEqual(
        await page.evaluate(() => document.activeElement.id),
        "screen",
        "on to the page below"
    );
    assert.deepEqual(
        await page.evaluate(() => window.Module.zephaPage.state.keys),
        [],
        "the program saw no Tab"
    );
    assert.deepEqual(problems, [], "no script errors on the page");
});

test("the browser's pointer shows while the program's is hidden; a lost capture lets go; a hidden tab is silent", async () => {
    const { page, problems } = await openPage("?seed=1234");
    const cursor = () =>
        page.evaluate(() => getComputedStyle(document.getElementById("screen")).cursor);
    await typeForm(page, [...kMovementForm.slice(0, -1), "1000"]);
    assert.equal(await cursor(), "none", "at the bar the program shows its own pointer");

    // Held down, the button pauses the run; taken away by the browser, it lets go.
    const centre = await pagePoint(page, 140, 265);
    await page.mouse.click(centre.x, centre.y);
    const middle = await pagePoint(page, 320, 200);
    await page.mouse.move(middle.x, middle.y);
    await page.mouse.down();
    const count = async () => Number(/No\. (\d+)/.exec(await liveText(page))?.[1] ?? -1);
    await page.waitForTimeout(1500);
    const paused = await count();
    await page.waitForTimeout(1500);
    assert.equal(await count(), paused, "paused while the button is held");
    // The capture goes with the next pointer event, here a move with the button still down.
    await page.evaluate(() => document.getElementById("screen").releasePointerCapture(1));
    await page.mouse.move(middle.x + 4, middle.y + 4);
    await page.waitForFunction(
        (paused) => {
            const figure = /No\. (\d+)/.exec(document.getElementById("live").innerText);
            return figure !== null && Number(figure[1]) > paused;
        },
        paused,
        { timeout: kSettleMs }
    );
    await page.mouse.up();

    // A hidden tab is silent: its bells are not heard and its audio stands suspended; the
    // sound comes back with the tab.
    const audioTime = () => page.evaluate(() => window.Module.zephaPage.audioTime());
    assert.ok((await audioTime()) >= 0, "the page may sound");
    const setHidden = (hidden) =>
        page.evaluate((hidden) => {
            Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
            Object.defineProperty(document, "visibilityState", {
                configurable: true,
                get: () => (hidden ? "hidden" : "visible"),
            });
            document.dispatchEvent(new Event("visibilitychange"));
        }, hidden);
    await setHidden(true);
    assert.equal(await audioTime(), -1, "a hidden tab sounds no bell");
    await page.waitForFunction(() => window.Module.zephaPage.state.audio() === "suspended");
    await setHidden(false);
    assert.ok((await audioTime()) >= 0, "the sound comes back with the tab");

    await settle(page, kRunMs);
    assert.equal(
        await cursor(),
        "default",
        "at the end of the run the program hides its pointer, the browser's shows"
    );
    assert.deepEqual(problems, [], "no script errors on the page");
});

test("the page speaks the browser's language or the address's, and its switch restarts in the other", async () => {
    const cases = [
        {
            query: "?seed=1",
            locale: "ja-JP",
            language: "ja",
            prompt: /微量分子の質量は？/,
            link: "English",
        },
        {
            query: "?seed=1",
            locale: "en-GB",
            language: "en",
            prompt: /Mass of a small molecule\?/,
            link: "日本語",
        },
        {
            query: "?seed=1&lang=en",
            locale: "ja-JP",
            language: "en",
            prompt: /Mass of a small molecule\?/,
            link: "日本語",
        },
        {
            query: "?seed=1&lang=ja",
            locale: "en-US",
            language: "ja",
            prompt: /微量分子の質量は？/,
            link: "English",
        },
    ];
    for (const c of cases) {
        const { page, problems } = await openPage(c.query, { locale: c.locale });
        assert.equal(
            await page.evaluate(() => document.documentElement.lang),
            c.language,
            c.query + " " + c.locale
        );
        assert.match(await liveText(page), c.prompt, "the program's first prompt in " + c.language);
        const link = page.locator("#language");
        assert.equal(await link.innerText(), c.link);
        const visibleHelp = page.locator(`#about [data-language="${c.language}"]`);
        assert.equal(await visibleHelp.isVisible(), true, "the help in the page's language");
        assert.equal(
            await page
                .locator(`#about [data-language]:not([data-language="${c.language}"])`)
                .isVisible(),
            false
        );
        if (c === cases[1]) {
            await link.click();
            await settle(page);
            assert.match(page.url(), /lang=ja/);
            assert.match(page.url(), /seed=1/, "the switch keeps the rest of the address");
            assert.match(
                await liveText(page),
                /微量分子の質量は？/,
                "a fresh start in the other language"
            );
        }
        assert.deepEqual(problems, [], "no script errors on the page");
        await page.context().close();
    }
});
