#!/usr/bin/env node
// Measures the web page beside the native program, on this machine, every figure as a ratio
// to what it is measured against in the same run:
//   - collisions a second as fast as possible, from the run's first collision to its last: the
//     page at ?speed=0 from the run's start to the program's first wait after it, and
//     `zepha --headless --speed 0` from a script, timed for the whole run (movement mode, a
//     million collisions, seed 7) less the same session with a single collision, so that the
//     program's start-up, its form and its end are not counted;
//   - the lab against `zepha ensemble --threads N` on the same ensemble, 65,536 runs of 3,000
//     collisions, for each N of --lab-threads (the lab on N workers: the browser made to say it
//     has N cores); the command's own figure of its time, and the lab's from Run to its last
//     report;
//   - the browser's CPU while the page waits at the confirmation bar, against an empty page: the
//     user and system time of all the browser's processes over a quiet interval;
//   - the time to the page's first frame over a throttled link (1.6 Mbit/s each way, and 150 ms
//     added once to every request, between its sending and its response's headers), the site
//     served by tools/serve.py, and the bytes that crossed it; then the same with the browser's
//     CPU slowed four times (CDP Emulation.setCPUThrottlingRate), as on a slow device.
// Prints one line per measurement, then the medians.
//
// On the slowed CPU also: a run at the window's default pace (60 collisions a second) over
// --pace-seconds, its collisions every ten seconds; and keys typed into the program's form
// while the lab runs, each key's time to the next frame.
//
// With --pace-only, the paced run alone, with what the page saw of it: the collision count the
// host hands the page's reader (about once a second) against the pace's, the longest gaps
// between presents and the browser's long tasks.
//
// usage: node tools/measure_web.mjs [SITE] [--native PROGRAM] [--repeats N] [--seconds S]
//                                   [--pace-seconds P] [--pace-only] [--lab-threads 1,4]
//                                   [--lab-only] [--keys-cores N]
// (--lab-threads: 1 and this machine's cores, at most 16, unless given; --lab-only: the lab's
// measurements alone, its speeds and the keys typed while it runs; --keys-cores: the cores the
// browser says it has while the keys are typed, its own unless given)
// (SITE: build-web/site; PROGRAM: build/zepha; playwright-core from tests/web/node_modules,
// which `npm ci` in tests/web installs; CHROMIUM names the browser)
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { kRunMs, launchBrowser, settle, typeForm } from "../tests/web/helpers.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const top = path.join(here, "..");

const settings = {
    site: path.join(top, "build-web", "site"),
    native: path.join(top, "build", "zepha"),
    repeats: 3,
    seconds: 10,
    paceSeconds: 60,
    labThreads: [1, Math.min(16, os.availableParallelism())],
    labOnly: false,
    keysCores: undefined,
    paceOnly: false,
};
{
    const words = process.argv.slice(2);
    for (let i = 0; i < words.length; ++i) {
        if (words[i] === "--native") {
            settings.native = words[++i];
        } else if (words[i] === "--repeats") {
            settings.repeats = Number(words[++i]);
        } else if (words[i] === "--seconds") {
            settings.seconds = Number(words[++i]);
        } else if (words[i] === "--pace-seconds") {
            settings.paceSeconds = Number(words[++i]);
        } else if (words[i] === "--lab-threads") {
            settings.labThreads = words[++i].split(",").map(Number);
        } else if (words[i] === "--keys-cores") {
            settings.keysCores = Number(words[++i]);
        } else if (words[i] === "--lab-only") {
            settings.labOnly = true;
        } else if (words[i] === "--pace-only") {
            settings.paceOnly = true;
        } else {
            settings.site = words[i];
        }
    }
}

const kCollisions = 1000000;
const kForm = ["1", "10", "5", "1", "90", "0", "1", String(kCollisions)];
const kSeed = 7;
// A slow device: the browser's CPU slowed this many times.
const kSlowDevice = 4;
// The lab's ensemble and the native command's: the page's panel fields and the options.
const kLab = {
    mt: "1",
    mb: "10",
    ut: "2",
    vb: "1",
    angle: "0",
    push: "0",
    collisions: "3000",
    runs: "65536",
    seed: "1",
};
// The link of a slow school network: 1.6 Mbit/s each way, and 150 ms that CDP adds once to
// every request, from its sending to its response's headers.
const kLink = {
    offline: false,
    latency: 150,
    downloadThroughput: 1.6e6 / 8,
    uploadThroughput: 1.6e6 / 8,
};

