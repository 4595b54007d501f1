// The page's "Many runs" panel in a real browser against the native `zepha ensemble`: for the
// same arguments and language its CSV download is the command's --csv byte for byte and its PNG
// the --plot PNG pixel for pixel; it refuses what the command refuses, in the page's words and
// its fields' names; the English page has no Japanese but its language link; it starts
// from the last run typed into the program; and while its worker runs, the program still
// answers its keys. On several workers (the browser's cores) the CSV and the plot are the same,
// and Stop stops them all.
//
// node lab_test.mjs [SITE]   (SITE defaults to build-web/site; ZEPHA_NATIVE names the native
// program, build/zepha by default; CHROMIUM names the browser)
// ZEPHA_LAB_MEASURE=1 also times 10000 runs x 1000 collisions in the page and prints it.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { kNative, kSettleMs, settle, useSite } from "./helpers.mjs";

const native = kNative;
// The lab's long runs get longer than the page's.
const kRunMs = 120000;

// The pixels of an 8-bit, non-interlaced RGB or RGBA PNG as [r, g, b] per pixel, row by row.
function decodePng(bytes) {
    assert.equal(bytes.subarray(1, 4).toString("latin1"), "PNG", "a PNG file");
    let offset = 8;
    let width = 0;
    let height = 0;
    let channels = 0;
    const data = [];
    while (offset < bytes.length) {
        const length = bytes.readUInt32BE(offset);
        const type = bytes.subarray(offset + 4, offset + 8).toString("latin1");
        const body = bytes.subarray(offset + 8, offset + 8 + length);
        if (type === "IHDR") {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            assert.equal(body[8], 8, "8 bits a channel");
            assert.equal(body[12], 0, "not interlaced");
            channels = { 2: 3, 6: 4 }[body[9]];
            assert.ok(channels !== undefined, `colour type ${body[9]}`);
        } else if (type === "IDAT") {
            data.push(body);
        }
        offset += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const pixels = Buffer.alloc(width * height * 3);
    let previous = Buffer.alloc(stride);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
        for (let i = 0; i < stride; ++i) {
            const a = i >= channels ? line[i - channels] : 0;
            const b = previous[i];
            const c = i >= channels ? previous[i - channels] : 0;
            let predictor = 0;
            if (filter === 1) {
                predictor = a;
            } else if (filter === 2) {
                predictor = b;
            } else if (filter === 3) {
                predictor = (a + b) >> 1;
            } else if (filter === 4) {
                const p = a + b - c;
                const pa = Math.abs(p - a);
                const pb = Math.abs(p - b);
                const pc = Math.abs(p - c);
                predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            line[i] = (line[i] + predictor) & 0xff;
        }
        for (let x = 0; x < width; ++x) {
            line.copy(pixels, (y * width + x) * 3, x * channels, x * channels + 3);
        }
        previous = line;
    }
    return { width, height, pixels };
}

// The first few pixels, as "(x, y)", where two decoded PNGs of one size differ.
function differingPixels(ours, theirs) {
    const differing = [];
    for (let i = 0; i < theirs.pixels.length && differing.length < 5; i += 3) {
        if (ours.pixels.compare(theirs.pixels, i, i + 3, i, i + 3) !== 0) {
            const pixel = i / 3;
            differing.push(`(${pixel % ours.width}, ${Math.floor(pixel / ours.width)})`);
        }
    }
    return differing;
}

let scratch;

before(() => {
    assert.ok(fs.existsSync(native), `no native program at ${native} (set ZEPHA_NATIVE)`);
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), "zepha-lab-"));
});

after(() => {
    if (scratch) {
        fs.rmSync(scratch, { recursive: true, force: true });
    }
});

// The page with the lab's worker ready, and the program waiting for input.
const labSite = useSite({
    program: "zepha_lab.wasm",
    page: { viewport: { width: 1000, height: 800 }, acceptDownloads: true },
    ready: async (page) => {
        await page.waitForFunction(() => window.zephaLab?.state.ready === true, null, {
            timeout: kSettleMs,
        });
        await settle(page);
    },
});
const { openPage } = labSite;

// Types the panel's fields: [name, value] pairs; "draws" is the select.
async function fillPanel(page, values) {
    for (const [name, value] of Object.entries(values)) {
        if (name === "draws") {
            await page.selectOption("#lab-draws", value);
        } else {
            await page.fill("#lab-" + name, value);
        }
    }
}

