// The web page in a real browser: the system's Chromium, driven by playwright-core, loads the
// built site from a loopback server and is used as a person would use it: a whole session typed
// in each display mode, both button bars clicked, a bar tapped, and the canvas checked at pixels
// whose colours the program's description fixes; then the end of the program and its new start.
//
// node page_test.mjs [SITE]   (SITE defaults to build-web/site; CHROMIUM names the browser)
// ZEPHA_WEB_SCREENSHOT=FILE.png also writes a picture of the page with a finished run (seed
// 1234, real-time movement, 1000 collisions).
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.argv[2] ?? path.join(here, "..", "..", "build-web", "site"));

const kWidth = 640;
const kHeight = 400;
const kSettleMs = 20000;
const kRunMs = 90000;

// Colour numbers as the frame shows them: levels 0-15 times 17.
const kBlack = [0, 0, 0];
const kNavy = [0, 0, 170];
const kGrey = [187, 187, 187];
const kDarkGrey = [102, 102, 102];
const kWhite = [255, 255, 255];

// Two parameter sets for the form: mt, mb, ut, vb, ai, ax, ch and, in mode 1, no.
const kMovementForm = ["1", "10", "5", "1", "90", "0", "1", "100"];
const kSplitForm = ["1", "10", "5", "1", "0", "0", "2"];

function findChromium() {
    if (process.env.CHROMIUM) {
        return process.env.CHROMIUM;
    }
    for (const folder of (process.env.PATH ?? "").split(path.delimiter)) {
        for (const name of ["chromium", "chromium-browser"]) {
            const candidate = path.join(folder, name);
            try {
                fs.accessSync(candidate, fs.constants.X_OK);
                return candidate;
            } catch {
                // not in this folder
            }
        }
    }
    throw new Error("no chromium on PATH (set CHROMIUM to the browser)");
}

const kTypes = new Map([
    [".html", "text/html; charset=utf-8"],
    [".js", "text/javascript"],
    [".wasm", "application/wasm"],
]);

// Serves the site's files, and nothing outside it, on the loopback address.
function startServer(root) {
    const server = http.createServer((request, response) => {
        let name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
        if (name.endsWith("/")) {
            name += "index.html";
        }
        const file = path.join(root, path.normalize(name));
        if (!file.startsWith(root + path.sep)) {
            response.writeHead(403).end();
            return;
        }
        fs.readFile(file, (error, data) => {
            if (error) {
                response.writeHead(404).end();
                return;
            }
            const type = kTypes.get(path.extname(file)) ?? "application/octet-stream";
            response.writeHead(200, { "content-type": type }).end(data);
        });
    });
    return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

let server;
let browser;
let address;

before(async () => {
    assert.ok(fs.existsSync(path.join(site, "zepha.wasm")), `no built site in ${site}`);
    server = await startServer(site);
    address = `http://127.0.0.1:${server.address().port}/`;
    // Playwright gives the browser a fresh, empty profile of its own and adds --no-sandbox; the
    // rest keeps Chromium from reaching out to a network this machine does not have.
    browser = await chromium.launch({
        executablePath: findChromium(),
        headless: true,
        args: [
            "--headless",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
        ],
    });
});

after(async () => {
    await browser?.close();
    server?.close();
});

async function openPage(query, contextOptions = {}) {
    const context = await browser.newContext({ viewport: { width: 800, height: 600 }, ...contextOptions });
    const page = await context.newPage();
    const problems = [];
    page.on("pageerror", (error) => problems.push(error.message));
    await page.goto(address + query);
    await settle(page);
    return { page, problems };
}

// Waits until the program waits for input with nothing left in the page's queue, and the canvas
// shows everything the program has drawn.
async function settle(page, timeout = kSettleMs) {
    await page.waitForFunction(
        () => {
            const state = window.Module?.zephaPage?.state;
            return state !== undefined && state.sleeping && state.frameCurrent && state.queued() === 0;
        },
        null,
        { timeout, polling: 20 }
    );
}

async function pixel(page, x, y) {
    return page.evaluate(
        ([x, y]) => {
            const canvas = document.getElementById("screen");
            return Array.from(canvas.getContext("2d").getImageData(x, y, 1, 1).data.slice(0, 3));
        },
        [x, y]
    );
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
                const canvas = document.getElementById("screen");
                const data = canvas.getContext("2d").getImageData(x, y, 1, 1).data;
                return data[0] === expected[0] && data[1] === expected[1] && data[2] === expected[2];
            },
            [x, y, expected],
            { timeout: kSettleMs, polling: 20 }
        );
    } catch {
        const actual = await pixel(page, x, y);
        assert.fail(`${what}: pixel (${x}, ${y}) never became ${rgb(expected)}; it is ${rgb(actual)}`);
    }
}

