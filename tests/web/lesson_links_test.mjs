// Lesson links: the form's answers in the address (`?inputs=`) are typed into the form as keys,
// and the page stops at the confirmation bar with the native program's frame for the same
// answers given by `--inputs`, pixel for pixel; the run's record is the native `--record`.
// `&go=1` presses OK too. A bad list is said in words, and the form is left to be typed.
//
// node lesson_links_test.mjs [SITE]   (SITE defaults to build-web/site; ZEPHA_NATIVE names the
// native program, build/zepha by default; CHROMIUM names the browser)
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { kNative, kRunMs, matchesShot, settle, typeForm, useSite } from "./helpers.mjs";

const site = useSite({ page: { viewport: { width: 1000, height: 760 }, acceptDownloads: true } });

// The native program headless, given `options` and a script of `lines`; its used-up end
// (status 3) is its usual one here.
function runNative(options, lines, folder) {
    const script = path.join(folder, "script.txt");
    fs.writeFileSync(script, lines.join("\n") + "\n");
    try {
        execFileSync(kNative, ["--headless", ...options, "--script", script], {
            stdio: ["ignore", "ignore", "pipe"],
        });
    } catch (error) {
        if (error.status !== 3) {
            throw error;
        }
    }
}

// The native frame at the confirmation bar and the record of the run after OK.
function nativeSession({ lang, seed, inputs }, folder) {
    const shot = path.join(folder, "bar.png");
    const record = path.join(folder, "record.csv");
    runNative(
        ["--lang", lang, "--seed", String(seed), "--inputs", inputs, "--record", record],
        [`shot ${shot}`, "type y", "text /dev/null"],
        folder
    );
    return { shot: fs.readFileSync(shot), record: fs.readFileSync(record, "latin1") };
}

async function pageRecord(page) {
    const [download] = await Promise.all([
        page.waitForEvent("download"),
        page.locator("#record").click(),
    ]);
    return fs.readFileSync(await download.path(), "latin1");
}

const kLinks = [
    {
        query: "?inputs=1,10,5,1,90,0,1,50&seed=7",
        lang: "en",
        seed: 7,
        inputs: "1,10,5,1,90,0,1,50",
    },
    {
        query: "?lang=ja&seed=65535&speed=0&inputs=0.5,30,7.25,0,33,0.01,2",
        lang: "ja",
        seed: 65535,
        inputs: "0.5,30,7.25,0,33,0.01,2",
    },
    {
        query: "?seed=0&speed=0&inputs=1e-3%2C7%2C123.456%2C2%2C-45%2C-0.003%2C1%2C777",
        lang: "en",
        seed: 0,
        inputs: "1e-3,7,123.456,2,-45,-0.003,1,777",
    },
];

for (const link of kLinks) {
    test(`${link.query}: the native frame at the confirmation bar, then the native record`, async () => {
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), "zepha-links-"));
        try {
            const native = nativeSession(link, folder);
            assert.ok(native.record.split("\n").length > 50, "the native record has its rows");

            const { page, problems } = await site.openPage(link.query);
            const { same, difference } = await matchesShot(page, native.shot);
            assert.ok(same, `the confirmation bar: ${JSON.stringify(difference)}`);
            await page.keyboard.press("y");
            await settle(page, kRunMs);
            assert.equal(await pageRecord(page), native.record, "the record after OK");
            assert.deepEqual(problems, [], "no script errors on the page");
            await page.context().close();

            const went = await site.openPage(link.query + "&go=1");
            await settle(went.page, kRunMs);
            assert.equal(await pageRecord(went.page), native.record, "the record with go=1");
            await went.page.context().close();
        } finally {
            fs.rmSync(folder, { recursive: true, force: true });
        }
    });
}