async function runPanel(page) {
    await page.click("#lab-run");
    await page.waitForFunction(
        () => window.zephaLab.state.done || window.zephaLab.state.refused !== null,
        null,
        {
            timeout: kRunMs,
            polling: 50,
        }
    );
}

async function download(page, button) {
    const [file] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
    const where = path.join(scratch, file.suggestedFilename());
    await file.saveAs(where);
    return fs.readFileSync(where);
}

function nativeArguments(values) {
    const result = ["ensemble"];
    for (const [name, value] of Object.entries(values)) {
        result.push("--" + name, value);
    }
    return result;
}

const kSmall = [
    {
        what: "the program's seeds with a push, a short last block, reals written oddly",
        values: {
            mt: "1e0",
            mb: "10.",
            ut: "5",
            vb: ".5",
            angle: "90",
            push: "0.5",
            runs: "50",
            collisions: "300",
            seed: "1234",
            draws: "program",
            "chosen-run": "0",
        },
    },
    {
        what: "independent draws, no push, more collisions than pixel columns",
        values: {
            mt: "0.1",
            mb: "100",
            ut: "10",
            vb: "0",
            angle: "0",
            push: "0",
            runs: "64",
            collisions: "1500",
            seed: "65530",
            draws: "independent",
            "chosen-run": "63",
        },
    },
];

// The page's language and the words its explanation says the runs with.
const kLanguages = [
    { language: "en", runsSaid: (runs) => new RegExp(`over the ${runs} runs`) },
    { language: "ja", runsSaid: (runs) => new RegExp(`${runs} 回の実行`) },
];

test("the panel's CSV and PNG are the native command's in the page's language, byte for byte and pixel for pixel", async () => {
    for (const { language, runsSaid } of kLanguages) {
        const { page, problems } = await openPage(`?seed=1&lang=${language}`);
        for (const { what, values } of kSmall) {
            const csvPath = path.join(scratch, "native.csv");
            const pngPath = path.join(scratch, "native.png");
            execFileSync(
                native,
                [
                    ...nativeArguments(values),
                    "--lang",
                    language,
                    "--csv",
                    csvPath,
                    "--plot",
                    pngPath,
                ],
                { stdio: "ignore" }
            );
            await fillPanel(page, values);
            await runPanel(page);
            const state = await page.evaluate(() => ({ ...window.zephaLab.state }));
            const where = `${language}, ${what}`;
            assert.equal(state.refused, null, `${where}: not refused`);
            assert.equal(state.runsDone, Number(values.runs), `${where}: every run done`);

            const csv = await download(page, "#lab-csv");
            const expected = fs.readFileSync(csvPath);
            assert.ok(
                csv.equals(expected),
                `${where}: the CSV differs from the native one\n${csv.toString().slice(0, 400)}`
            );

            const ours = decodePng(await download(page, "#lab-png"));
            const theirs = decodePng(fs.readFileSync(pngPath));
            assert.deepEqual(
                [ours.width, ours.height],
                [theirs.width, theirs.height],
                `${where}: the plot's size`
            );
            const differing = differingPixels(ours, theirs);
            assert.deepEqual(
                differing,
                [],
                `${where}: the plot differs from the native PNG at ${differing.join(" ")}`
            );
            const explanation = await page.locator("#lab-explanation").innerText();
            assert.match(explanation, runsSaid(values.runs), `${where}: the explanation's figures`);
        }
        if (language === "en") {
            // Every word the English page shows is English, but the link to the Japanese page;
            // the help's hidden parts too.
            const japanese = await page.evaluate(() => {
                const help = document.getElementById("help").textContent;
                const text = [document.title, document.body.innerText, help];
                const link = document.getElementById("language").textContent;
                return text
                    .join("\n")
                    .replaceAll(link, "")
                    .match(/[\u3000-\u30ff\u4e00-\u9fff\uff00-\uffef]+/g);
            });
            assert.deepEqual(japanese, null, "no Japanese on the English page");
        }
        assert.deepEqual(problems, [], `${language}: no script errors on the page`);
    }
});

