// The page in a lesson: the machine controls of its bar (pause, step, pace), the expectation of
// R over the R page, the picture and the record a teacher keeps, the sound switch, a restart at any moment and a seed per page. The
// record is held to the native program's `--record` of the same seed and inputs.
//
// node lesson_test.mjs [SITE]   (SITE defaults to build-web/site; ZEPHA_NATIVE names the native
// program, build/zepha by default; CHROMIUM names the browser)
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { kNative, kRunMs, kSettleMs, matchesShot, settle, typeForm, useSite } from "./helpers.mjs";

const native = kNative;

// mt, mb, ut, vb, ai, ax, ch and, in mode 1, no.
const kLongRun = ["1", "10", "5", "1", "90", "0", "1", "100000"];
// How long the band of R over the R page may take to be worked out on a loaded machine.
const kBandWaitMs = 20000;

const site = useSite({ page: { viewport: { width: 1280, height: 720 }, acceptDownloads: true } });
const { openPage } = site;

const zepha = (page) => page.evaluate(() => ({ ...window.Module.zephaPage.state }));

// A button of the bar by its accessible name.
const bar = (page, name) => page.getByRole("button", { name, exact: true });

// The file the page downloads when `act` runs, as its name and bytes.
async function downloaded(page, act) {
    const [download] = await Promise.all([page.waitForEvent("download"), act()]);
    const file = await download.path();
    return { name: download.suggestedFilename(), bytes: fs.readFileSync(file) };
}

// The frame the program drew, as RGBA bytes.
const frameBytes = (page) =>
    page.evaluate(() => Array.from(window.Module.zephaPage.frameImage().data));

// Where two frames differ: the number of pixels and the size of the box round them.
function difference(a, b) {
    let count = 0;
    let left = 640;
    let right = -1;
    let top = 400;
    let bottom = -1;
    for (let i = 0; i < a.length; i += 4) {
        if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
            const x = (i / 4) % 640;
            const y = Math.floor(i / 4 / 640);
            ++count;
            left = Math.min(left, x);
            right = Math.max(right, x);
            top = Math.min(top, y);
            bottom = Math.max(bottom, y);
        }
    }
    return { count, width: right - left + 1, height: bottom - top + 1 };
}

// The text cursor blinks on in a paused machine as in a running one: one character cell, 8 x 16.
function onlyTheCursor(a, b) {
    const { count, width, height } = difference(a, b);
    return count === 0 || (width <= 8 && height <= 16);
}

// The number of collisions the page's record holds.
async function recordedCollisions(page) {
    const { bytes } = await downloaded(page, () => bar(page, "Record").click());
    const rows = bytes
        .toString("latin1")
        .split("\n")
        .filter((line) => /^\d/.test(line));
    return rows.length === 0 ? 0 : Number(rows[rows.length - 1].split(",")[0]);
}

// Starts a long paced run and waits until it has drawn a while.
async function startLongRun(page) {
    await typeForm(page, kLongRun);
    await page.keyboard.press("y");
    await page.waitForFunction(
        () => /No\. \d{2,}/.test(document.getElementById("live").innerText),
        null,
        {
            timeout: kSettleMs,
        }
    );
}

test("pause holds the frame, step draws one collision, the pace halves and doubles; the program sees none of it", async () => {
    const { page, problems } = await openPage("?seed=1234&speed=60");
    await startLongRun(page);
    const keysSeen = (await zepha(page)).keys;
    assert.equal(await page.locator("#pace").innerText(), "60/s");

    await bar(page, "Pause").click();
    await page.waitForFunction(() => window.Module.zephaPage.state.paused);
    assert.equal(await bar(page, "Resume").count(), 1, "the button then reads Resume");
    await page.waitForTimeout(300); // a frame under way is presented
    const held = await frameBytes(page);
    const presents = (await zepha(page)).presents;
    const collisions = await recordedCollisions(page);
    await page.waitForTimeout(1000);
    assert.ok(
        onlyTheCursor(await frameBytes(page), held),
        "the frame stands still but for the cursor's blink"
    );
    assert.equal(await recordedCollisions(page), collisions, "no collision while paused");

    for (const [step, how] of [
        [1, () => bar(page, "Step").click()],
        [2, () => page.keyboard.press("F10")],
    ]) {
        const before = (await zepha(page)).presents;
        await how();
        await page.waitForFunction(
            (n) =>
                window.Module.zephaPage.state.presents > n &&
                window.Module.zephaPage.state.sleeping,
            before
        );
        await page.waitForTimeout(300);
        assert.equal(
            await recordedCollisions(page),
            collisions + step,
            `step ${step}: one more collision`
        );
        assert.equal((await zepha(page)).paused, true, `step ${step}: still again`);
    }
    assert.ok(!onlyTheCursor(await frameBytes(page), held), "the steps were drawn");

    // The pace beside its buttons, by the window's keys too, while paused.
    for (const [press, pace] of [
        [() => bar(page, "Slower").click(), "30/s"],
        [() => page.keyboard.press("F7"), "15/s"],
        [() => page.keyboard.press("F8"), "30/s"],
        [() => bar(page, "Faster").click(), "60/s"],
    ]) {
        await press();
        await page.waitForFunction(
            (pace) => document.getElementById("pace").innerText === pace,
            pace
        );
    }

    await page.keyboard.press("F9");
    await page.waitForFunction(() => !window.Module.zephaPage.state.paused);
    await page.waitForFunction((n) => window.Module.zephaPage.state.presents > n + 5, presents);
    assert.equal(await bar(page, "Pause").count(), 1, "running again, the button reads Pause");
    assert.deepEqual(
        (await zepha(page)).keys,
        keysSeen,
        "the program saw none of the control keys"
    );
    assert.deepEqual(problems, [], "no script errors on the page");
});