test("a bad list is said in words, nothing of it as HTML, and the form is left to be typed", async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "zepha-links-"));
    const answers = ["1", "10", "5", "1", "90", "0", "1", "50"];
    const cases = [
        { inputs: "1,10,5,1,90,0,1", says: "mode 1 takes 8 answers, not 7" },
        { inputs: "1,10,5,1,90,0,2,50", says: "mode 2 takes 7 answers, not 8" },
        { inputs: "1,<b>10</b>,5,1,90,0,2", says: "answer 2 is not a number" },
        {
            inputs: `1,10,5,1,90,0,1,${"5".repeat(65)}`,
            says: "answer 8 has more than 64 characters",
        },
        // A line end may not start an option of its own.
        { inputs: "1,10,5,1,90,0,1,50\n--no-mouse", says: "the answers hold a control character" },
        { inputs: "1,10,5,1,90,0,3,50", says: "answer 7, the mode, is 1 or 2" },
    ];
    try {
        runNative(
            ["--lang", "en", "--seed", "7"],
            [`type ${answers.join("\\n")}\\n`, `shot ${path.join(folder, "bar.png")}`],
            folder
        );
        const shot = fs.readFileSync(path.join(folder, "bar.png"));
        for (const { inputs, says } of cases) {
            const query = `?seed=7&go=1&inputs=${encodeURIComponent(inputs)}`;
            const { page, problems } = await site.openPage(query);
            const note = page.locator("#address-note");
            await note.waitFor({ state: "visible" });
            const text = await note.textContent();
            assert.ok(text.includes(says), `${JSON.stringify(inputs)}: ${text}`);
            assert.equal(await note.locator("*").count(), 0, "the note holds text alone");
            assert.equal(await page.locator("#bar b").count(), 0, "nothing of the address as HTML");
            await typeForm(page, answers);
            const { same, difference } = await matchesShot(page, shot);
            assert.ok(same, `${JSON.stringify(inputs)}, typed: ${JSON.stringify(difference)}`);
            assert.deepEqual(problems, [], "no script errors on the page");
            await page.context().close();
        }
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
});

test("on the Japanese page a bad list's reason is said in Japanese", async () => {
    const cases = [
        { inputs: "1,10,5,1,90,0,1", says: "モード 1 の答えは８つです（7 個ではありません）" },
        {
            inputs: "1,10,5,1,90,0,1,50,1",
            says: "モード 1 の答えは８つです（９つ以上ではありません）",
        },
        {
            inputs: "1,10,5",
            says: "答えはモード 1 で８つ、モード 2 で７つです（3 個ではありません）",
        },
        { inputs: "1,<b>10</b>,5,1,90,0,2", says: "2 番目の答えが数ではありません" },
        { inputs: `1,${"5".repeat(65)},5,1,90,0,2`, says: "2 番目の答えが 64 文字を超えています" },
        { inputs: "1,10,5,1,90,0,1,50\n--no-mouse", says: "答えに制御文字があります" },
        { inputs: "1,10,5,1,90,0,3,50", says: "７番目の答え（モード）は 1" },
    ];
    for (const { inputs, says } of cases) {
        const query = `?lang=ja&seed=7&inputs=${encodeURIComponent(inputs)}`;
        const { page, problems } = await site.openPage(query);
        const note = page.locator("#address-note");
        await note.waitFor({ state: "visible" });
        const text = await note.textContent();
        assert.ok(text.includes(says), `${JSON.stringify(inputs)}: ${text}`);
        assert.doesNotMatch(
            text,
            /answer|mode|control|character/,
            `${JSON.stringify(inputs)}: no English: ${text}`
        );
        assert.equal(await note.locator("*").count(), 0, "the note holds text alone");
        assert.deepEqual(problems, [], "no script errors on the page");
        await page.context().close();
    }
});

// What zbarimg reads in the Share dialog's QR code.
async function decodedCode(page, folder) {
    const url = await page.evaluate(() => document.getElementById("share-code").toDataURL());
    const file = path.join(folder, "code.png");
    fs.writeFileSync(file, Buffer.from(url.slice(url.indexOf(",") + 1), "base64"));
    return execFileSync("zbarimg", ["--raw", "-q", file], {
        encoding: "utf8",
        stdio: ["ignore", "pipe", "ignore"],
    }).replace(/\n$/, "");
}