// Ends the measurements after the lab's, with --lab-only.
class LabOnly extends Error {}

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// Seconds of a headless session that runs `collisions` collisions, start to end.
function nativeSession(collisions) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "zepha-measure-"));
    const script = path.join(folder, "run.txt");
    const form = [...kForm.slice(0, -1), String(collisions)];
    fs.writeFileSync(script, `type ${form.join("\\n")}\\n\ntype y\ntext /dev/null\n`);
    const started = process.hrtime.bigint();
    try {
        execFileSync(
            settings.native,
            ["--headless", "--speed", "0", "--seed", String(kSeed), "--script", script],
            {
                stdio: ["ignore", "ignore", "ignore"],
            }
        );
    } catch (error) {
        if (error.status !== 3) {
            // a used-up script ends a headless run with status 3
            throw error;
        }
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
    return Number(process.hrtime.bigint() - started) / 1e9;
}

// Collisions a second from the first collision to the last: the whole session less one that
// differs only in running a single collision.
function nativeRate() {
    const whole = nativeSession(kCollisions);
    const bare = nativeSession(1);
    return (kCollisions - 1) / (whole - bare);
}

// The native command's own figure of its time for the lab's ensemble on `threads` threads.
function nativeEnsembleSeconds(threads) {
    const options = Object.entries(kLab).flatMap(([name, value]) => [`--${name}`, value]);
    const report = execFileSync(
        settings.native,
        ["ensemble", ...options, "--draws", "independent", "--threads", String(threads)],
        { stdio: ["ignore", "pipe", "ignore"] }
    ).toString();
    const found = /, ([0-9.]+) seconds\n/.exec(report);
    if (!found) {
        throw new Error(`no time in the ensemble's report: ${report.split("\n")[0]}`);
    }
    return Number(found[1]);
}

// tools/serve.py on a free port: the site compressed, as `make serve` serves it.
function serve() {
    return new Promise((resolve, reject) => {
        const server = spawn("python3", [path.join(top, "tools", "serve.py"), settings.site, "0"], {
            stdio: ["ignore", "pipe", "inherit"],
        });
        server.stdout.on("data", (data) => {
            const found = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(data));
            if (found) {
                resolve({ server, address: found[0] });
            }
        });
        server.on("error", reject);
    });
}

async function pageRate(browser, address) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    await page.goto(`${address}?seed=${kSeed}&speed=0`);
    await settle(page);
    await typeForm(page, kForm);
    // From the run's start to the program's first wait for input after it.
    await page.evaluate(() => {
        const shown = window.Module.zephaPage;
        window.measured = {};
        window.addEventListener("zepha-run", () => (window.measured.start = performance.now()), {
            once: true,
        });
        const wait = shown.waitForEvent;
        shown.waitForEvent = (...rest) => {
            if (window.measured.start !== undefined && window.measured.end === undefined) {
                window.measured.end = performance.now();
            }
            return wait(...rest);
        };
    });
    await page.keyboard.press("y");
    await page.waitForFunction(() => window.measured.end !== undefined, null, {
        timeout: kRunMs,
        polling: 100,
    });
    const { start, end } = await page.evaluate(() => window.measured);
    await context.close();
    return kCollisions / ((end - start) / 1000);
}

// User and system time, in seconds, of the browser: every process below `root` (this script)
// whose name is the browser's.
function treeCpuSeconds(root) {
    const parents = new Map();
    const times = new Map();
    for (const name of fs.readdirSync("/proc")) {
        if (!/^\d+$/.test(name)) {
            continue;
        }
        try {
            const stat = fs.readFileSync(`/proc/${name}/stat`, "latin1");
            const command = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
            const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
            parents.set(Number(name), Number(fields[1]));
            if (/chrom/i.test(command)) {
                times.set(Number(name), Number(fields[11]) + Number(fields[12]));
            }
        } catch {
            // gone meanwhile
        }
    }
    let ticks = 0;
    for (const [pid, time] of times) {
        for (let at = pid; at > 1; at = parents.get(at) ?? 0) {
            if (at === root) {
                ticks += time;
                break;
            }
        }
    }
    const perSecond = Number(execFileSync("getconf", ["CLK_TCK"]).toString().trim());
    return ticks / perSecond;
}

