// The page offline and installable, in a real browser, served by the page's own server
// (tools/serve.py): after one visit the page runs a whole session, its help and its lab with the
// network off, in both languages; a new build's files replace the old ones at the next load and
// no page ever gets files of two builds, nor takes a build the server holds half-copied; the web
// app manifests are valid and their icons exist at their sizes; the Install button shows only
// while the browser offers installing; a page opened from the file system has no service worker.
//
// node offline_test.mjs [SITE]   (SITE defaults to build-web/site; CHROMIUM names the browser)
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { fileURLToPath } from "node:url";
import { kRunMs, kSettleMs, kSite, launchBrowser, settle, typeForm } from "./helpers.mjs";

const kTop = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const kSplitForm = ["1", "10", "5", "1", "0", "0", "2"];
const kNextVersion = "1.0.0-next";

let scratch;
let live; // the folder the server serves: a link to one of the builds below
let server;
let address;
let browser;
const builds = {};

// The files the build's service worker keeps, with their digests, and its cache's name.
function workerSite(site) {
    const text = fs.readFileSync(path.join(site, "sw.js"), "utf8");
    const head = text.slice(0, text.indexOf("\n};\n") + 3);
    return new Function(`const self = {}; ${head}; return self.zephaSite;`)();
}

// A custom section, which the engine skips, at the end of a WebAssembly module: the same
// program in other bytes.
function withSection(bytes, name, payload) {
    const body = Buffer.concat([
        Buffer.from([name.length]),
        Buffer.from(name),
        Buffer.from(payload),
    ]);
    assert.ok(body.length < 128);
    return Buffer.concat([bytes, Buffer.from([0, body.length]), body]);
}

// The build's site copied, then made another version: its scripts report kNextVersion, its
// modules carry a section of their own, and its service worker is written anew by the build's
// own script.
function nextBuild(from, to) {
    fs.cpSync(from, to, { recursive: true });
    for (const name of ["page.js", "zepha.js"]) {
        const file = path.join(to, name);
        const text = fs.readFileSync(file, "utf8");
        assert.match(text, /"1\.0\.0"/, `${name} reports its version`);
        fs.writeFileSync(file, text.replaceAll('"1.0.0"', `"${kNextVersion}"`));
    }
    for (const name of ["zepha.wasm", "zepha_lab.wasm"]) {
        const file = path.join(to, name);
        fs.writeFileSync(file, withSection(fs.readFileSync(file), "zepha", kNextVersion));
    }
    fs.rmSync(path.join(to, "sw.js"));
    execFileSync("cmake", [
        `-DSITE=${to}`,
        `-DVERSION=${kNextVersion}`,
        `-DWORKER=${path.join(kTop, "hosts/web/offline/service_worker.js")}`,
        "-P",
        path.join(kTop, "cmake/site_offline.cmake"),
    ]);
}

function serve(name) {
    fs.rmSync(live, { force: true });
    fs.symlinkSync(builds[name], live);
}

before(async () => {
    assert.ok(fs.existsSync(path.join(kSite, "sw.js")), `no built sw.js in ${kSite}`);
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), "zepha-offline-"));
    builds.old = path.join(scratch, "old");
    builds.next = path.join(scratch, "next");
    builds.halfCopied = path.join(scratch, "half-copied");
    fs.cpSync(kSite, builds.old, { recursive: true });
    nextBuild(builds.old, builds.next);
    // The next build's worker and most of its files, with the old build's zepha.wasm.
    fs.cpSync(builds.next, builds.halfCopied, { recursive: true });
    fs.copyFileSync(
        path.join(builds.old, "zepha.wasm"),
        path.join(builds.halfCopied, "zepha.wasm")
    );
    live = path.join(scratch, "live");
    serve("old");
    server = spawn("python3", [path.join(kTop, "tools/serve.py"), live, "0"], {
        stdio: ["ignore", "pipe", "inherit"],
    });
    const lines = readline.createInterface({ input: server.stdout });
    const { value: line } = await lines[Symbol.asyncIterator]().next();
    address = line.split(" at ")[1];
    assert.match(address, /^http:\/\/127\.0\.0\.1:\d+\/$/);
    browser = await launchBrowser();
});

after(async () => {
    await browser?.close();
    server?.kill();
    if (scratch) {
        fs.rmSync(scratch, { recursive: true, force: true });
    }
});

// What the page reports once it runs: its scripts' versions, whether a worker answers it, the
// caches of builds (the worker's notes left out).
function report(page) {
    return page.evaluate(async () => ({
        versions: { ...window.zephaVersions },
        controlled: navigator.serviceWorker.controller !== null,
        caches: (await caches.keys()).filter((name) => name !== "zepha-notes").sort(),
    }));
}

