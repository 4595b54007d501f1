// The page for a reader who cannot see the picture, and on a class's devices: axe-core finds no
// serious or critical fault at each moment of a session (the form, the confirmation bar, a run,
// the closing menu, the help open, the lab open) in each language; the live region holds what
// the picture says at each of them (the bar's captions, the run's end message, the menu's); the
// status line says what a control did and forgets a saved file on a restart; the Help button
// and F1 open a dialog naming the keys; "Many runs" brings the lab's Run button into view; and
// phones and tablets get their layouts, every control at least 44 CSS px.
//
// node reader_test.mjs [SITE]
import assert from "node:assert/strict";
import fs from "node:fs";
import { createRequire } from "node:module";
import { test } from "node:test";
import { kSettleMs, settle, typeForm, useSite } from "./helpers.mjs";

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), {
    encoding: "utf8",
});

const { openPage } = useSite({ program: "zepha_lab.wasm" });

// What the picture and the status line say in each language at each moment.
const kLanguages = [
    {
        code: "en",
        form: "Program Manager",
        captions: ["OK (Y)", "Retype (N)", "End (X)"],
        ended: "The run is complete.",
        menu: ["Graph (G)", "R plot (R)", "Exit (X)"],
        paused: "Paused.",
        resumed: "Running again.",
        keys: ["F1", "F9", "Esc", "Space"],
    },
    {
        code: "ja",
        form: "プログラム マネージャ",
        captions: ["ＯＫ (Y)", "再入力 (N)", "終了 (X)"],
        ended: "処理が終了しました。",
        menu: ["Graph (G)", "R Func (R)", "End (X)"],
        paused: "一時停止しました。",
        resumed: "再開しました。",
        keys: ["F1", "F9", "Esc", "Space"],
    },
];

// A run of five seconds at the page's pace, long enough to be paused in.
const kForm = ["0.1", "100", "10", "0", "0", "0", "1", "300"];

// axe-core's serious and critical findings on the page as it is now, one line each.
async function accessibilityFaults(page) {
    if (!(await page.evaluate(() => typeof window.axe === "object"))) {
        await page.addScriptTag({ content: axeSource });
    }
    const violations = await page.evaluate(async () => {
        const result = await window.axe.run(document, { resultTypes: ["violations"] });
        return result.violations.map((violation) => ({
            id: violation.id,
            impact: violation.impact,
            nodes: violation.nodes.map((node) => node.target.join(" ")).slice(0, 3),
        }));
    });
    return violations
        .filter((violation) => violation.impact === "serious" || violation.impact === "critical")
        .map((violation) => `${violation.impact} ${violation.id}: ${violation.nodes.join(", ")}`);
}

function liveText(page) {
    return page.locator("#live").innerText();
}

// Waits until the live region holds every one of `texts`.
async function liveHolds(page, texts, what) {
    try {
        await page.waitForFunction(
            (texts) => {
                const live = document.getElementById("live").innerText;
                return texts.every((text) => live.includes(text));
            },
            texts,
            { timeout: kSettleMs }
        );
    } catch {
        assert.fail(
            `${what}: the live region lacks ${texts.join(" / ")}; it holds:\n${await liveText(page)}`
        );
    }
}

async function noteSays(page, text, what) {
    try {
        await page.waitForFunction(
            (text) => document.getElementById("control-note").textContent === text,
            text,
            { timeout: kSettleMs }
        );
    } catch {
        const said = await page.locator("#control-note").textContent();
        assert.fail(`${what}: the status line says "${said}", not "${text}"`);
    }
}

for (const language of kLanguages) {
    test(`a whole session in ${language.code}: what the picture says is read out, and axe finds no serious fault`, async () => {
        const { page, problems } = await openPage(`?seed=7&lang=${language.code}`);
        assert.equal(await page.locator("#live").getAttribute("aria-live"), "polite");

        await liveHolds(page, [language.form], "the form");
        assert.deepEqual(await accessibilityFaults(page), [], "the form");

        await typeForm(page, kForm);
        await liveHolds(page, language.captions, "the confirmation bar");
        assert.deepEqual(await accessibilityFaults(page), [], "the confirmation bar");

        // The run, paused once under way: the status line says so, and a run is looked at.
        await page.keyboard.press("y");
        await page.waitForFunction(() =>
            /No\. +\d+/.test(document.getElementById("live").innerText)
        );
        await page.keyboard.press("F9");
        await noteSays(page, language.paused, "Pause");
        assert.equal(await page.getByRole("button", { name: "Resume" }).count(), 1);
        assert.deepEqual(await accessibilityFaults(page), [], "a run");
        await page.getByRole("button", { name: "Resume" }).click();
        await noteSays(page, language.resumed, "Resume");

        await settle(page, 90000);
        await liveHolds(page, [language.ended], "the run's end");
        const blocks = await page.evaluate(() => window.Module.zephaPage.state.drawnBlocks());
        assert.equal(blocks.flat().at(-1), language.ended, "the end message is the last drawn");

        await page.keyboard.press("a");
        await settle(page);
        await liveHolds(page, language.menu, "the closing menu");
        assert.deepEqual(await accessibilityFaults(page), [], "the closing menu");

        // The help: the button opens a dialog that names the keys; Esc closes it and reaches
        // nothing else; F1 opens it too.
        const keysBefore = await page.evaluate(() => window.Module.zephaPage.state.keys.slice());
        await page.click("#help-open");
        const dialog = page.getByRole("dialog");
        assert.ok(await dialog.isVisible(), "the Help button opens a dialog");
        const helpText = await dialog.innerText();
        for (const key of language.keys) {
            assert.ok(helpText.includes(key), `the help names ${key}`);
        }
        for (const column of ["collision", "an", "ac", "vx", "vy"]) {
            assert.ok(helpText.includes(column), `the help explains the column ${column}`);
        }
        assert.deepEqual(await accessibilityFaults(page), [], "the help open");
        await page.keyboard.press("Escape");
        assert.equal(await dialog.count(), 0, "Esc closes the help");
        await page.keyboard.press("F1");
        assert.ok(await page.getByRole("dialog").isVisible(), "F1 opens the help");
        await page.keyboard.press("F1");
        assert.equal(await page.getByRole("dialog").count(), 0, "F1 closes it");
        assert.deepEqual(
            await page.evaluate(() => window.Module.zephaPage.state.keys.slice()),
            keysBefore,
            "the program saw none of the help's keys"
        );

        // The lab, one click away: its Run button in view, the panel holding the keyboard.
        await page.click("#to-lab");
        await page.waitForFunction(() => {
            const box = document.getElementById("lab-run").getBoundingClientRect();
            return box.top >= 0 && box.bottom <= window.innerHeight;
        });
        assert.equal(await page.evaluate(() => document.activeElement.id), "lab");
        assert.deepEqual(await accessibilityFaults(page), [], "the lab open");
        assert.deepEqual(problems, [], "no script errors on the page");
    });
}