// Each case: the panel's values and the native command's arguments that refuse the same.
// Each case: the panel's values, and the field whose label the page's refusal names (none
// where it is about no one field).
const kRefused = [
    { what: "one run", values: { runs: "1", collisions: "100" }, field: "runs" },
    { what: "a mass below 0", values: { mt: "-1", runs: "10", collisions: "100" }, field: null },
    {
        what: "a word for a number",
        values: { ut: "fast", runs: "10", collisions: "100" },
        field: "ut",
    },
    // The page's reader of reals is not the native one: the same words either way.
    {
        what: "a hexadecimal number",
        values: { ut: "0x10", runs: "10", collisions: "100" },
        field: "ut",
    },
    { what: "a leading plus", values: { vb: "+1", runs: "10", collisions: "100" }, field: "vb" },
    {
        what: "a real too large",
        values: { angle: "1e999", runs: "10", collisions: "100" },
        field: "angle",
    },
    {
        what: "a real too small for a double",
        values: { push: "1e-400", runs: "10", collisions: "100" },
        field: "push",
    },
    {
        what: "more program runs than seeds",
        values: { runs: "70000", collisions: "10" },
        field: "runs",
    },
    {
        what: "more than the memory",
        values: { runs: "2", collisions: "5000000" },
        field: "collisions",
    },
    { what: "more than an hour", values: { runs: "65536", collisions: "1000000" }, field: null },
    {
        what: "a chosen run beyond the runs",
        values: { runs: "10", collisions: "100", "chosen-run": "10" },
        field: "chosen-run",
    },
];

const kRefusedSaid = { en: /^Refused: /, ja: /^実行できません: / };