// The SHA-256 of each file as the page gets it now.
function digestsSeen(page, names) {
    return page.evaluate(async (names) => {
        const seen = {};
        for (const name of names) {
            const bytes = await (await fetch(name)).arrayBuffer();
            seen[name] = Array.from(
                new Uint8Array(await crypto.subtle.digest("SHA-256", bytes)),
                (byte) => byte.toString(16).padStart(2, "0")
            ).join("");
        }
        return seen;
    }, names);
}

// Until the page's worker is active and its build's files kept: a first visit.
async function waitForWorker(page) {
    await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.ready;
        const worker = registration.active;
        if (worker.state !== "activated") {
            await new Promise((resolve) =>
                worker.addEventListener("statechange", () => {
                    if (worker.state === "activated") {
                        resolve();
                    }
                })
            );
        }
    });
}

// FN's answer in the page once it is true, across the page's own loads.
async function until(page, fn, what, timeout = kSettleMs) {
    const deadline = Date.now() + timeout;
    for (;;) {
        try {
            const answer = await page.evaluate(fn);
            if (answer) {
                return answer;
            }
        } catch {
            // the page loading again
        }
        assert.ok(Date.now() < deadline, `no ${what} within ${timeout} ms`);
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
}

async function runSession(page) {
    await typeForm(page, kSplitForm);
    await page.keyboard.press("Enter");
    await settle(page, kRunMs);
    for (const key of ["a", "x"]) {
        await page.keyboard.press(key);
        await settle(page);
    }
    await page.keyboard.press("a");
    await page.waitForFunction(() => window.Module.zephaPage.state.ended, null, {
        timeout: kSettleMs,
    });
}

async function runLab(page) {
    await page.waitForFunction(() => window.zephaLab?.state.ready === true, null, {
        timeout: kSettleMs,
    });
    await page.fill("#lab-runs", "200");
    await page.fill("#lab-collisions", "100");
    await page.click("#lab-run");
    await page.waitForFunction(
        () => window.zephaLab.state.done || window.zephaLab.state.refused !== null,
        null,
        { timeout: kRunMs }
    );
    assert.equal(await page.evaluate(() => window.zephaLab.state.refused), null);
}

test("after one visit, the page runs a session, its help and its lab with the network off, in both languages", async () => {
    serve("old");
    const context = await browser.newContext({ locale: "en-US" });
    const page = await context.newPage();
    const problems = [];
    page.on("pageerror", (error) => problems.push(error.message));
    await page.goto(address + "?seed=1234&speed=0");
    await settle(page);
    await waitForWorker(page);
    await context.setOffline(true);
    assert.equal(
        await page.evaluate(() =>
            fetch("no-such-file", { cache: "no-store" }).then(
                () => "reached",
                () => "offline"
            )
        ),
        "offline",
        "the network is off"
    );
    for (const [query, language] of [
        ["?seed=1234&speed=0", "en"],
        ["?lang=ja&seed=1234&speed=0", "ja"],
    ]) {
        await page.goto(address + query);
        await settle(page);
        const seen = await report(page);
        assert.equal(seen.controlled, true, `${language}: the worker answers`);
        assert.equal(await page.evaluate(() => document.documentElement.lang), language);
        await runSession(page);
        await page.click("#help-open");
        assert.ok((await page.locator("#help-body").innerText()).length > 200, "the help shows");
        await page.keyboard.press("Escape");
        await runLab(page);
        const manifest = await page.evaluate(() =>
            fetch(document.querySelector('link[rel="manifest"]').href).then((answer) =>
                answer.json()
            )
        );
        assert.equal(manifest.lang, language, "the manifest in the page's language, kept");
    }
    assert.deepEqual(problems, []);
    await context.close();
});

test("a new build replaces the old one whole at the next load; a half-copied one is not taken", async () => {
    const old = workerSite(builds.old);
    const next = workerSite(builds.next);
    assert.notEqual(old.cache, next.cache, "another build, another cache");
    const names = Object.keys(old.files);
    assert.deepEqual(Object.keys(next.files), names);
    assert.ok(names.includes("zepha.wasm") && names.includes("zepha_lab.wasm"));

    serve("old");
    const context = await browser.newContext({ locale: "en-US" });
    const page = await context.newPage();
    await page.goto(address);
    await settle(page);
    await waitForWorker(page);

    // The server holds the next build's worker with the old zepha.wasm: the worker's install
    // fails, and the page goes on with the old build whole.
    serve("halfCopied");
    await page.reload();
    await settle(page);
    const installed = await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update().catch(() => {});
        const worker = registration.installing ?? registration.waiting;
        if (worker === null) {
            return "none";
        }
        while (worker.state !== "redundant" && worker.state !== "installed") {
            await new Promise((resolve) => worker.addEventListener("statechange", resolve));
        }
        return worker.state;
    });
    assert.equal(installed, "redundant", "a half-copied build is refused");
    assert.deepEqual((await report(page)).caches, [old.cache]);

    // The whole next build on the server: the load that finds it still runs the old one, all
    // of it, and says a new version is here.
    serve("next");
    await page.reload();
    await settle(page);
    let seen = await report(page);
    assert.deepEqual(seen.versions, { page: "1.0.0", program: "1.0.0" });
    await page.locator("#update").waitFor({ state: "visible", timeout: kSettleMs });
    assert.deepEqual(await digestsSeen(page, names), old.files, "every file the old build's");

    // The next load takes the next build.
    await page.reload();
    await until(
        page,
        () => window.zephaVersions?.program === "1.0.0-next" && window.Module?.zephaPage?.state,
        "the next build's program"
    );
    await settle(page);
    seen = await until(
        page,
        async () => {
            const names = (await caches.keys()).filter((name) => name !== "zepha-notes");
            return names.length === 1 ? { ...window.zephaVersions, cache: names[0] } : null;
        },
        "the old cache removed"
    );
    assert.deepEqual(seen, { page: kNextVersion, program: kNextVersion, cache: next.cache });
    assert.equal(await page.locator("#update").isVisible(), false);
    assert.deepEqual(await digestsSeen(page, names), next.files, "every file the next build's");
    await runSession(page);
    await context.close();
});