test("the screenshot is the frame as shown, 640 x 400, named as the window names it", async () => {
    const { page, problems } = await openPage("?seed=1234&speed=0");
    await typeForm(page, ["1", "10", "5", "1", "90", "0", "1", "3000"]);
    await page.keyboard.press("y");
    await settle(page, kRunMs);
    for (const [what, act] of [
        ["the button", () => bar(page, "Screenshot").click()],
        ["F12", () => page.keyboard.press("F12")],
    ]) {
        // The frame stays as it is, the text cursor's blink included, until compared.
        await page.evaluate(() => {
            const shown = window.Module.zephaPage;
            shown.heldPresent = shown.present;
            shown.present = () => {};
            shown.heldBlinkCell = shown.blinkCell;
            shown.blinkCell = () => {};
        });
        const shot = await downloaded(page, act);
        assert.match(shot.name, /^zepha-\d{8}-\d{6}\.png$/, what);
        assert.deepEqual(
            [...shot.bytes.subarray(0, 8)],
            [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a],
            `${what}: a PNG`
        );
        const differing = await page.evaluate(async (base64) => {
            const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
            const picture = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
            if (picture.width !== 640 || picture.height !== 400) {
                return `${picture.width} x ${picture.height}`;
            }
            const canvas = new OffscreenCanvas(640, 400);
            const context = canvas.getContext("2d");
            context.drawImage(picture, 0, 0);
            const shot = context.getImageData(0, 0, 640, 400).data;
            const frame = window.Module.zephaPage.frameImage().data;
            let count = 0;
            for (let i = 0; i < shot.length; ++i) {
                count += shot[i] !== frame[i] ? 1 : 0;
            }
            return count;
        }, shot.bytes.toString("base64"));
        await page.evaluate(() => {
            const shown = window.Module.zephaPage;
            shown.present = shown.heldPresent;
            shown.blinkCell = shown.heldBlinkCell;
        });
        assert.equal(differing, 0, `${what}: bytes of the screenshot that differ from the frame`);
    }
    assert.deepEqual(problems, [], "no script errors on the page");
});

// The native program's record of the same seed and inputs.
function nativeRecord(seed, form, folder) {
    const script = path.join(folder, "script.txt");
    const record = path.join(folder, "record.csv");
    fs.writeFileSync(script, `type ${form.join("\\n")}\\n\ntype y\ntext /dev/null\n`);
    try {
        execFileSync(
            native,
            ["--headless", "--seed", String(seed), "--script", script, "--record", record],
            {
                stdio: ["ignore", "ignore", "pipe"],
            }
        );
    } catch (error) {
        // A used-up script ends a headless run with status 3.
        if (error.status !== 3) {
            throw error;
        }
    }
    return fs.readFileSync(record, "latin1");
}