test("the panel refuses what the command line refuses, in the page's words and its fields' names", async () => {
    for (const language of ["en", "ja"]) {
        const { page, problems } = await openPage(`?seed=1&lang=${language}`);
        const base = {
            mt: "1",
            mb: "10",
            ut: "5",
            vb: "1",
            angle: "90",
            push: "0",
            seed: "7",
            draws: "program",
        };
        for (const { what, values, field } of kRefused) {
            const where = `${language}, ${what}`;
            const all = { ...base, ...values };
            // The page always plots, so its limits are the command's with --plot (which counts
            // the band of the middle 90 %); a refused command writes nothing.
            const plot = path.join(scratch, "refused.png");
            const command = spawnSync(
                native,
                [...nativeArguments(all), "--threads", "1", "--plot", plot],
                { encoding: "utf8", timeout: 10000 }
            );
            assert.equal(command.status, 2, `${where}: the command refuses (${command.stderr})`);
            assert.ok(!fs.existsSync(plot), `${where}: the refused command wrote no plot`);
            const words = command.stderr
                .trim()
                .replace(/^zepha ensemble: /, "")
                .replace(/ \(try '[^']*'\)$/, "");
            await fillPanel(page, all);
            await runPanel(page);
            assert.equal(await page.evaluate(() => window.zephaLab.state.refused), words, where);
            const said = await page.locator("#lab-status").innerText();
            assert.match(said, kRefusedSaid[language], `${where}: said on the page`);
            assert.ok(!said.includes("--"), `${where}: no option's name: ${said}`);
            if (field !== null) {
                const label = (await page.locator(`label[for="lab-${field}"]`).innerText()).trim();
                assert.ok(said.includes(label), `${where}: names "${label}": ${said}`);
            }
            if (language === "ja") {
                // Its words Japanese: no English word outside the value it quotes.
                const outside = said.replace(/「[^」]*」/g, "");
                assert.doesNotMatch(outside, /[A-Za-z]{4,}/, `${where}: in Japanese: ${said}`);
            }
            assert.equal(
                await page.locator("#lab-run").isEnabled(),
                true,
                `${where}: the panel can run again`
            );
        }
        assert.deepEqual(problems, [], `${language}: no script errors on the page`);
    }
});

test("the panel starts from the run typed into the program, and the program answers while it runs", async () => {
    const { page, problems } = await openPage("?seed=4321&lang=ja");
    assert.equal(
        await page.locator("#lab-heading").innerText(),
        "多数回の実行",
        "the page's language"
    );
    // A run typed into the program: mt, mb, ut, vb, ai, ax, ch, no.
    for (const value of ["2", "30", "4", "1.5", "45", "0.25", "1", "200"]) {
        await page.keyboard.type(value);
        await page.keyboard.press("Enter");
        await settle(page);
    }
    await page.keyboard.press("y");
    await page.waitForFunction(() => window.zephaLab.state.filledFromProgram, null, {
        timeout: kSettleMs,
    });
    const filled = {};
    for (const name of ["mt", "mb", "ut", "vb", "angle", "push", "collisions", "seed"]) {
        filled[name] = await page.inputValue("#lab-" + name);
    }
    assert.deepEqual(filled, {
        mt: "2",
        mb: "30",
        ut: "4",
        vb: "1.5",
        angle: "45",
        push: "0.25",
        collisions: "200",
        seed: "4321",
    });
    await settle(page, kRunMs);

    // A long ensemble; the program's closing menu must still take a key while it goes on.
    await fillPanel(page, { runs: "65536", collisions: "3000" });
    await page.click("#lab-run");
    await page.waitForFunction(() => window.zephaLab.state.reports >= 2, null, {
        timeout: kSettleMs,
    });
    // Keys typed into the panel stay in it: the key goes to the page, as after a click away.
    await page.evaluate(() => document.activeElement?.blur());
    const before = await page.evaluate(() => window.Module.zephaPage.state.presents);
    await page.keyboard.press("a"); // any key opens the closing menu over the finished run
    await page.waitForFunction(
        (presents) => {
            const state = window.Module.zephaPage.state;
            return state.presents > presents && state.queued() === 0;
        },
        before,
        { timeout: 5000, polling: 20 }
    );
    await settle(page);
    const lab = await page.evaluate(() => ({ ...window.zephaLab.state }));
    assert.equal(lab.running, true, "the ensemble was still running when the program answered");
    assert.ok(lab.runsDone < 65536, "the key was answered before the runs were done");

    await page.click("#lab-stop");
    await page.waitForFunction(() => !window.zephaLab.state.running, null, { timeout: kSettleMs });
    assert.match(await page.locator("#lab-status").innerText(), /停止しました/);
    assert.equal(
        await page.locator("#lab-csv").isEnabled(),
        false,
        "no table of a stopped ensemble"
    );
    assert.deepEqual(problems, [], "no script errors on the page");
});

// The page at `query` with the browser saying it has `cores` cores (undefined: saying nothing),
// the lab's worker ready.
async function openWithCores(query, cores) {
    const context = await labSite.newContext({ viewport: { width: 1000, height: 800 } });
    await context.addInitScript((count) => {
        Object.defineProperty(Navigator.prototype, "hardwareConcurrency", {
            get: () => (count === null ? undefined : count),
        });
    }, cores ?? null);
    const page = await context.newPage();
    const problems = [];
    page.on("pageerror", (error) => problems.push(error.message));
    await page.goto(labSite.address + query);
    await page.waitForFunction(() => window.zephaLab?.state.ready === true, null, {
        timeout: kSettleMs,
    });
    await settle(page);
    return { page, problems };
}

// Runs enough that most blocks are left to the runners after the worker's first timed runs.
const kShared = {
    what: "the program's seeds, a short last block, most blocks run by the runners",
    values: {
        mt: "1",
        mb: "10",
        ut: "5",
        vb: "1",
        angle: "30",
        push: "0.1",
        runs: "3003",
        collisions: "2000",
        seed: "321",
        draws: "program",
    },
};
const kCores = [
    { cores: undefined, workers: 1 },
    { cores: 3, workers: 3 },
    { cores: 64, workers: 16 },
];

test("on the browser's cores the CSV and the plot are still the native ones, and Stop stops every worker", async () => {
    const csvPath = path.join(scratch, "shared.csv");
    const pngPath = path.join(scratch, "shared.png");
    execFileSync(
        native,
        [...nativeArguments(kShared.values), "--lang", "en", "--csv", csvPath, "--plot", pngPath],
        { stdio: "ignore" }
    );
    const expected = fs.readFileSync(csvPath);
    const plotted = decodePng(fs.readFileSync(pngPath));
    for (const { cores, workers } of kCores) {
        const where = `${cores} cores`;
        const { page, problems } = await openWithCores("?seed=1&lang=en", cores);
        // A long ensemble first, stopped as soon as its runners hold their first shares, and the
        // next one started the moment the panel can: the stopped runners' late sums, of the
        // same shares' numbers, must not reach it.
        await fillPanel(page, { ...kShared.values, runs: "65536", collisions: "3000" });
        await page.click("#lab-run");
        await page.waitForFunction(() => window.zephaLab.state.reports >= 1, null, {
            timeout: kRunMs,
        });
        const stopped = await page.evaluate(async (values) => {
            const lab = window.zephaLab.state;
            document.getElementById("lab-stop").click();
            while (lab.running) {
                await new Promise((resolve) => setTimeout(resolve, 0));
            }
            const seen = { ...lab, said: document.getElementById("lab-status").innerText };
            for (const [name, value] of Object.entries(values)) {
                document.getElementById("lab-" + name).value = value;
            }
            document.getElementById("lab-run").click();
            return seen;
        }, kShared.values);
        assert.equal(stopped.workers, workers, `${where}: the workers`);
        assert.ok(stopped.runsDone < 65536, `${where}: stopped before the end`);
        assert.match(stopped.said, /[Ss]topped/, where);
        await page.waitForFunction(
            () => window.zephaLab.state.done || window.zephaLab.state.refused !== null,
            null,
            { timeout: kRunMs, polling: 50 }
        );
        const state = await page.evaluate(() => ({ ...window.zephaLab.state }));
        assert.equal(state.refused, null, `${where}: not refused`);
        assert.equal(state.workers, workers, `${where}: the workers`);
        if (workers > 1) {
            assert.ok(state.sharedBlocks > 0, `${where}: the runners ran blocks`);
        } else {
            assert.equal(state.sharedBlocks, 0, `${where}: one worker runs every block`);
        }
        const csv = await download(page, "#lab-csv");
        assert.ok(
            csv.equals(expected),
            `${where}: the CSV differs from the native one\n${csv.toString().slice(0, 400)}`
        );
        // The band of the middle 90 % holds the runners' counts as well as the lab worker's.
        const differing = differingPixels(decodePng(await download(page, "#lab-png")), plotted);
        assert.deepEqual(differing, [], `${where}: the plot differs from the native PNG`);
        // As the page shows it: in this room, at the whole scale 1, the same pixels.
        const shownUrl = await page.evaluate(() =>
            document.getElementById("lab-plot").toDataURL("image/png")
        );
        const shown = decodePng(Buffer.from(shownUrl.split(",")[1], "base64"));
        assert.deepEqual(
            [shown.width, shown.height],
            [640, 400],
            `${where}: the shown plot's size`
        );
        assert.deepEqual(differingPixels(shown, plotted), [], `${where}: the shown plot`);
        // Stopped again in the middle of a long ensemble: nothing more comes of it.
        await fillPanel(page, { runs: "65536", collisions: "3000" });
        await page.click("#lab-run");
        await page.waitForFunction(() => window.zephaLab.state.reports >= 3, null, {
            timeout: kRunMs,
        });
        await page.click("#lab-stop");
        await page.waitForFunction(() => !window.zephaLab.state.running, null, {
            timeout: kSettleMs,
        });
        const reports = await page.evaluate(() => window.zephaLab.state.reports);
        await page.waitForTimeout(500);
        assert.equal(
            await page.evaluate(() => window.zephaLab.state.reports),
            reports,
            `${where}: no report after Stop`
        );
        assert.deepEqual(problems, [], `${where}: no script errors on the page`);
        await page.context().close();
    }
});

if (process.env.ZEPHA_LAB_MEASURE) {
    test("measure: 10000 runs x 1000 collisions in the page", async () => {
        const { page } = await openPage("?seed=1&lang=en");
        await fillPanel(page, {
            mt: "0.1",
            mb: "100",
            ut: "10",
            vb: "0",
            angle: "0",
            push: "0",
            runs: "10000",
            collisions: "1000",
            seed: "1",
        });
        await runPanel(page);
        const state = await page.evaluate(() => ({ ...window.zephaLab.state }));
        console.log(
            `10000 runs x 1000 collisions: ${state.seconds.toFixed(2)} s in the page, ${state.reports} reports`
        );
    });
}

// A class's link gives student K the program's run with seed S + K: the panel starts from seed S
// with run K chosen, the same run; a link without seed= moves nothing.
test("a class's link starts the panel at the student's run of the class's seed", async () => {
    const cases = [
        { query: "?seed=100&student=7", seed: "100", chosen: "7", programSeed: 107 },
        { query: "?seed=65530&student=9&lang=ja", seed: "65530", chosen: "9", programSeed: 3 },
        { query: "?student=9", seed: "", chosen: "0", programSeed: null },
    ];
    for (const { query, seed, chosen, programSeed } of cases) {
        const { page, problems } = await openPage(query);
        assert.equal(await page.inputValue("#lab-seed"), seed, `${query}: the lab's seed`);
        assert.equal(await page.inputValue("#lab-chosen-run"), chosen, `${query}: its run`);
        if (programSeed !== null) {
            assert.equal(
                Number(await page.evaluate(() => window.Module.zephaPage.state.seed)),
                programSeed,
                `${query}: the program's seed`
            );
        }
        assert.deepEqual(problems, [], `${query}: no script errors on the page`);
        await page.context().close();
    }
});

// The panel's values as the page shows them, by field name.
function panelValues(page) {
    return page.evaluate(() => {
        const values = { draws: document.getElementById("lab-draws").value };
        for (const input of document.querySelectorAll("#lab-form input")) {
            values[input.name] = input.value;
        }
        return values;
    });
}

test("a lab link from the panel's Share opens the panel filled in, not started, and its Run gives the same CSV", async () => {
    for (const { language } of kLanguages) {
        for (const { what, values } of kSmall) {
            const where = `${language}, ${what}`;
            const first = await openPage(`?seed=1&lang=${language}`);
            await fillPanel(first.page, values);
            await first.page.click("#lab-share");
            await first.page.locator("#share-dialog").waitFor({ state: "visible" });
            const link = await first.page.locator("#share-link").inputValue();
            assert.ok(link.startsWith(`${labSite.address}?lab=`), `${where}: ${link}`);
            assert.ok(
                await first.page.locator("#share-code").isVisible(),
                `${where}: a QR code for the link`
            );
            await first.page.keyboard.press("Escape");
            await runPanel(first.page);
            const csv = await download(first.page, "#lab-csv");
            assert.deepEqual(first.problems, [], `${where}: no script errors on the page`);
            await first.page.context().close();

            const { page, problems } = await openPage(link.slice(labSite.address.length));
            assert.deepEqual(await panelValues(page), values, `${where}: the link's values`);
            const state = await page.evaluate(() => ({ ...window.zephaLab.state }));
            assert.equal(state.running || state.done, false, `${where}: not started`);
            const box = await page.locator("#lab").boundingBox();
            assert.ok(box.y > -2 && box.y < 200, `${where}: the panel in view at ${box.y}`);
            await runPanel(page);
            assert.ok((await download(page, "#lab-csv")).equals(csv), `${where}: the same CSV`);
            assert.deepEqual(problems, [], `${where}: no script errors on the page`);
            await page.context().close();
        }
    }
});

test("a lab link of the ten values before the chosen run is read, the chosen run left at run 0", async () => {
    const { page, problems } = await openPage("?lang=en&lab=0.1,100,10,0,0,0,1000,1000,7,program");
    assert.deepEqual(await panelValues(page), {
        mt: "0.1",
        mb: "100",
        ut: "10",
        vb: "0",
        angle: "0",
        push: "0",
        runs: "1000",
        collisions: "1000",
        seed: "7",
        draws: "program",
        "chosen-run": "0",
    });
    assert.equal(await page.locator("#address-note").isVisible(), false, "no note of a bad link");
    assert.deepEqual(problems, [], "no script errors on the page");
    await page.context().close();
});

test("a bad lab link is said in the page's words, nothing of it as HTML, and the panel keeps its values", async () => {
    const good = ["0.1", "100", "10", "0", "0", "0", "50", "300", "7", "program"];
    const changed = (k, value) => good.map((v, i) => (i === k ? value : v)).join(",");
    const cases = [
        good.slice(0, 9).join(","),
        good.join(",") + ",1,1",
        good.join(",") + ",x",
        "",
        changed(0, "<b>1</b>"),
        changed(3, "1x"),
        changed(6, "-5"),
        changed(7, "1.5"),
        changed(8, "123456"),
        changed(9, "other"),
        changed(2, "5".repeat(65)),
    ];
    const defaults = await (async () => {
        const { page } = await openPage("?lang=en");
        const values = await panelValues(page);
        await page.context().close();
        return values;
    })();
    for (const { language, says } of [
        { language: "en", says: "lab= was not used" },
        { language: "ja", says: "lab= は使いませんでした" },
    ]) {
        for (const lab of cases) {
            const query = `?lang=${language}&lab=${encodeURIComponent(lab)}`;
            const { page, problems } = await openPage(query);
            const note = page.locator("#address-note");
            const text = await note.textContent();
            assert.ok((await note.isVisible()) && text.includes(says), `${query}: ${text}`);
            assert.equal(await note.locator("*").count(), 0, `${query}: the note holds text alone`);
            assert.equal(await page.locator("#lab b").count(), 0, `${query}: nothing as HTML`);
            assert.deepEqual(await panelValues(page), defaults, `${query}: the panel's own values`);
            assert.deepEqual(problems, [], `${query}: no script errors on the page`);
            await page.context().close();
        }
    }
});