// Width and height of a PNG, from its header.
function pngSize(bytes) {
    assert.equal(bytes.subarray(1, 4).toString("latin1"), "PNG");
    return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

test("the web app manifests are valid, in each language, and their icons exist at their sizes", async () => {
    serve("old");
    const context = await browser.newContext();
    for (const [query, file, language] of [
        ["", "manifest.webmanifest", "en"],
        ["?lang=ja", "manifest-ja.webmanifest", "ja"],
    ]) {
        const page = await context.newPage();
        const answer = await context.request.get(address + file);
        assert.equal(answer.headers()["content-type"], "application/manifest+json");
        await page.goto(address + query);
        await settle(page);
        const cdp = await context.newCDPSession(page);
        const { url, errors, data } = await cdp.send("Page.getAppManifest");
        assert.equal(url, address + file);
        assert.deepEqual(errors, [], `${file}: no error`);
        const manifest = JSON.parse(data);
        assert.equal(manifest.lang, language);
        assert.equal(manifest.display, "standalone");
        assert.equal(manifest.short_name, "Zepha");
        assert.ok(manifest.name.length > 0 && manifest.description.length > 0);
        assert.equal(new URL(manifest.id, url).href, address, "one app in both languages");
        assert.ok(new URL(manifest.start_url, url).href.startsWith(address));
        assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
        assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
        const sizes = new Set();
        for (const icon of manifest.icons) {
            const bytes = fs.readFileSync(path.join(builds.old, icon.src));
            assert.equal(pngSize(bytes), icon.sizes, icon.src);
            sizes.add(`${icon.sizes} ${icon.purpose}`);
        }
        for (const needed of ["192x192 any", "512x512 any", "512x512 maskable"]) {
            assert.ok(sizes.has(needed), `${file}: an icon ${needed}`);
        }
        await page.close();
    }
    await context.close();
});

test("the Install button shows only while the browser offers installing", async () => {
    serve("old");
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(address);
    await settle(page);
    assert.equal(await page.locator("#install").isVisible(), false, "no offer, no button");
    await page.evaluate(() => {
        const offer = new Event("beforeinstallprompt", { cancelable: true });
        offer.prompt = () => {
            window.prompted = (window.prompted ?? 0) + 1;
            return Promise.resolve({ outcome: "accepted" });
        };
        window.dispatchEvent(offer);
        window.offerKept = offer.defaultPrevented;
    });
    assert.equal(await page.evaluate(() => window.offerKept), true, "the browser's bar held back");
    await page.locator("#install").click();
    assert.equal(await page.evaluate(() => window.prompted), 1);
    assert.equal(await page.locator("#install").isVisible(), false, "an offer is taken once");
    await context.close();
});

test("a page opened from the file system has no service worker, and says it needs a server", async () => {
    const context = await browser.newContext({ locale: "en-US" });
    const page = await context.newPage();
    const problems = [];
    page.on("pageerror", (error) => problems.push(error.message));
    await page.goto("file://" + path.join(builds.old, "index.html"));
    await page.locator("#failure").waitFor({ state: "visible" });
    assert.match(await page.locator("#failure-text").innerText(), /web server/);
    const registrations = await page.evaluate(async () =>
        navigator.serviceWorker
            ? await navigator.serviceWorker.getRegistrations().then(
                  (found) => found.length,
                  () => 0
              )
            : 0
    );
    assert.equal(registrations, 0);
    assert.deepEqual(problems, []);
    await context.close();
});
