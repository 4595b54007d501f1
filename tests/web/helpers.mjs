// What the browser tests of the page and the measuring script share: the system's Chromium, a
// loopback server for the built site, the pages a test opens on it, and waiting until the
// program waits for input.
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

// The built site the browser tests open: the folder their command line names, else
// build-web/site.
export const kSite = path.resolve(
    process.argv[2] ?? fileURLToPath(new URL("../../build-web/site", import.meta.url))
);
// The native program the page is held to: ZEPHA_NATIVE, else build/zepha.
export const kNative = path.resolve(
    process.env.ZEPHA_NATIVE ?? fileURLToPath(new URL("../../build/zepha", import.meta.url))
);

export const kSettleMs = 20000;
export const kRunMs = 90000;

export function findChromium() {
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
    [".css", "text/css"],
    [".js", "text/javascript"],
    [".wasm", "application/wasm"],
]);

// Serves the site's files, and nothing outside it, on the loopback address.
export function startServer(root) {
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

// Playwright gives the browser a fresh, empty profile of its own and adds --no-sandbox; the
// rest keeps Chromium from reaching out to a network this machine does not have.
export function launchBrowser() {
    return chromium.launch({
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
}

// Waits until the program waits for input with nothing left in the page's queue, and the canvas
// shows everything the program has drawn.
export async function settle(page, timeout = kSettleMs) {
    await page.waitForFunction(
        () => {
            const state = window.Module?.zephaPage?.state;
            return (
                state !== undefined && state.sleeping && state.frameCurrent && state.queued() === 0
            );
        },
        null,
        { timeout, polling: 20 }
    );
}

export async function typeForm(page, values) {
    for (const value of values) {
        await page.keyboard.type(value);
        await page.keyboard.press("Enter");
        await settle(page);
    }
}

// The built site served on the loopback address and a browser, for the tests of one file;
// `program` is the file the site must hold.
export async function openSite(site, program = "zepha.wasm") {
    assert.ok(fs.existsSync(path.join(site, program)), `no built ${program} in ${site}`);
    const server = await startServer(site);
    const browser = await launchBrowser();
    return { server, browser, address: `http://127.0.0.1:${server.address().port}/` };
}

export async function closeSite({ server, browser }) {
    await browser?.close();
    server?.close();
}

// The site of one test file: served, and a browser opened, before the file's tests; both closed
// after them. `program` is the file the site must hold; `page` the browser context's options
// for openPage's pages (the contexts speak English unless a test asks for another language);
// `ready` what openPage waits for once the page has loaded.
export function useSite({ program = "zepha.wasm", page = {}, ready = settle } = {}) {
    const site = {
        newContext(options = {}) {
            return site.browser.newContext({ locale: "en-US", ...options });
        },
        // A page at the site's address with `query`, its script errors gathered in `problems`.
        async openPage(query, options = {}) {
            const context = await site.newContext({ ...page, ...options });
            const opened = await context.newPage();
            const problems = [];
            opened.on("pageerror", (error) => problems.push(error.message));
            await opened.goto(site.address + query);
            await ready(opened);
            return { page: opened, problems };
        },
    };
    before(async () => Object.assign(site, await openSite(kSite, program)));
    after(() => closeSite(site));
    return site;
}

// The text cursor blinks on the page (half a second shown, half hidden) and is always shown in
// the native shot: the page's frame is looked at until it matches, for longer than one blink.
const kBlinkWaitMs = 2500;

// Holds the page's frame to a native shot until they agree; false, with where they differ, if
// they never do.
export async function matchesShot(page, png, timeoutMs = kBlinkWaitMs) {
    await page.evaluate(async (base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const picture = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
        const canvas = new OffscreenCanvas(picture.width, picture.height);
        const context = canvas.getContext("2d");
        context.drawImage(picture, 0, 0);
        window.nativeShot = {
            width: picture.width,
            height: picture.height,
            data: context.getImageData(0, 0, picture.width, picture.height).data,
        };
        window.shotDifference = () => {
            const shot = window.nativeShot;
            const frame = window.Module.zephaPage.frameImage();
            if (shot.width !== frame.width || shot.height !== frame.height) {
                return { count: -1, size: `${shot.width} x ${shot.height}` };
            }
            let count = 0;
            let box = null;
            for (let i = 0; i < shot.data.length; i += 4) {
                if (
                    shot.data[i] !== frame.data[i] ||
                    shot.data[i + 1] !== frame.data[i + 1] ||
                    shot.data[i + 2] !== frame.data[i + 2]
                ) {
                    const x = (i / 4) % frame.width;
                    const y = Math.floor(i / 4 / frame.width);
                    box = box ?? { left: x, right: x, top: y, bottom: y };
                    box = {
                        left: Math.min(box.left, x),
                        right: Math.max(box.right, x),
                        top: Math.min(box.top, y),
                        bottom: Math.max(box.bottom, y),
                    };
                    ++count;
                }
            }
            return { count, box };
        };
    }, png.toString("base64"));
    try {
        await page.waitForFunction(() => window.shotDifference().count === 0, null, {
            timeout: timeoutMs,
            polling: 50,
        });
        return { same: true };
    } catch {
        return { same: false, difference: await page.evaluate(() => window.shotDifference()) };
    }
}