test("Share: the run's link, copied and as a QR code that decodes to it, reproduces the run", async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "zepha-share-"));
    const link = kLinks[2];
    try {
        const native = nativeSession(link, folder);
        const { page, problems } = await site.openPage(link.query);
        await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);

        // At the confirmation bar the answers are the address's; the key leaves the program
        // where it was.
        await page.keyboard.press("F2");
        await page.locator("#share-dialog").waitFor({ state: "visible" });
        const atTheBar = await page.locator("#share-link").inputValue();
        assert.equal(
            atTheBar,
            `${site.address}?seed=0&inputs=1e-3,7,123.456,2,-45,-0.003,1,777&lang=en&speed=0`
        );
        assert.equal(await decodedCode(page, folder), atTheBar, "the QR code at the bar");
        await page.keyboard.press("Escape");
        const { same, difference } = await matchesShot(page, native.shot);
        assert.ok(same, `the bar after Share: ${JSON.stringify(difference)}`);

        // After the run the answers are the run's own values.
        await page.keyboard.press("y");
        await settle(page, kRunMs);
        await page.getByRole("button", { name: "Share", exact: true }).click();
        const afterTheRun = await page.locator("#share-link").inputValue();
        assert.equal(
            afterTheRun,
            `${site.address}?seed=0&inputs=0.001,7,123.456,2,-45,-0.003,1,777&lang=en&speed=0`
        );
        assert.equal(await decodedCode(page, folder), afterTheRun, "the QR code after the run");
        const side = await page.locator("#share-code").boundingBox();
        assert.ok(side.width >= 400, `the code is ${side.width} px wide`);
        await page.getByRole("button", { name: "Copy the link", exact: true }).click();
        await page.locator("#share-status", { hasText: "copied" }).waitFor();
        assert.equal(await page.evaluate(() => navigator.clipboard.readText()), afterTheRun);
        // With the expectation of R shown, the link shows it too.
        await page.keyboard.press("Escape");
        await page.keyboard.press("F3");
        await page.waitForFunction(() => window.Module.zephaPage.state.theory);
        await page.keyboard.press("F2");
        await page.locator("#share-dialog").waitFor({ state: "visible" });
        assert.equal(await page.locator("#share-link").inputValue(), `${afterTheRun}&theory=1`);
        assert.deepEqual(problems, [], "no script errors on the page");
        await page.context().close();

        // The link opened elsewhere: the same bar, and OK gives the same record.
        const again = await site.openPage(afterTheRun.slice(site.address.length));
        const bar = await matchesShot(again.page, native.shot);
        assert.ok(bar.same, `the shared link's bar: ${JSON.stringify(bar.difference)}`);
        await again.page.keyboard.press("y");
        await settle(again.page, kRunMs);
        assert.equal(await pageRecord(again.page), native.record, "the shared link's record");
        await again.page.context().close();
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
});

test("&student=K runs the seed plus K and says so; a K that is no whole number is said", async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "zepha-student-"));
    const inputs = "1,10,5,1,90,0,1,50";
    const cases = [
        { student: "3", seed: 65534, runs: 1, says: "Seed 1: the address's seed 65534 plus 3" },
        { student: "0", seed: 7, runs: 7, says: "Seed 7: the address's seed 7 plus 0" },
        { student: "-2", seed: 7, runs: 7, says: "Seed 7, from the address." },
        { student: "2x", seed: 7, runs: 7, says: "Seed 7, from the address." },
    ];
    try {
        for (const { student, seed, runs, says } of cases) {
            const native = nativeSession({ lang: "en", seed: runs, inputs }, folder);
            const query = `?seed=${seed}&student=${encodeURIComponent(student)}&inputs=${inputs}`;
            const { page, problems } = await site.openPage(query);
            const line = await page.locator("#seed").textContent();
            assert.ok(line.startsWith(says), `${query}: ${line}`);
            const refused = !/^[0-9]+$/.test(student);
            assert.equal(await page.locator("#address-note").isVisible(), refused, query);
            const { same, difference } = await matchesShot(page, native.shot);
            assert.ok(same, `${query}: ${JSON.stringify(difference)}`);
            await page.keyboard.press("y");
            await settle(page, kRunMs);
            assert.equal(await pageRecord(page), native.record, `${query}: the record`);
            assert.deepEqual(problems, [], "no script errors on the page");
            await page.context().close();
        }
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
});