async function idleShare(browser, pid, open) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    await open(page);
    await page.waitForTimeout(3000); // whatever the start left to do settles
    const before = treeCpuSeconds(pid);
    const started = process.hrtime.bigint();
    await new Promise((resolve) => setTimeout(resolve, settings.seconds * 1000));
    const share =
        (treeCpuSeconds(pid) - before) / (Number(process.hrtime.bigint() - started) / 1e9);
    await context.close();
    return share;
}

// The lab's seconds from Run to its last report, for the same ensemble as the native command's,
// on as many workers as `cores`, which the browser is made to say it has.
async function labSeconds(browser, address, cores) {
    const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
    await context.addInitScript((count) => {
        Object.defineProperty(Navigator.prototype, "hardwareConcurrency", { get: () => count });
    }, cores);
    const page = await context.newPage();
    await page.goto(`${address}?seed=1`);
    await page.waitForFunction(() => window.zephaLab?.state.ready === true, null, {
        timeout: 60000,
    });
    await settle(page);
    for (const [name, value] of Object.entries(kLab)) {
        await page.fill(`#lab-${name}`, value);
    }
    await page.selectOption("#lab-draws", "independent");
    await page.click("#lab-run");
    await page.waitForFunction(() => window.zephaLab.state.done, null, {
        timeout: kRunMs,
        polling: 50,
    });
    const { seconds, workers } = await page.evaluate(() => window.zephaLab.state);
    await context.close();
    if (workers !== cores) {
        throw new Error(`the lab ran on ${workers} workers, not ${cores}`);
    }
    return seconds;
}

// A page with the browser's CPU slowed `slowdown` times, at `query`, settled.
// With `cores`, the browser says it has that many (the lab's workers).
async function slowedPage(browser, address, query, slowdown, cores) {
    const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
    if (cores !== undefined) {
        await context.addInitScript((count) => {
            Object.defineProperty(Navigator.prototype, "hardwareConcurrency", {
                get: () => count,
            });
        }, cores);
    }
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: slowdown });
    await page.goto(address + query);
    await settle(page);
    return { context, page };
}

// The collision number the text plane shows, as the page's live region reads it out.
async function shownCollision(page) {
    const text = await page.locator("#live").innerText();
    const found = /No\.\s*(\d+)/.exec(text);
    return found ? Number(found[1]) : null;
}

// A run at the window's default pace on a slowed CPU, over `seconds`, against the pace's 60 a
// second. The host hands the reader the text plane (with the run's "No.") about once a second,
// at a collision: each of those texts, on the page's clock, is an exact count at an exact
// moment, so the run's collisions every ten seconds are counted from the text nearest each
// tenth second to the next. (The live region read every ten seconds is up to a second stale,
// by an amount that wanders as its refreshes and the readings drift apart: 600 collisions read
// as 540 or 660; those readings are printed too.) Also each present, and the browser's long
// tasks.
async function pacedRun(browser, address, slowdown, seconds) {
    const { context, page } = await slowedPage(browser, address, `?seed=${kSeed}`, slowdown);
    await typeForm(page, kForm);
    await page.evaluate(() => {
        const shown = window.Module.zephaPage;
        window.paceSeen = { texts: [], presents: [], longTasks: [] };
        const showText = shown.showText;
        shown.showText = (text) => {
            const found = /No\.\s*(\d+)/.exec(text);
            if (found) {
                window.paceSeen.texts.push({ at: performance.now(), collision: Number(found[1]) });
            }
            return showText(text);
        };
        const present = shown.present;
        shown.present = (...rest) => {
            window.paceSeen.presents.push(performance.now());
            return present(...rest);
        };
        new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) {
                window.paceSeen.longTasks.push({ at: entry.startTime, ms: entry.duration });
            }
        }).observe({ type: "longtask" });
    });
    await page.keyboard.press("y");
    await page.waitForFunction(() => window.paceSeen.texts.length > 0, null, {
        timeout: kRunMs,
    });
    // The live region read every ten seconds, as a user would, beside the exact counts.
    const first = await shownCollision(page);
    const started = Date.now();
    const read = [];
    for (let at = 10; at <= seconds; at += 10) {
        await page.waitForTimeout(started + at * 1000 - Date.now());
        read.push((await shownCollision(page)) - first);
    }
    // Until a text after the last tenth second.
    await page.waitForFunction(
        (ms) => {
            const texts = window.paceSeen.texts;
            return texts[texts.length - 1].at - texts[0].at >= ms;
        },
        seconds * 1000 + 500,
        { timeout: seconds * 1000 + kRunMs, polling: 1000 }
    );
    const seen = await page.evaluate(() => window.paceSeen);
    await context.close();
    const [start] = seen.texts;
    const marks = [];
    for (let at = 10; at <= seconds; at += 10) {
        const wanted = start.at + at * 1000;
        const nearest = seen.texts.reduce((best, text) =>
            Math.abs(text.at - wanted) < Math.abs(best.at - wanted) ? text : best
        );
        marks.push({
            seconds: (nearest.at - start.at) / 1000,
            collisions: nearest.collision - start.collision,
        });
    }
    return { marks, read, seen };
}

