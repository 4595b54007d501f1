#!/usr/bin/env node
// Measures the web page beside the native program, on this machine:
//   - collisions a second as fast as possible: `zepha --headless --speed 0` from a script, and
//     the page at ?speed=0, the same run (movement mode, a million collisions, seed 7);
//   - the browser's CPU while the page waits at the confirmation bar, against an empty page: the
//     user and system time of all the browser's processes over a quiet interval;
//   - the time to the page's first frame over a throttled link (1.6 Mbit/s each way, 150 ms),
//     the site served by tools/serve.py, and the bytes that crossed it.
// Prints one line per measurement, then the medians.
//
// usage: node tools/measure_web.mjs [SITE] [--native PROGRAM] [--repeats N] [--seconds S]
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
        } else {
            settings.site = words[i];
        }
    }
}

const kCollisions = 1000000;
const kForm = ["1", "10", "5", "1", "90", "0", "1", String(kCollisions)];
const kSeed = 7;
// The link of a slow school network: 1.6 Mbit/s each way and 150 ms each way.
const kLink = {
    offline: false,
    latency: 150,
    downloadThroughput: 1.6e6 / 8,
    uploadThroughput: 1.6e6 / 8,
};

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

function nativeRate() {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "zepha-measure-"));
    const script = path.join(folder, "run.txt");
    fs.writeFileSync(script, `type ${kForm.join("\\n")}\\n\ntype y\ntext /dev/null\n`);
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
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    return kCollisions / seconds;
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

async function firstFrame(browser, address) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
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
const results = { native: [], page: [], idlePage: [], idleBlank: [], frame: [], bytes: [] };
try {
    for (let repeat = 0; repeat < settings.repeats; ++repeat) {
        const nativeOne = nativeRate();
        const pageOne = await pageRate(browser, address);
        results.native.push(nativeOne);
        results.page.push(pageOne);
        console.log(`collisions/s: native ${Math.round(nativeOne)}, page ${Math.round(pageOne)}`);
    }
    for (let repeat = 0; repeat < settings.repeats; ++repeat) {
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
    for (let repeat = 0; repeat < settings.repeats; ++repeat) {
        const { ms, bytes } = await firstFrame(browser, address);
        results.frame.push(ms);
        results.bytes.push(bytes);
        console.log(
            `first frame over the throttled link: ${Math.round(ms)} ms, ${Math.round(bytes / 1024)} KiB fetched`
        );
    }
} finally {
    await browser.close();
    server.kill();
}

const native = median(results.native);
const page = median(results.page);
console.log("");
console.log(`native headless, --speed 0: ${Math.round(native)} collisions/s`);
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