test("the record equals the native --record of the same seed and inputs, row for row", async (t) => {
    if (!fs.existsSync(native)) {
        t.skip(`no native program at ${native}`);
        return;
    }
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "zepha-lesson-"));
    const cases = [
        {
            what: "real-time movement",
            seed: 4321,
            form: ["1", "10", "5", "1", "90", "0", "1", "2500"],
        },
        {
            what: "X/Y split, a push",
            seed: 65535,
            form: ["0.5", "30", "7.25", "0", "33", "0.01", "2"],
        },
        {
            what: "a heavier one, odd reals",
            seed: 0,
            form: ["1e-3", "7", "123.456", "2", "-45", "-0.003", "1", "777"],
        },
    ];
    try {
        for (const { what, seed, form } of cases) {
            const { page, problems } = await openPage(`?seed=${seed}&speed=0`);
            await typeForm(page, form);
            await page.keyboard.press("y");
            await settle(page, kRunMs);
            const { name, bytes } = await downloaded(page, () => bar(page, "Record").click());
            assert.match(name, /^zepha-\d{8}-\d{6}\.csv$/, what);
            const ours = bytes.toString("latin1").split("\n");
            const theirs = nativeRecord(seed, form, folder).split("\n");
            assert.ok(theirs.length > 500, `${what}: the native record has its rows`);
            for (let line = 0; line < Math.max(ours.length, theirs.length); ++line) {
                if (ours[line] !== theirs[line]) {
                    assert.fail(
                        `${what}, line ${line + 1}: page ${JSON.stringify(ours[line])}, native ${JSON.stringify(theirs[line])}`
                    );
                }
            }
            assert.deepEqual(problems, [], `${what}: no script errors on the page`);
            await page.context().close();
        }
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
});

test("restart starts afresh at any moment with another seed; two pages opened together draw their own", async () => {
    const pages = await Promise.all([openPage(""), openPage("")]);
    const [first, second] = await Promise.all(pages.map(({ page }) => zepha(page)));
    assert.equal(first.seedDrawn, true);
    assert.notEqual(first.seed, second.seed, "two pages opened together");

    const { page, problems } = pages[0];
    const shown = await page.locator("#seed").innerText();
    assert.match(shown, new RegExp(`Seed ${first.seed}, drawn at random`));
    assert.equal(await page.locator("#seed a").getAttribute("href"), `?seed=${first.seed}`);
    const startScreen = await frameBytes(page);

    // In the middle of a run, paused, and at the form.
    let seed = first.seed;
    let starts = first.starts;
    for (const [what, before] of [
        ["during a run", () => startLongRun(page)],
        [
            "while paused",
            async () => {
                await startLongRun(page);
                await bar(page, "Pause").click();
                await page.waitForFunction(() => window.Module.zephaPage.state.paused);
            },
        ],
        ["in the form", () => typeForm(page, ["1", "10"])],
    ]) {
        await before();
        await bar(page, "Restart").click();
        await page.waitForFunction((n) => window.Module.zephaPage.state.starts === n + 1, starts);
        await settle(page);
        const now = await zepha(page);
        assert.notEqual(now.seed, seed, `${what}: another seed`);
        assert.equal(now.paused, false, `${what}: not paused`);
        assert.equal(now.running, true, `${what}: running`);
        assert.match(
            await page.locator("#seed").innerText(),
            new RegExp(`Seed ${now.seed}\\b`),
            what
        );
        // The cursor's cell aside, which blinks by the time each frame is read.
        const again = await frameBytes(page);
        assert.ok(
            onlyTheCursor(again, startScreen),
            `${what}: the first screen again (${JSON.stringify(difference(again, startScreen))})`
        );
        assert.equal(await recordedCollisions(page), 0, `${what}: an empty record`);
        seed = now.seed;
        starts = now.starts;
    }

    // The seed comes from the browser's random source, not from the clock.
    const context = await site.newContext();
    await context.addInitScript(() => {
        window.crypto.getRandomValues = (array) => {
            array.fill(4242);
            return array;
        };
    });
    const fixed = await context.newPage();
    await fixed.goto(site.address);
    await settle(fixed);
    assert.equal(await fixed.evaluate(() => window.Module.zephaPage.state.seed), 4242);
    await context.close();
    assert.deepEqual(problems, [], "no script errors on the page");
});

test("the sound switch silences the bell and is remembered; a silent page keeps its audio suspended", async () => {
    const { page, problems } = await openPage("?seed=1");
    const sound = bar(page, "Sound");
    assert.equal(await sound.getAttribute("aria-pressed"), "true");
    await typeForm(page, kLongRun);
    await page.keyboard.press("q"); // at the confirmation bar, a key no table lists rings the bell
    await settle(page);
    let state = await zepha(page);
    assert.ok(state.tones.length > 0, "the bell sounds");
    await page.waitForFunction(() => window.Module.zephaPage.state.audio() === "suspended", null, {
        timeout: 5000,
    });
    await page.keyboard.press("q"); // the clock of a suspended context goes on with the next tone
    await settle(page);
    assert.ok((await zepha(page)).tones.length > state.tones.length, "the bell sounds again");

    await sound.click();
    assert.equal(await sound.getAttribute("aria-pressed"), "false");
    await page.reload();
    await settle(page);
    assert.equal(await bar(page, "Sound").getAttribute("aria-pressed"), "false", "remembered");
    await typeForm(page, kLongRun);
    await page.keyboard.press("q");
    await settle(page);
    state = await zepha(page);
    assert.ok(state.bells > 0, "the program rang");
    assert.equal(state.tones.length, 0, "no tone while the sound is off");
    assert.equal(
        await page.evaluate(() => window.Module.zephaPage.state.audio()),
        "none",
        "no audio context at all"
    );
    assert.deepEqual(problems, [], "no script errors on the page");
});