test("the status line says what each control did, and nothing of the start before a restart", async () => {
    const { page, problems } = await openPage("?seed=7&lang=en");
    await typeForm(page, [...kForm.slice(0, -1), "100000"]);
    await page.keyboard.press("y");
    await page.getByRole("button", { name: "Pause" }).click();
    await noteSays(page, "Paused.", "Pause");
    await page.getByRole("button", { name: "Step" }).click();
    await noteSays(page, "One collision on, then still again.", "Step");
    await page.getByRole("button", { name: "Faster" }).click();
    await noteSays(page, "120 collisions a second.", "Faster");
    await page.getByRole("button", { name: "Theory" }).click();
    await noteSays(page, "Theory shown.", "Theory");
    await page.keyboard.press("F3");
    await noteSays(page, "Theory hidden.", "F3");
    await page.getByRole("button", { name: "Resume" }).click();
    await noteSays(page, "Running again.", "Resume");
    const [download] = await Promise.all([
        page.waitForEvent("download"),
        page.getByRole("button", { name: "Record" }).click(),
    ]);
    await noteSays(page, `Saved ${download.suggestedFilename()}.`, "Record");
    await page.getByRole("button", { name: "Restart" }).click();
    await page.waitForFunction(() => window.Module.zephaPage.state.starts === 2);
    await settle(page);
    assert.equal(await page.locator("#control-note").textContent(), "", "a restart starts afresh");
    assert.deepEqual(problems, [], "no script errors on the page");
});

// Every control the page shows, by the box a finger aims at: a check box's is its label's.
async function smallControls(page) {
    return page.evaluate(() => {
        const small = [];
        for (const control of document.querySelectorAll("button, a[href], input, select")) {
            if (control.offsetParent === null) {
                continue;
            }
            const target = control.closest("label") ?? control;
            const box = target.getBoundingClientRect();
            if (box.width < 44 || box.height < 44) {
                small.push(`${control.id || control.textContent} ${box.width}x${box.height}`);
            }
        }
        return small;
    });
}

async function layout(page) {
    return page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
        return {
            bar: box("bar"),
            stage: box("stage"),
            screen: box("screen"),
            keys: box("keys"),
            window: [window.innerWidth, window.innerHeight],
        };
    });
}

const kDevices = [
    { what: "a phone upright", viewport: [390, 844], scale: 3, oneRow: true },
    { what: "a phone on its side", viewport: [844, 390], scale: 3, oneRow: true },
    { what: "a tablet upright", viewport: [820, 1180], scale: 2, oneRow: false },
];

test("a class's devices: the bar in one row on a phone, the keys beside the picture on its side, the whole width on a tablet", async () => {
    for (const device of kDevices) {
        const { page, problems } = await openPage("?seed=1&lang=en", {
            viewport: { width: device.viewport[0], height: device.viewport[1] },
            deviceScaleFactor: device.scale,
            hasTouch: true,
            isMobile: true,
        });
        const { what } = device;
        const seen = await layout(page);
        if (device.oneRow) {
            assert.ok(seen.bar.height <= 56, `${what}: the bar is one row (${seen.bar.height} px)`);
        }
        assert.deepEqual(
            await smallControls(page),
            [],
            `${what}: every control 44 CSS px at least`
        );
        if (device.viewport[0] > device.viewport[1]) {
            assert.ok(seen.keys.left >= seen.screen.right, `${what}: the keys beside the picture`);
            assert.ok(
                seen.screen.height >= seen.window[1] - seen.bar.height - 2,
                `${what}: the picture keeps the height below the bar (${seen.screen.height})`
            );
        } else {
            assert.ok(seen.screen.width >= seen.window[0] - 1, `${what}: the whole width`);
            assert.ok(
                seen.stage.height - seen.screen.height <= 3,
                `${what}: no black band above and below (${seen.stage.height} for ${seen.screen.height})`
            );
            assert.ok(
                seen.keys.top >= seen.screen.bottom - 1,
                `${what}: the keys under the picture`
            );
        }
        assert.deepEqual(problems, [], `${what}: no script errors`);
        await page.context().close();
    }
});

test("'Whole pixels only' says what it does", async () => {
    const { page } = await openPage("?seed=1&lang=en");
    const description = await page.evaluate(() => {
        const box = document.getElementById("whole-pixels");
        const by = box.getAttribute("aria-describedby");
        return {
            title: box.closest("label").title,
            description: by === null ? "" : document.getElementById(by).textContent,
        };
    });
    assert.match(description.title, /whole number/);
    assert.equal(description.description, description.title);
});