// The page position of the centre of a frame pixel, whatever the canvas's scale.
async function pagePoint(page, x, y) {
    const box = await page.locator("#screen").boundingBox();
    return { x: box.x + ((x + 0.5) * box.width) / kWidth, y: box.y + ((y + 0.5) * box.height) / kHeight };
}

async function typeForm(page, values) {
    for (const value of values) {
        await page.keyboard.type(value);
        await page.keyboard.press("Enter");
        await settle(page);
    }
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
    [10, 10, kBlack],  // the main window's outer outline
    [11, 11, kGrey],   // its frame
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
    await page.waitForFunction(() => window.Module.zephaPage.state.ended, null, { timeout: kSettleMs });
    const state = await page.evaluate(() => ({ ...window.Module.zephaPage.state }));
    assert.equal(state.status, 1, "every end of the program has status 1");
    assert.equal(await page.locator("#offer").isVisible(), true, "the page offers to start again");
    assert.match(await page.locator("#offer").innerText(), /ended/);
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
    const tones = (await page.evaluate(() => window.Module.zephaPage.state.tones)).slice(tonesBefore);
    assert.equal(tones.length, 2, "each bell is a tone of its own");
    assert.ok(Math.abs(tones[1] - tones[0] - 0.12) < 1e-6, `tones start at ${tones.join(", ")} s`);

    const ok = await pagePoint(page, 140, 265);
    await page.mouse.move(ok.x, ok.y);
    await page.mouse.down();
    await waitForPixel(page, 91, 251, kDarkGrey, "OK pressed");
    await expectPixels(page, "the confirmation bar, OK pressed", bevel(90, 190, false));
    await page.mouse.up();
    await page.keyboard.press("Space");  // the other page comes on view during the run
    await settle(page, kRunMs);
    await expectPixels(page, "the R page after space", [...kRAxes, [10, 10, kBlack], [11, 11, kGrey]]);

    await key(page, "a");  // the closing menu, over the R page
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
        [626, 220, kNavy],  // the ends of the cross of axes
        [319, 386, kNavy],
    ]);

    await key(page, "a");  // the menu again, now on the plot page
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
        const data = document.getElementById("screen").getContext("2d").getImageData(0, 160, 640, 48).data;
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
    await key(page, "Enter");  // code 28 is OK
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
    await expectPixels(page, "the plot page after the run", [[10, 10, kBlack], [626, 220, kNavy]]);
    if (process.env.ZEPHA_WEB_SCREENSHOT) {
        await page.locator("main").screenshot({ path: process.env.ZEPHA_WEB_SCREENSHOT });
    }

    assert.deepEqual(problems, [], "no script errors on the page");
});

test("without a seed in the address the clock's is shown, with a link to the same run", async () => {
    const { page, problems } = await openPage("");
    const seed = await page.evaluate(() => window.Module.zephaPage.state.seed);
    assert.equal(typeof seed, "number");
    assert.match(await page.locator("#seed").innerText(), new RegExp(`Seed ${seed}, from the clock`));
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

test("an address with an unusable seed is refused with the reason, and nothing starts", async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(address + "?seed=70000");
    await page.locator("#offer").waitFor({ state: "visible", timeout: kSettleMs });
    assert.match(await page.locator("#offer-text").innerText(), /cannot start Zepha: bad value '70000' for --seed/);
    assert.equal(await page.evaluate(() => window.Module.zephaPage.state.starts), 0);
    assert.equal(await page.locator("#start-again").isVisible(), false);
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
