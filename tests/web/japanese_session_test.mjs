// The page's Japanese, glyph for glyph: whole sessions at ?lang=ja whose frame, at each moment,
// equals pixel for pixel the native headless program's shot of the same seed, inputs and moment.
// The page's font keeps only the characters its texts use; one left out would show here as a
// box where the native program draws the character.
//
// node japanese_session_test.mjs [SITE]   (SITE defaults to build-web/site; ZEPHA_NATIVE names the
// native program, build/zepha by default; CHROMIUM names the browser)
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { kNative, kRunMs, kSettleMs, matchesShot, settle, useSite } from "./helpers.mjs";

const native = kNative;

// Keys typed at one moment: "Enter", or text typed as it is.
const form = (values) => values.flatMap((value) => [value, "Enter"]);

// Each session is one page and one native run; each step's keys lead to a moment shot on both.
const kSessions = [
    {
        what: "real-time movement",
        seed: 2024,
        steps: [
            { moment: "the first prompt", keys: [] },
            {
                moment: "the confirmation bar",
                keys: form(["1", "10", "5", "1", "90", "0", "1", "300"]),
            },
            { moment: "the end of the run", keys: ["y"], run: true },
            { moment: "the closing menu", keys: ["a"] },
            { moment: "the R page", keys: ["r"] },
            { moment: "the closing menu again", keys: ["a"] },
            { moment: "the farewell", keys: ["x"] },
        ],
    },
    {
        what: "X/Y split, the end question answered N",
        seed: 7,
        steps: [
            {
                moment: "the confirmation bar",
                keys: form(["0.5", "30", "7.25", "0", "33", "0.01", "2"]),
            },
            { moment: "the end question", keys: ["x"] },
            { moment: "the form again", keys: ["n", "Enter"] },
            {
                moment: "the end of the run",
                keys: [...form(["1", "10", "5", "1", "0", "0", "2"]), "y"],
                run: true,
            },
            { moment: "the closing menu", keys: ["a"] },
            { moment: "the plot page", keys: ["g"] },
            { moment: "the farewell", keys: ["a", "x"] },
        ],
    },
];

const site = useSite();

// The native program's shots of a session, one PNG file's bytes a step.
function nativeShots(session, folder) {
    const lines = [];
    session.steps.forEach((step, index) => {
        for (const key of step.keys) {
            lines.push(key === "Enter" ? "type \\n" : `type ${key}`);
        }
        lines.push(`shot ${path.join(folder, `${index}.png`)}`);
    });
    const script = path.join(folder, "script.txt");
    fs.writeFileSync(script, lines.join("\n") + "\n");
    try {
        execFileSync(
            native,
            ["--headless", "--lang", "ja", "--seed", String(session.seed), "--script", script],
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
    return session.steps.map((_, index) => fs.readFileSync(path.join(folder, `${index}.png`)));
}

for (const session of kSessions) {
    test(`a Japanese session, ${session.what}: the page's frames are the native program's`, async (t) => {
        if (!fs.existsSync(native)) {
            t.skip(`no native program at ${native}`);
            return;
        }
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), "zepha-japanese-"));
        try {
            const shots = nativeShots(session, folder);
            const context = await site.newContext({
                viewport: { width: 1000, height: 760 },
            });
            const page = await context.newPage();
            const problems = [];
            page.on("pageerror", (error) => problems.push(error.message));
            await page.goto(`${site.address}?lang=ja&seed=${session.seed}&speed=0`);
            await settle(page);
            for (const [index, step] of session.steps.entries()) {
                for (const key of step.keys) {
                    if (key === "Enter") {
                        await page.keyboard.press("Enter");
                    } else {
                        await page.keyboard.type(key);
                    }
                    await settle(page, step.run ? kRunMs : kSettleMs);
                }
                const { same, difference } = await matchesShot(page, shots[index]);
                assert.ok(
                    same,
                    `${step.moment}: ${JSON.stringify(difference)} (pixels that differ, and the box round them)`
                );
            }
            assert.deepEqual(problems, [], "no script errors on the page");
            await context.close();
        } finally {
            fs.rmSync(folder, { recursive: true, force: true });
        }
    });
}