// The collisions the run is behind its pace, from its first text to the reader on: the largest,
// and at the last text; the texts' intervals; the longest gaps between presents; the long
// tasks.
function describePace(seen) {
    const texts = seen.texts;
    const lines = [];
    if (texts.length >= 2) {
        const [start] = texts;
        const behind = texts.map(
            ({ at, collision }) => ((at - start.at) / 1000) * 60 - (collision - start.collision)
        );
        const most = Math.max(...behind);
        const last = texts[texts.length - 1];
        const intervals = texts.slice(1).map((text, i) => text.at - texts[i].at);
        lines.push(
            `paced run, the reader's counts: ${last.collision - start.collision} collisions in ${((last.at - start.at) / 1000).toFixed(1)} s, ` +
                `behind the pace by ${behind[behind.length - 1].toFixed(1)} at the end, ${most.toFixed(1)} at most (at ${((texts[behind.indexOf(most)].at - start.at) / 1000).toFixed(1)} s); ` +
                `a text every ${Math.round(Math.min(...intervals))}-${Math.round(Math.max(...intervals))} ms`
        );
    }
    const gaps = seen.presents
        .slice(1)
        .map((at, i) => ({ at, ms: at - seen.presents[i] }))
        .sort((a, b) => b.ms - a.ms)
        .slice(0, 5);
    const from = texts.length > 0 ? texts[0].at : 0;
    lines.push(
        `paced run, ${seen.presents.length} presents; longest gaps: ${gaps.map((gap) => `${Math.round(gap.ms)} ms at ${((gap.at - from) / 1000).toFixed(1)} s`).join(", ")}`
    );
    const tasks = [...seen.longTasks].sort((a, b) => b.ms - a.ms).slice(0, 5);
    lines.push(
        `paced run, ${seen.longTasks.length} long tasks; longest: ${tasks.map((task) => `${Math.round(task.ms)} ms at ${((task.at - from) / 1000).toFixed(1)} s`).join(", ") || "none"}`
    );
    return lines;
}

