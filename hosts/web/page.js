// The page's side of the web host, bundled ahead of the compiled program: it loads the program
// with a visible progress line and a message in words for each failure, queues the keys (typed
// or tapped on the on-screen keys) and the pointer for the machine, shows the frames it is given
// as large as the window allows, reads the text plane out to screen readers, sounds the bell and
// offers a new start once the program has ended. Its bar holds the window's machine controls
// (pause, step, pace), a screenshot, the run's record, the sound and a restart; none of them
// reaches the program. The host takes the queue only inside the machine's waits. Every word the
// page shows comes from window.zephaWords (index.html).
Module.zephaPage = (function () {
    const kWidth = 640;
    const kHeight = 400;
    const kEventKey = 1;
    const kEventMove = 2;
    const kEventButton = 3;
    // The controls of the bar as the host numbers them (web_host.cpp).
    const kControlPauseResume = 1;
    const kControlStep = 2;
    const kControlSlower = 3;
    const kControlFaster = 4;
    const kControlRestart = 5;
    // The window's keys for the controls.
    const kControlKeys = new Map([
        ["F7", kControlSlower],
        ["F8", kControlFaster],
        ["F9", kControlPauseResume],
        ["F10", kControlStep],
    ]);
    // How long after its last tone the bell's audio context is suspended: a running one keeps
    // the browser's audio service busy for nothing.
    const kSilenceBeforeSuspendMs = 500;
    const kLongestTimeoutMs = 0x7fffffff;
    // The page's own loudness of the bell; its tone, length and schedule come from the host
    // (hosts/common/bell.h), the same as the window's.
    const kBellLevel = 0.08;
    // How many of the latest tones and keys the page keeps for the browser test to look at.
    const kMostKept = 16;
    // The host's picture rules (hosts/common/scaling.h): 0 sharp fit, 1 whole pixels only.
    const kRuleSharp = 0;
    const kRuleWholeOnly = 1;

    // The machine's codes for keys that are not printable characters; printable ASCII keys give
    // their own code, so Enter is 28 as on the window host. Tab is not among them: it belongs to
    // the page, to move between the canvas and the page's own controls.
    const kSpecialKeys = new Map([
        ["Enter", 0x1c],
        ["Escape", 0x1b],
        ["Backspace", 0x08],
        ["ArrowUp", 0x0b],
        ["ArrowDown", 0x0a],
        ["ArrowLeft", 0x08],
        ["ArrowRight", 0x0c],
    ]);

    const words = window.zephaWords;
    const canvas = document.getElementById("screen");
    const context = canvas.getContext("2d", { alpha: false });
    // The machine's frame at its own size; the canvas shows it scaled from here.
    const frame = document.createElement("canvas");
    frame.width = kWidth;
    frame.height = kHeight;
    const frameContext = frame.getContext("2d", { alpha: false });
    const image = frameContext.createImageData(kWidth, kHeight);
    // The frame at the next whole scale, for a sharp fit that reduces it smoothly from there.
    const enlarged = document.createElement("canvas");
    const enlargedContext = enlarged.getContext("2d", { alpha: false });
    const blink = document.getElementById("blink");
    // Drawn through an offscreen canvas where the browser has one, a change of which goes to
    // the compositor by itself, without a frame of the whole page.
    const offscreen = typeof blink.transferControlToOffscreen === "function" &&
        typeof window.OffscreenCanvasRenderingContext2D === "function";
    const blinkSurface = offscreen ? blink.transferControlToOffscreen() : blink;
    const blinkContext = blinkSurface.getContext("2d", { alpha: false });

    const stage = document.getElementById("stage");
    const play = document.getElementById("play");
    const loading = document.getElementById("loading");
    const seedLine = document.getElementById("seed");
    const offer = document.getElementById("offer");
    const offerText = document.getElementById("offer-text");
    const startButton = document.getElementById("start-again");
    const keys = document.getElementById("keys");
    const keysSwitch = document.getElementById("keys-switch");
    const fullScreenButton = document.getElementById("full-screen");
    const wholePixels = document.getElementById("whole-pixels");
    const live = document.getElementById("live");
    const pauseButton = document.getElementById("pause");
    const stepButton = document.getElementById("step");
    const slowerButton = document.getElementById("slower");
    const fasterButton = document.getElementById("faster");
    const paceLine = document.getElementById("pace");
    const screenshotButton = document.getElementById("screenshot");
    const recordButton = document.getElementById("record");
    const soundButton = document.getElementById("sound");
    const restartButton = document.getElementById("restart");
    const controlNote = document.getElementById("control-note");

    const queue = [];
    const controls = [];
    let callsAt = 0;  // where in the program's memory the host looks for the page's calls
    let wake = null;
    let audio = null;
    let soundOn = true;
    let silenceTimer = null;
    let soundingUntil = 0;  // on the audio clock, the end of the latest tone
    let seedDrawn = false;  // the seed of this start came from the browser's random source
    let restartAsked = false;
    let startAsked = false;
    let heldButton = null;  // the machine's button a pointer holds down, 0 left or 1 right
    let pointerShown = false;
    let framePainted = true;  // false while a frame waits for a visible tab

    // What the page knows of the program, for the reader and for the browser test.
    const state = {
        loaded: false,
        failed: null,
        running: false,
        ended: false,
        status: null,
        starts: 0,
        seed: null,
        sleeping: false,      // the program waits for input
        frameCurrent: false,  // ... and the canvas shows all it has drawn
        presents: 0,
        firstPresentMs: null,
        bells: 0,
        tones: [],  // the start, on the audio clock, of the latest bells sounded
        queued: () => queue.length,
        audio: () => (audio === null ? "none" : audio.state),
        // Where the picture is, in device pixels inside the stage, as the host's rule placed it.
        place: null,
        textUpdates: 0,
        keys: [],  // the codes of the latest keys queued, typed or tapped
        paused: false,
        seedDrawn: null,  // true when the page drew the seed, false when the address gave it
        pace: null,  // collisions per second, 0 for as fast as possible
        downloads: 0,
        blinkOffscreen: offscreen,  // the blink layer is drawn through an offscreen canvas
        blinks: 0,  // toggles of the cursor's blink on the page's clock
        blinkOut: false,  // the blink layer shows the cursor's cell over the canvas
        blinkPaints: 0,  // ... painted this many times since the canvas was last painted whole
    };

    function fail(text) {
        state.failed = text;
        state.running = false;
        window.zephaFail(text);
    }

    function remembered(name) {
        try {
            return window.localStorage.getItem("zepha." + name);
        } catch {
            return null;
        }
    }

    function remember(name, value) {
        try {
            window.localStorage.setItem("zepha." + name, value);
        } catch {
            // a page without storage simply forgets
        }
    }

    // ---- Loading ---------------------------------------------------------------------------

    // Reads the response's body, showing how much has come.
    async function readWithProgress(response) {
        const total = Number(response.headers.get("content-length")) || 0;
        if (response.body === null || typeof response.body.getReader !== "function") {
            return response.arrayBuffer();
        }
        const reader = response.body.getReader();
        const parts = [];
        let done = 0;
        for (;;) {
            const { done: finished, value } = await reader.read();
            if (finished) {
                break;
            }
            parts.push(value);
            done += value.length;
            loading.textContent = words.loadingBytes(done, total);
        }
        const bytes = new Uint8Array(done);
        let at = 0;
        for (const part of parts) {
            bytes.set(part, at);
            at += part.length;
        }
        return bytes;
    }

    // The body of `response` as it comes, showing how much has come; `broken.failed` tells
    // afterwards whether the connection broke on the way.
    function withProgress(response, broken) {
        // A compressed answer gives the length of what travels, not of what is read.
        const total = response.headers.has("content-encoding")
            ? 0
            : Number(response.headers.get("content-length")) || 0;
        const reader = response.body.getReader();
        let done = 0;
        return new ReadableStream({
            async pull(controller) {
                let part;
                try {
                    part = await reader.read();
                } catch (error) {
                    broken.failed = true;
                    controller.error(error);
                    return;
                }
                if (part.done) {
                    controller.close();
                    return;
                }
                done += part.value.length;
                loading.textContent = words.loadingBytes(done, total);
                controller.enqueue(part.value);
            },
            cancel(reason) {
                reader.cancel(reason);
            },
        });
    }

    // The program's instance, fetched and compiled by the page itself so that each way this
    // can fail gets its own message. The fetch started before zepha.js (index.html), and the
    // module compiles while it streams in.
    async function instantiate(imports, receive) {
        const name = "zepha.wasm";
        let response;
        try {
            response = await (window.zephaWasmResponse ?? fetch(name, { credentials: "same-origin" }));
        } catch {
            fail(words.unreachable(name));
            return;
        }
        if (!response.ok) {
            fail(words.missingFile(name, response.status));
            return;
        }
        const streams =
            typeof WebAssembly.instantiateStreaming === "function" &&
            response.body !== null &&
            typeof response.body.getReader === "function" &&
            /^application\/wasm\b/.test(response.headers.get("content-type") ?? "");
        const broken = { failed: false };
        let result;
        try {
            if (streams) {
                const body = new Response(withProgress(response, broken), {
                    headers: { "content-type": "application/wasm" },
                });
                result = await WebAssembly.instantiateStreaming(body, imports);
            } else {
                let bytes;
                try {
                    bytes = await readWithProgress(response);
                } catch {
                    broken.failed = true;
                    throw new Error("unreachable");
                }
                result = await WebAssembly.instantiate(bytes, imports);
            }
        } catch (error) {
            if (broken.failed) {
                fail(words.unreachable(name));
            } else {
                fail(error instanceof WebAssembly.LinkError ? words.mismatched(name) : words.damaged(name));
            }
            return;
        }
        receive(result.instance, result.module);
    }

    Module.instantiateWasm = (imports, receive) => {
        instantiate(imports, receive);
        return {};
    };
    Module.onAbort = () => {
        if (state.failed === null) {
            fail(words.stopped);
        }
    };
    Module.onRuntimeInitialized = () => {
        callsAt = Module["_zepha_page_calls_address"]();
        state.loaded = true;
        loading.hidden = true;
        fit();
    };

    // ---- Input -----------------------------------------------------------------------------

    // Tells the host, through one word of its memory, whether anything waits for it here.
    function flagCalls() {
        if (callsAt !== 0) {
            HEAP32[callsAt >> 2] = queue.length > 0 || controls.length > 0 ? 1 : 0;
        }
    }

    function wakeHost() {
        flagCalls();
        if (wake !== null) {
            wake();
        }
    }

    function push(event) {
        if (!state.running) {
            return;
        }
        if (event[0] === kEventKey) {
            state.keys.push(event[1]);
            if (state.keys.length > kMostKept) {
                state.keys.shift();
            }
        }
        // The machine sees only where the pointer is, so moves in a row merge into the last.
        const last = queue[queue.length - 1];
        if (event[0] === kEventMove && last !== undefined && last[0] === kEventMove) {
            queue[queue.length - 1] = event;
        } else {
            queue.push(event);
        }
        wakeHost();
    }

    function control(code) {
        if (!state.running) {
            return;
        }
        controls.push(code);
        wakeHost();
    }

    // Browsers let a page sound only after the user has done something on it: the context is
    // made then, and from then on it runs only while a tone sounds.
    function startAudio() {
        if (document.hidden || !soundOn || audio !== null) {
            return;
        }
        const AudioContext = window.AudioContext || window.webkitAudioContext;
        if (AudioContext === undefined) {
            return;
        }
        audio = new AudioContext();
        suspendWhenSilent();
    }

    function suspendWhenSilent() {
        clearTimeout(silenceTimer);
        silenceTimer = null;
        if (audio === null) {
            return;
        }
        const left = Math.max(0, soundingUntil - audio.currentTime) * 1000;
        silenceTimer = setTimeout(() => {
            silenceTimer = null;
            if (audio.state === "running" && audio.currentTime >= soundingUntil) {
                audio.suspend();
            } else if (audio.state === "running") {
                suspendWhenSilent();
            }
        }, left + kSilenceBeforeSuspendMs);
    }

    function keyCode(event) {
        if (event.isComposing || event.metaKey) {
            return null;
        }
        // Control or Alt alone are the browser's shortcuts; both together are AltGr.
        if (event.ctrlKey !== event.altKey) {
            return null;
        }
        if (kSpecialKeys.has(event.key)) {
            return kSpecialKeys.get(event.key);
        }
        if (event.key.length === 1) {
            const code = event.key.charCodeAt(0);
            if (code >= 0x20 && code <= 0x7e) {
                return code;
            }
        }
        return null;
    }

    // Keys reach the program from the canvas, or from the page while nothing else has the
    // focus; a key typed on one of the page's own controls stays with that control.
    function forTheProgram(event) {
        const target = event.target;
        return target === canvas || target === document.body || target === document.documentElement;
    }

    window.addEventListener("keydown", (event) => {
        const plain = !event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
        if (event.key === "F11" && fullScreenAvailable && plain) {
            event.preventDefault();
            toggleFullScreen();
            return;
        }
        // The window's keys for the machine controls, wherever the focus is; the program
        // never sees them.
        if (plain && kControlKeys.has(event.key)) {
            event.preventDefault();
            control(kControlKeys.get(event.key));
            return;
        }
        if (plain && event.key === "F12") {
            event.preventDefault();
            saveScreenshot();
            return;
        }
        if (!state.running || !forTheProgram(event)) {
            return;
        }
        const code = keyCode(event);
        if (code === null) {
            return;
        }
        startAudio();
        event.preventDefault();
        push([kEventKey, code]);
    });

    // The on-screen keys send what the physical key sends. A tap on one leaves the keyboard
    // focus where it was, so typed keys still go to the program afterwards.
    for (const button of keys.querySelectorAll("button")) {
        const code = button.dataset.key !== undefined ? kSpecialKeys.get(button.dataset.key) : Number(button.dataset.code);
        button.addEventListener("pointerdown", (event) => event.preventDefault());
        button.addEventListener("mousedown", (event) => event.preventDefault());
        button.addEventListener("click", () => {
            startAudio();
            push([kEventKey, code]);
        });
    }

    function framePoint(event) {
        const box = canvas.getBoundingClientRect();
        const x = Math.floor(((event.clientX - box.left) * kWidth) / box.width);
        const y = Math.floor(((event.clientY - box.top) * kHeight) / box.height);
        return [Math.min(Math.max(x, 0), kWidth - 1), Math.min(Math.max(y, 0), kHeight - 1)];
    }

    // Mouse, pen and touch arrive alike as pointer events; a touch is the left button.
    function pointerButton(event) {
        if (event.button === 0) {
            return 0;
        }
        return event.button === 2 ? 1 : null;
    }

    function release(event) {
        if (heldButton !== null) {
            push([kEventButton, heldButton, 0, ...framePoint(event)]);
            heldButton = null;
        }
    }

    canvas.addEventListener("pointerdown", (event) => {
        const button = pointerButton(event);
        if (!event.isPrimary || button === null) {
            return;
        }
        startAudio();
        // The default action would take the focus; the canvas takes it itself, so that inside
        // a frame the keys typed next come here and not to the surrounding page.
        event.preventDefault();
        canvas.focus({ preventScroll: true });
        canvas.setPointerCapture(event.pointerId);
        heldButton = button;
        push([kEventButton, button, 1, ...framePoint(event)]);
    });
    canvas.addEventListener("pointerup", (event) => {
        if (event.isPrimary && pointerButton(event) === heldButton) {
            event.preventDefault();
            release(event);
        }
    });
    // A pointer the browser takes away (a gesture, a dialog, a window switch) lets go of the
    // button it held, so that the program does not stay paused.
    canvas.addEventListener("pointercancel", (event) => {
        if (event.isPrimary) {
            release(event);
        }
    });
    canvas.addEventListener("lostpointercapture", (event) => {
        if (event.isPrimary) {
            release(event);
        }
    });
    canvas.addEventListener("pointermove", (event) => {
        if (event.isPrimary) {
            push([kEventMove, ...framePoint(event)]);
        }
    });
    canvas.addEventListener("contextmenu", (event) => event.preventDefault());

    // The machine draws its own pointer; the browser's shows only while the machine's is
    // hidden, so that there is always one and never two.
    function showCursor() {
        canvas.style.cursor = state.running && pointerShown ? "none" : "default";
    }

    // ---- The picture -----------------------------------------------------------------------

    function readPlace(width, height, rule) {
        const at = Module["_zepha_place_picture"](width, height, rule) >> 2;
        const numbers = HEAP32.subarray(at, at + 6);
        return {
            x: numbers[0],
            y: numbers[1],
            width: numbers[2],
            height: numbers[3],
            scale: numbers[4],
            smooth: numbers[5] === 1,
        };
    }

    // Paints the whole frame onto the canvas, which then shows all of it: the blink layer, which
    // may hold a newer state of the cursor's cell, is put away.
    function paint() {
        const place = state.place;
        if (place === null || place.width === 0) {
            return;
        }
        if (place.smooth) {
            enlargedContext.imageSmoothingEnabled = false;
            enlargedContext.drawImage(frame, 0, 0, enlarged.width, enlarged.height);
        }
        drawPicture(context, place);
        blink.style.visibility = "hidden";
        state.blinkOut = false;
        state.blinkPaints = 0;
        framePainted = true;
    }

    // The picture in the canvas's device pixels, from the frame or its enlarged copy.
    function drawPicture(target, place) {
        if (place.smooth) {
            // Bilinear (with mipmaps below half size): a reduction by less than a whole step
            // needs no wider filter, and a wider one rings at the picture's hard edges.
            target.imageSmoothingEnabled = true;
            target.imageSmoothingQuality = "medium";
            target.drawImage(enlarged, 0, 0, place.width, place.height);
        } else {
            target.imageSmoothingEnabled = false;
            target.drawImage(frame, 0, 0, place.width, place.height);
        }
    }

    // A blink of the text cursor changes one character cell, twice a second while the program
    // waits. Repainting it in the canvas makes the browser take in and composite the whole
    // canvas again, which in a software compositor costs more than the page's waiting does;
    // so the cell, with a margin for the smoothing filter's reach, is painted into a small
    // canvas of its own over the picture, with exactly the device pixels the canvas would have
    // there. The next whole paint puts it away.
    let blinkCover = null;  // the canvas's device pixels the blink layer covers now
    function paintBlink(dirty) {
        const place = state.place;
        if (place === null || place.width === 0) {
            return;
        }
        const across = place.width / kWidth;
        const down = place.height / kHeight;
        const reach = 3;
        const left = Math.max(0, Math.floor((dirty.x - reach) * across));
        const top = Math.max(0, Math.floor((dirty.y - reach) * down));
        const right = Math.min(place.width, Math.ceil((dirty.x + dirty.width + reach) * across));
        const bottom = Math.min(place.height, Math.ceil((dirty.y + dirty.height + reach) * down));
        if (right <= left || bottom <= top) {
            return;
        }
        const cover = { left, top, width: right - left, height: bottom - top };
        if (blinkCover === null || blinkCover.left !== cover.left || blinkCover.top !== cover.top ||
            blinkCover.width !== cover.width || blinkCover.height !== cover.height) {
            blinkSurface.width = cover.width;
            blinkSurface.height = cover.height;
            blink.style.width = cover.width + "px";
            blink.style.height = cover.height + "px";
            // The canvas's own translation, moved by whole device pixels.
            const ratio = place.ratio;
            blink.style.transform =
                `translate(${place.shiftX + cover.left / ratio}px, ${place.shiftY + cover.top / ratio}px) scale(${1 / ratio})`;
            blinkCover = cover;
        }
        if (place.smooth) {
            enlargedContext.save();
            enlargedContext.beginPath();
            enlargedContext.rect(
                (dirty.x - reach) * place.scale, (dirty.y - reach) * place.scale,
                (dirty.width + 2 * reach) * place.scale, (dirty.height + 2 * reach) * place.scale
            );
            enlargedContext.clip();
            enlargedContext.imageSmoothingEnabled = false;
            enlargedContext.drawImage(frame, 0, 0, enlarged.width, enlarged.height);
            enlargedContext.restore();
        }
        blinkContext.setTransform(1, 0, 0, 1, -cover.left, -cover.top);
        drawPicture(blinkContext, place);
        blinkContext.setTransform(1, 0, 0, 1, 0, 0);
        blink.style.visibility = "visible";
        state.blinkOut = true;
        state.blinkPaints += 1;
        framePainted = true;
    }

    // What the blink layer holds while it is out, else null: its place in the canvas's device
    // pixels and its RGBA bytes.
    function blinkPicture() {
        if (!state.blinkOut || blinkCover === null) {
            return null;
        }
        const data = blinkContext.getImageData(0, 0, blinkCover.width, blinkCover.height).data;
        return Object.assign({ data }, blinkCover);
    }

    // The picture as the screen shows it: the canvas, with the blink layer over it when it is
    // out, in device pixels.
    function shownPicture() {
        const picture = context.getImageData(0, 0, canvas.width, canvas.height);
        const layer = blinkPicture();
        if (layer !== null) {
            for (let row = 0; row < layer.height; ++row) {
                const at = ((layer.top + row) * canvas.width + layer.left) * 4;
                picture.data.set(layer.data.subarray(row * layer.width * 4, (row + 1) * layer.width * 4), at);
            }
        }
        return picture;
    }

    // Places the picture in the stage by the host's rule, counted in device pixels: the canvas
    // holds exactly the device pixels it covers and starts on a whole device pixel, so that a
    // whole scale stays whole on the screen at any device scale.
    function fit() {
        if (!state.loaded) {
            return;
        }
        const ratio = window.devicePixelRatio || 1;
        // The whole device pixels inside the stage: a stage edge inside a device pixel gives
        // up that pixel, so that the picture never reaches past the window.
        const box = stage.getBoundingClientRect();
        const left = Math.ceil(box.left * ratio);
        const top = Math.ceil(box.top * ratio);
        const width = Math.max(0, Math.floor(box.right * ratio) - left);
        const height = Math.max(0, Math.floor(box.bottom * ratio) - top);
        const place = readPlace(width, height, wholePixels.checked ? kRuleWholeOnly : kRuleSharp);
        place.ratio = ratio;
        state.place = place;
        if (canvas.width !== place.width || canvas.height !== place.height) {
            canvas.width = place.width;
            canvas.height = place.height;
        }
        if (place.smooth) {
            enlarged.width = kWidth * place.scale;
            enlarged.height = kHeight * place.scale;
        } else {
            enlarged.width = 0;
            enlarged.height = 0;
        }
        // Layout counts in fractions of a CSS pixel (a 64th in Chromium), too coarse for most
        // device scales: 1081 device pixels at 2.625 would be laid out as 1080.97 and lose a
        // column. So the canvas is laid out one CSS pixel per device pixel, at the whole-pixel
        // origin of the page (or of the full-screen element), and a transform, which is not
        // rounded, brings it to its device size and place.
        canvas.style.width = place.width + "px";
        canvas.style.height = place.height + "px";
        canvas.style.setProperty("--ratio", String(ratio));
        canvas.style.transform = "none";
        const origin = canvas.getBoundingClientRect();
        const x = (left + place.x) / ratio - origin.left;
        const y = (top + place.y) / ratio - origin.top;
        canvas.style.transform = `translate(${x}px, ${y}px) scale(${1 / ratio})`;
        place.shiftX = x;
        place.shiftY = y;
        blinkCover = null;
        paint();
    }

    window.addEventListener("resize", fit);
    new ResizeObserver(fit).observe(stage);
    // A new device scale (a window moved to another screen, the browser's zoom) changes the
    // device pixels of the same space.
    function watchDeviceScale() {
        const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
        query.addEventListener("change", () => {
            fit();
            watchDeviceScale();
        }, { once: true });
    }
    watchDeviceScale();

    wholePixels.checked = remembered("wholePixels") === "1";
    wholePixels.addEventListener("change", () => {
        remember("wholePixels", wholePixels.checked ? "1" : "0");
        fit();
    });

    // ---- The page's controls ---------------------------------------------------------------

    // After a click with the mouse or a finger the keyboard goes back to the program; a
    // control worked from the keyboard keeps the focus, so Tab goes on from there.
    function backToProgram(event) {
        if (event.detail > 0 && state.running) {
            canvas.focus({ preventScroll: true });
        }
    }

    function showKeys(shown) {
        keys.hidden = !shown;
        keysSwitch.setAttribute("aria-pressed", shown ? "true" : "false");
    }
    const touchDevice =
        window.matchMedia("(pointer: coarse)").matches || "ontouchstart" in window;
    const keysChoice = remembered("keys");
    showKeys(keysChoice === null ? touchDevice : keysChoice === "1");
    keysSwitch.addEventListener("click", (event) => {
        showKeys(keys.hidden);
        remember("keys", keys.hidden ? "0" : "1");
        backToProgram(event);
    });

    const fullScreenAvailable = document.fullscreenEnabled || document.webkitFullscreenEnabled;
    if (!fullScreenAvailable) {
        fullScreenButton.hidden = true;
    }
    function toggleFullScreen() {
        const current = document.fullscreenElement || document.webkitFullscreenElement;
        if (current) {
            (document.exitFullscreen || document.webkitExitFullscreen).call(document);
            return;
        }
        if (!fullScreenAvailable) {
            return;
        }
        const request = play.requestFullscreen || play.webkitRequestFullscreen;
        const asked = request.call(play);
        if (asked !== undefined) {
            asked.catch(() => {});
        }
        if (state.running) {
            canvas.focus({ preventScroll: true });
        }
    }
    fullScreenButton.addEventListener("click", toggleFullScreen);

    startButton.addEventListener("click", () => {
        startAsked = true;
        wakeHost();
    });

    // ---- The machine controls, the pictures and records to keep ------------------------------

    // A file the browser downloads, named by the window's rule for a screenshot at this time.
    function fileName(extension) {
        const now = new Date();
        const at = Module["_zepha_screenshot_name"](
            now.getFullYear(), now.getMonth() + 1, now.getDate(),
            now.getHours(), now.getMinutes(), now.getSeconds()
        );
        const end = HEAPU8.indexOf(0, at);
        const name = String.fromCharCode(...HEAPU8.subarray(at, end));
        return name.replace(/\.png$/, extension);
    }

    function download(blob, name) {
        const link = document.createElement("a");
        link.href = URL.createObjectURL(blob);
        link.download = name;
        link.hidden = true;
        document.body.append(link);
        link.click();
        link.remove();
        // The download has its own copy once it started.
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
        state.downloads += 1;
    }

    function note(text) {
        controlNote.textContent = text;
    }

    // The frame as shown, at the machine's own 640 x 400.
    function saveScreenshot() {
        if (!state.loaded || state.failed !== null) {
            return;
        }
        const name = fileName(".png");
        frame.toBlob((blob) => {
            if (blob === null) {
                note(words.screenshotFailed);
                return;
            }
            download(blob, name);
            note(words.saved(name));
        }, "image/png");
    }

    // The runs of this start so far, as `--record` writes them.
    function saveRecord() {
        if (!state.loaded || state.failed !== null) {
            return;
        }
        const at = Module["_zepha_record_csv"]();
        const bytes = Module["_zepha_record_bytes"]();
        if (bytes < 0) {
            note(words.recordFailed);
            return;
        }
        const name = fileName(".csv");
        download(new Blob([HEAPU8.slice(at, at + bytes)], { type: "text/csv" }), name);
        note(Module["_zepha_record_cut"]() ? words.recordCut(name) : words.saved(name));
    }

    function showSound() {
        soundButton.setAttribute("aria-pressed", soundOn ? "true" : "false");
        soundButton.textContent = soundOn ? words.soundOn : words.soundOff;
    }
    soundOn = remembered("sound") !== "0";
    showSound();

    function restart() {
        if (state.failed !== null || !state.loaded || startButton.hidden) {
            return;
        }
        restartAsked = true;
        if (state.running) {
            control(kControlRestart);
        } else {
            startAsked = true;
            wakeHost();
        }
    }

    function barButton(button, action) {
        button.addEventListener("click", (event) => {
            action();
            backToProgram(event);
        });
    }
    barButton(pauseButton, () => control(kControlPauseResume));
    barButton(stepButton, () => control(kControlStep));
    barButton(slowerButton, () => control(kControlSlower));
    barButton(fasterButton, () => control(kControlFaster));
    barButton(screenshotButton, saveScreenshot);
    barButton(recordButton, saveRecord);
    barButton(restartButton, restart);
    barButton(soundButton, () => {
        soundOn = !soundOn;
        remember("sound", soundOn ? "1" : "0");
        showSound();
        if (!soundOn && audio !== null && audio.state === "running") {
            clearTimeout(silenceTimer);
            silenceTimer = null;
            audio.suspend();
        }
    });

    function showControls() {
        pauseButton.textContent = state.paused ? words.resume : words.pause;
        pauseButton.setAttribute("aria-label", state.paused ? "Resume" : "Pause");
        pauseButton.setAttribute("aria-pressed", state.paused ? "true" : "false");
        stepButton.disabled = !state.running || !state.paused;
        for (const button of [pauseButton, slowerButton, fasterButton]) {
            button.disabled = !state.running;
        }
        paceLine.textContent = state.pace === null ? "" : words.pace(state.pace);
    }

    // A hidden tab neither sounds nor paints; the browser slows its timers, and with them the
    // program, to next to nothing. Coming back paints the latest frame.
    document.addEventListener("visibilitychange", () => {
        if (document.hidden) {
            if (audio !== null && audio.state === "running") {
                clearTimeout(silenceTimer);
                silenceTimer = null;
                audio.suspend();
            }
            return;
        }
        if (!framePainted) {
            paint();
        }
    });

    // Takes the rectangle (x, y, width, height) of the frame into the page's frame and shows it:
    // a cell alone as a blink, anything else in a whole paint. `rgba` holds a whole frame, or
    // only the rectangle when `alone`.
    function show(rgba, alone, x, y, width, height) {
        const whole = width === kWidth && height === kHeight;
        if (whole) {
            image.data.set(rgba);
        } else {
            for (let row = 0; row < height; ++row) {
                const to = ((y + row) * kWidth + x) * 4;
                const from = alone ? row * width * 4 : to;
                image.data.set(rgba.subarray(from, from + width * 4), to);
            }
        }
        frameContext.putImageData(image, 0, 0, x, y, width, height);
        const blinkOnly = !whole && framePainted;
        framePainted = false;
        if (!document.hidden) {
            if (blinkOnly) {
                paintBlink({ x, y, width, height });
            } else {
                paint();
            }
        }
    }

    let blinkTimer = null;
    function stopBlink() {
        clearTimeout(blinkTimer);
        blinkTimer = null;
    }

    // ---- The text plane for screen readers -------------------------------------------------

    const rows = [];
    function showText(text) {
        const lines = text.split("\n").slice(0, 25);
        while (rows.length < lines.length) {
            const row = document.createElement("div");
            live.append(row);
            rows.push(row);
        }
        // Only the rows that changed are touched, so a reader announces what is new.
        lines.forEach((line, index) => {
            const spoken = line.replace(/[\s\u3000]+/g, " ").trim();
            if (rows[index].textContent !== spoken) {
                rows[index].textContent = spoken;
            }
        });
        state.textUpdates += 1;
    }

    function addressWithSeed(seed) {
        const address = new URL(window.location.href);
        address.searchParams.set("seed", String(seed));
        return address.search;
    }

    // The browser's turn, as a message to itself.
    const turns = new MessageChannel();
    let turnTaken = null;
    turns.port1.onmessage = () => {
        const resolve = turnTaken;
        turnTaken = null;
        if (resolve !== null) {
            resolve();
        }
    };

    // A seed from the browser's random source, not from the clock: pages opened in the same
    // second get seeds of their own.
    function drawSeed() {
        return window.crypto.getRandomValues(new Uint16Array(1))[0];
    }

    return {
        state: state,

        // The address's options as the command line would give them.
        arguments() {
            const options = new URLSearchParams(window.location.search);
            const result = ["--lang=" + window.zephaLanguage];
            // A restart always takes a new seed; otherwise the address's, when it gives one.
            seedDrawn = restartAsked || !options.has("seed");
            let seed = seedDrawn ? drawSeed() : options.get("seed");
            // A restart is another run: never the seed just used.
            while (restartAsked && seed === state.seed) {
                seed = drawSeed();
            }
            restartAsked = false;
            result.push("--seed=" + String(seed));
            if (options.has("speed")) {
                result.push("--speed=" + options.get("speed"));
            }
            if (["0", "no", "off"].includes(options.get("mouse"))) {
                result.push("--no-mouse");
            }
            return result;
        },

        // Writes the fields of the oldest queued event into `fields` (four ints) and returns its
        // kind, or 0 when nothing is queued.
        takeEvent(fields) {
            const event = queue.shift();
            if (event === undefined) {
                return 0;
            }
            for (let i = 1; i < event.length; ++i) {
                HEAP32[(fields >> 2) + i - 1] = event[i];
            }
            flagCalls();
            return event[0];
        },

        // The oldest control pressed on the bar, or 0.
        takeControl() {
            const code = controls.shift() ?? 0;
            flagCalls();
            return code;
        },

        // Gives the browser its turn and comes back as soon as it had it. A timeout would wait
        // 4 ms at least once timeouts nest; a hidden tab keeps the browser's slow timers.
        yieldTurn() {
            if (document.hidden) {
                return new Promise((resolve) => setTimeout(resolve, 0));
            }
            return new Promise((resolve) => {
                turnTaken = resolve;
                turns.port2.postMessage(0);
            });
        },

        // The machine controls' state, as the window's title would show it.
        showControls(paused, pace) {
            state.paused = Boolean(paused);
            state.pace = pace;
            showControls();
        },

        // Resolves when input is queued, a new start is asked for, or the time is up.
        waitForEvent(timeoutMs, frameCurrent) {
            return new Promise((resolve) => {
                state.sleeping = true;
                state.frameCurrent = Boolean(frameCurrent);
                let timer = null;
                const done = () => {
                    clearTimeout(timer);
                    wake = null;
                    state.sleeping = false;
                    resolve();
                };
                wake = done;
                // No timeout at all when nothing but input is awaited: one beyond the range
                // of setTimeout would fire at once.
                if (timeoutMs <= kLongestTimeoutMs) {
                    timer = setTimeout(done, timeoutMs);
                }
            });
        },

        // The frame, of which only the rectangle (x, y, width, height) changed since the last.
        present(rgba, x, y, width, height) {
            stopBlink();
            state.presents += 1;
            if (state.presents === 1) {
                state.firstPresentMs = performance.now();  // since the page's navigation began
                window.dispatchEvent(new Event("zepha-first-frame"));
            }
            show(rgba, false, x, y, width, height);
        },

        // The text cursor blinks on the page's clock while the program sleeps for input: its
        // cell (x, y, width, height) in the next phase, then in the phase shown now, one after
        // the other in `rgba`; the first toggle `firstMs` from now, then one every
        // `intervalMs`, until the next present.
        blink(rgba, x, y, width, height, firstMs, intervalMs) {
            stopBlink();
            const bytes = width * height * 4;
            const phases = [rgba.slice(0, bytes), rgba.slice(bytes, 2 * bytes)];
            const start = performance.now() + firstMs;
            let toggles = 0;
            const toggle = () => {
                const cell = phases[toggles % 2];
                toggles += 1;
                blinkTimer = setTimeout(toggle, Math.max(0, start + toggles * intervalMs - performance.now()));
                Module.zephaPage.blinkCell(cell, x, y, width, height);
            };
            blinkTimer = setTimeout(toggle, firstMs);
        },
        // One toggle of the blink: the cell's pixels, `width` a row.
        blinkCell(cell, x, y, width, height) {
            state.blinks += 1;
            show(cell, true, x, y, width, height);
        },

        // The frame's own pixels (640 x 400, RGB), as the program drew them, whatever the
        // canvas's scale: [r, g, b] of pixel (x, y).
        framePixel(x, y) {
            return Array.from(frameContext.getImageData(x, y, 1, 1).data.slice(0, 3));
        },
        frameImage() {
            return frameContext.getImageData(0, 0, kWidth, kHeight);
        },
        shownPicture,
        blinkPicture,

        // The audio clock in seconds, or -1 while the page may not sound.
        audioTime() {
            return audio !== null && soundOn && !document.hidden && audio.state !== "closed"
                ? audio.currentTime
                : -1;
        },

        // A bell the program rang, to sound at `start` on the audio clock as the host scheduled
        // it: after the tone before it and a silence, or not at all (below 0) when it came
        // before the page could sound or in a flood of bells.
        bell(start, lengthSeconds, fadeSeconds, frequencyHz) {
            state.bells += 1;
            if (start < 0 || audio === null || !soundOn) {
                return;
            }
            // The clock stood still while the context was suspended; the tone comes when it runs.
            if (audio.state === "suspended") {
                audio.resume();
            }
            soundingUntil = Math.max(soundingUntil, start + lengthSeconds);
            suspendWhenSilent();
            const tone = audio.createOscillator();
            const gain = audio.createGain();
            tone.type = "square";
            tone.frequency.value = frequencyHz;
            gain.gain.setValueAtTime(0, start);
            gain.gain.linearRampToValueAtTime(kBellLevel, start + fadeSeconds);
            gain.gain.setValueAtTime(kBellLevel, start + lengthSeconds - fadeSeconds);
            gain.gain.linearRampToValueAtTime(0, start + lengthSeconds);
            tone.connect(gain).connect(audio.destination);
            tone.start(start);
            tone.stop(start + lengthSeconds);
            state.tones.push(start);
            if (state.tones.length > kMostKept) {
                state.tones.shift();
            }
        },

        started() {
            stopBlink();
            queue.length = 0;
            controls.length = 0;
            flagCalls();
            startAsked = false;
            heldButton = null;
            pointerShown = false;
            state.running = true;
            state.ended = false;
            state.status = null;
            state.seed = null;
            state.starts += 1;
            offer.hidden = true;
            seedLine.textContent = "";
            showCursor();
            showControls();
            // Inside another site's page the keyboard stays where the reader left it until the
            // canvas is clicked; a page of its own gives it to the program at once.
            if (window.top === window && document.activeElement !== canvas) {
                canvas.focus({ preventScroll: true });
            }
        },

        showPointer(shown) {
            pointerShown = Boolean(shown);
            showCursor();
        },

        showText: showText,

        ended(status) {
            stopBlink();
            queue.length = 0;
            controls.length = 0;
            flagCalls();
            heldButton = null;
            state.running = false;
            state.paused = false;
            showControls();
            state.ended = true;
            state.status = status;
            showCursor();
            offerText.textContent = status === 1 ? words.ended : words.endedBadly;
            offer.hidden = false;
            startButton.focus({ preventScroll: true });
        },

        newStartAsked() {
            const asked = startAsked;
            startAsked = false;
            return asked;
        },

        showSeed(seed) {
            state.seed = seed;
            state.seedDrawn = seedDrawn;
            seedLine.textContent = "";
            if (seedDrawn) {
                seedLine.append(words.seedDrawn(seed));
                const again = document.createElement("a");
                again.href = addressWithSeed(seed);
                again.textContent = words.sameRunAgain;
                seedLine.append(again);
            } else {
                seedLine.append(words.seedFromAddress(seed));
            }
        },

        // The fingerprint of a seeded run (include/zepha/fingerprint.h), as 16 hex digits.
        fingerprint(mt, mb, ut, vb, ai, ax, seed, collisions) {
            const text = Module["_zepha_run_fingerprint"](mt, mb, ut, vb, ai, ax, seed, collisions);
            return String.fromCharCode(...HEAPU8.subarray(text, text + 16));
        },

        // `reason` is the command line's message, which names the program and its --help; the
        // address's own words replace the option's.
        refuse(reason) {
            state.running = false;
            const message = reason.replace(/^zepha: /, "").replace(/ \(try '[^']*'\)$/, "");
            const bad = /^bad value '(.*)' for --([a-z-]+) \((.*)\)$/.exec(message);
            offerText.textContent = bad
                ? words.badAddressValue(bad[2], bad[1], bad[3])
                : words.badAddress(message);
            startButton.hidden = true;
            restartButton.disabled = true;
            offer.hidden = false;
        },
    };
})();