// The native program's shot of the R page after a whole run of `form`, from the closing menu,
// with `options` besides the seed.
function nativeRPage(seed, form, options, file) {
    const script = `${file}.txt`;
    fs.writeFileSync(
        script,
        // Each key once the program is idle again: a key typed during the run is the run's.
        `type ${form.join("\\n")}\\n\ntype y\ntext /dev/null\nkey enter\ntext /dev/null\n` +
            `type r\nshot ${file}\n`
    );
    try {
        execFileSync(
            native,
            ["--headless", "--seed", String(seed), ...options, "--script", script],
            { stdio: ["ignore", "ignore", "pipe"] }
        );
    } catch (error) {
        if (error.status !== 3) {
            throw error;
        }
    }
    return fs.readFileSync(file);
}

// The pixels of the expectation's colour (shared/theory_overlay.h's kTheoryColour) in the frame,
// below the legend: the curve alone.
const curvePixels = (page) =>
    page.evaluate(() => {
        const { data, width } = window.Module.zephaPage.frameImage();
        let count = 0;
        for (let i = 90 * width * 4; i < data.length; i += 4) {
            if (data[i] === 0xf0 && data[i + 1] === 0xa0 && data[i + 2] === 0x10) {
                ++count;
            }
        }
        return count;
    });

test("Theory and F3 show and hide the expectation of R over the R page, as the native --theory draws it", async () => {
    const seed = 7;
    const form = ["1", "10", "5", "1", "90", "0", "1", "500"];
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "zepha-theory-"));
    // The page's language, whether the address shows the expectation from the start, and how
    // each switch is worked.
    const cases = [
        { lang: "en", query: "", shown: false, switches: ["button", "F3", "button", "F3"] },
        { lang: "ja", query: "&theory=1", shown: true, switches: ["F3", "button"] },
    ];
    try {
        for (const { lang, query, shown, switches } of cases) {
            const shots = {
                false: nativeRPage(seed, form, ["--lang", lang], path.join(folder, `${lang}.png`)),
                true: nativeRPage(
                    seed,
                    form,
                    ["--lang", lang, "--theory"],
                    path.join(folder, `${lang}-theory.png`)
                ),
            };
            const { page, problems } = await openPage(`?seed=${seed}&speed=0&lang=${lang}${query}`);
            const button = page.locator("#theory");
            await typeForm(page, form);
            await page.keyboard.press("y");
            await settle(page, kRunMs);
            await page.keyboard.press("Enter");
            await settle(page);
            await page.keyboard.press("r");
            await settle(page);
            const keysSeen = (await zepha(page)).keys;
            let now = shown;
            for (const how of [null, ...switches]) {
                const what = `${lang}, ${how ?? "at first"}`;
                if (how !== null) {
                    await (how === "F3" ? page.keyboard.press("F3") : button.click());
                    now = !now;
                    await page.waitForFunction(
                        (shown) => window.Module.zephaPage.state.theory === shown,
                        now
                    );
                }
                // Shown, the band of R over 4096 runs is worked out between the program's
                // turns before it is drawn: the picture may take a few seconds to match.
                const { same, difference } = await matchesShot(
                    page,
                    shots[now],
                    now ? kBandWaitMs : undefined
                );
                assert.ok(same, `${what}: the native shot: ${JSON.stringify(difference)}`);
                const curve = await curvePixels(page);
                assert.ok(now ? curve > 200 : curve === 0, `${what}: ${curve} pixels of the curve`);
                assert.equal(await button.getAttribute("aria-pressed"), String(now), what);
                if (how !== null) {
                    // The page's own words for it, on its status line.
                    await page.waitForFunction(
                        (shown) =>
                            document.getElementById("control-note").textContent ===
                            (shown
                                ? window.zephaWords.announceTheoryShown
                                : window.zephaWords.announceTheoryHidden),
                        now
                    );
                }
            }
            assert.deepEqual((await zepha(page)).keys, keysSeen, `${lang}: the program saw no F3`);
            assert.deepEqual(problems, [], `${lang}: no script errors on the page`);
            await page.context().close();
        }
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
});