// Keys typed into the program's form while the lab runs a long ensemble (65,536 x 20,000) on
// the browser's cores, the page's CPU slowed: the
// milliseconds from each key's event to the first frame presented after it.
async function keysWhileLabRuns(browser, address, slowdown, keys) {
    const { context, page } = await slowedPage(
        browser,
        address,
        "?seed=1",
        slowdown,
        settings.keysCores
    );
    await page.waitForFunction(() => window.zephaLab?.state.ready === true, null, {
        timeout: 60000,
    });
    // Long enough to go on over the keys on every core of this machine.
    await page.fill("#lab-runs", "65536");
    await page.fill("#lab-collisions", "20000");
    await page.click("#lab-run");
    await page.waitForFunction(() => window.zephaLab.state.reports >= 2, null, {
        timeout: kRunMs,
    });
    await page.evaluate(() => {
        document.activeElement?.blur();
        window.keyAnswers = [];
        window.addEventListener(
            "keydown",
            () => {
                const at = performance.now();
                const before = window.Module.zephaPage.state.presents;
                const check = () => {
                    if (window.Module.zephaPage.state.presents > before) {
                        window.keyAnswers.push(performance.now() - at);
                    } else {
                        setTimeout(check, 1);
                    }
                };
                check();
            },
            true
        );
    });
    for (let key = 0; key < keys; ++key) {
        await page.keyboard.press(String((key % 9) + 1));
        await page.waitForTimeout(400);
    }
    const answers = await page.evaluate(() => window.keyAnswers);
    const { running: stillRunning, workers } = await page.evaluate(() => window.zephaLab.state);
    await context.close();
    return { answers, stillRunning, workers };
}

async function firstFrame(browser, address, slowdown = 1) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    if (slowdown !== 1) {
        await cdp.send("Emulation.setCPUThrottlingRate", { rate: slowdown });
    }
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    await cdp.send("Network.emulateNetworkConditions", kLink);
    let bytes = 0;
    cdp.on("Network.loadingFinished", (event) => (bytes += event.encodedDataLength));
    await page.goto(`${address}?seed=1`);
    await page.waitForFunction(() => window.Module?.zephaPage?.state.firstPresentMs != null, null, {
        timeout: 60000,
    });
    const ms = await page.evaluate(() => window.Module.zephaPage.state.firstPresentMs);
    await context.close();
    return { ms, bytes };
}

const { server, address } = await serve();
const browser = await launchBrowser();
const pid = process.pid;
let paced = [];
let keys = { answers: [], stillRunning: false, workers: 0 };
const results = {
    native: [],
    page: [],
    // By the threads: the native command's seconds and the lab's.
    labNative: new Map(settings.labThreads.map((threads) => [threads, []])),
    lab: new Map(settings.labThreads.map((threads) => [threads, []])),
    idlePage: [],
    idleBlank: [],
    frame: [],
    bytes: [],
    slowFrame: [],
};
if (settings.paceOnly) {
    try {
        const { marks, read, seen } = await pacedRun(
            browser,
            address,
            kSlowDevice,
            settings.paceSeconds
        );
        for (const mark of marks) {
            console.log(
                `paced run, CPU slowed ${kSlowDevice} times: ${mark.collisions} collisions in ${mark.seconds.toFixed(1)} s (${(mark.collisions / mark.seconds).toFixed(1)} a second)`
            );
        }
        console.log(`paced run, the live region read every 10 s: ${read.join(", ")}`);
        for (const line of describePace(seen)) {
            console.log(line);
        }
    } finally {
        await browser.close();
        server.kill();
    }
    process.exit(0);
}
try {
    for (let repeat = 0; repeat < settings.repeats; ++repeat) {
        for (const threads of settings.labThreads) {
            const nativeOne = nativeEnsembleSeconds(threads);
            const labOne = await labSeconds(browser, address, threads);
            results.labNative.get(threads).push(nativeOne);
            results.lab.get(threads).push(labOne);
            console.log(
                `ensemble of ${kLab.runs} x ${kLab.collisions} on ${threads} threads: native ${nativeOne.toFixed(2)} s, lab ${labOne.toFixed(2)} s (${(nativeOne / labOne).toFixed(2)} of native)`
            );
        }
    }
    for (let repeat = 0; repeat < settings.repeats && !settings.labOnly; ++repeat) {
        const nativeOne = nativeRate();
        const pageOne = await pageRate(browser, address);
        results.native.push(nativeOne);
        results.page.push(pageOne);
        console.log(`collisions/s: native ${Math.round(nativeOne)}, page ${Math.round(pageOne)}`);
    }
    for (let repeat = 0; repeat < settings.repeats && !settings.labOnly; ++repeat) {
        const atMenu = await idleShare(browser, pid, async (page) => {
            await page.goto(`${address}?seed=1`);
            await settle(page);
            await typeForm(page, kForm); // the confirmation bar
        });
        const blank = await idleShare(browser, pid, (page) => page.goto("about:blank"));
        results.idlePage.push(atMenu);
        results.idleBlank.push(blank);
        console.log(
            `browser CPU over ${settings.seconds} s: at the menu ${(atMenu * 100).toFixed(2)} %, empty page ${(blank * 100).toFixed(2)} %`
        );
    }
    for (let repeat = 0; repeat < settings.repeats && !settings.labOnly; ++repeat) {
        const { ms, bytes } = await firstFrame(browser, address);
        results.frame.push(ms);
        results.bytes.push(bytes);
        console.log(
            `first frame over the throttled link: ${Math.round(ms)} ms, ${Math.round(bytes / 1024)} KiB fetched`
        );
    }
    for (let repeat = 0; repeat < settings.repeats && !settings.labOnly; ++repeat) {
        const { ms } = await firstFrame(browser, address, kSlowDevice);
        results.slowFrame.push(ms);
        console.log(
            `first frame over the throttled link, CPU slowed ${kSlowDevice} times: ${Math.round(ms)} ms`
        );
    }
    keys = await keysWhileLabRuns(browser, address, kSlowDevice, 9);
    console.log(
        `keys while the lab runs on ${keys.workers} workers, CPU slowed ${kSlowDevice} times: ${keys.answers.map((ms) => Math.round(ms)).join(", ")} ms to the next frame; lab still running: ${keys.stillRunning}`
    );
    if (settings.labOnly) {
        throw new LabOnly();
    }
    const pacedSeen = await pacedRun(browser, address, kSlowDevice, settings.paceSeconds);
    paced = pacedSeen.marks;
    for (const mark of paced) {
        console.log(
            `paced run, CPU slowed ${kSlowDevice} times: ${mark.collisions} collisions in ${mark.seconds.toFixed(1)} s (${(mark.collisions / mark.seconds).toFixed(1)} a second)`
        );
    }
    console.log(`paced run, the live region read every 10 s: ${pacedSeen.read.join(", ")}`);
    for (const line of describePace(pacedSeen.seen)) {
        console.log(line);
    }
} catch (error) {
    if (!(error instanceof LabOnly)) {
        throw error;
    }
} finally {
    await browser.close();
    server.kill();
}

console.log("");
for (const threads of settings.labThreads) {
    const lab = median(results.lab.get(threads));
    const labNative = median(results.labNative.get(threads));
    console.log(
        `lab, ${kLab.runs} x ${kLab.collisions} on ${threads} threads: ${lab.toFixed(2)} s; native ${labNative.toFixed(2)} s (${(labNative / lab).toFixed(2)} of native's speed; goal >= 0.6)`
    );
}
console.log(
    `keys while the lab runs on ${keys.workers} workers, slowed: slowest ${Math.round(Math.max(...keys.answers))} ms to the next frame (goal < 100 ms)`
);
if (settings.labOnly) {
    process.exit(0);
}
const native = median(results.native);
const page = median(results.page);
console.log(
    `native headless, --speed 0: ${Math.round(native)} collisions/s, first collision to last`
);
console.log(
    `page, ?speed=0:             ${Math.round(page)} collisions/s (${(page / native).toFixed(2)} of native; goal >= 0.5)`
);
console.log(
    `at the confirmation bar:    ${(median(results.idlePage) * 100).toFixed(2)} % of a core; empty page ${(median(results.idleBlank) * 100).toFixed(2)} %; ` +
        `above it ${((median(results.idlePage) - median(results.idleBlank)) * 100).toFixed(2)} % (goal <= 1 %)`
);
console.log(
    `first frame, 1.6 Mbit/s, 150 ms: ${Math.round(median(results.frame))} ms (goal < 1500 ms), ${Math.round(median(results.bytes) / 1024)} KiB`
);
const last = paced[paced.length - 1];
console.log(
    `paced run, CPU slowed ${kSlowDevice} times: ${(last.collisions / last.seconds / 60).toFixed(3)} of 60 a second over ${last.seconds.toFixed(0)} s`
);
console.log(
    `the same, CPU slowed ${kSlowDevice} times: ${Math.round(median(results.slowFrame))} ms (goal < 2500 ms; ${(median(results.slowFrame) / median(results.frame)).toFixed(2)} of the fast CPU's)`
);
