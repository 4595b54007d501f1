// The page's side of the web host, bundled ahead of the compiled program: it queues the keys and
// the pointer for the machine, shows the frames it is given, sounds the bell and offers a new
// start once the program has ended. The host takes the queue only inside the machine's waits.
Module.zephaPage = (function () {
    const kWidth = 640;
    const kHeight = 400;
    const kEventKey = 1;
    const kEventMove = 2;
    const kEventButton = 3;
    // The page's own loudness of the bell; its tone, length and schedule come from the host
    // (hosts/common/bell.h), the same as the window's.
    const kBellLevel = 0.08;
    const kMostTonesKept = 16;

    // The machine's codes for keys that are not printable characters; printable ASCII keys give
    // their own code, so Enter is 28 as on the window host.
    const kSpecialKeys = new Map([
        ["Enter", 0x1c],
        ["Escape", 0x1b],
        ["Backspace", 0x08],
        ["Tab", 0x09],
        ["ArrowUp", 0x0b],
        ["ArrowDown", 0x0a],
        ["ArrowLeft", 0x08],
        ["ArrowRight", 0x0c],
    ]);

    const canvas = document.getElementById("screen");
    const context = canvas.getContext("2d", { alpha: false });
    const image = context.createImageData(kWidth, kHeight);
    const seedLine = document.getElementById("seed");
    const offer = document.getElementById("offer");
    const offerText = document.getElementById("offer-text");
    const startButton = document.getElementById("start-again");
    const below = document.getElementById("below");
    const languageSwitch = document.getElementById("language");

    // The language of the program and of the page: the address's (?lang=), else the browser's
    // first choice, Japanese when that is Japanese and English otherwise. A code the program does
    // not know is refused by its command line, in English.
    const address = new URLSearchParams(window.location.search);
    const preferred = (navigator.languages && navigator.languages[0]) || navigator.language || "";
    const language = address.has("lang")
        ? address.get("lang")
        : /^ja(-|$)/i.test(preferred)
          ? "ja"
          : "en";
    const kPageTexts = {
        en: {
            startAgain: "Start again",
            ended: (status) => "The program has ended (exit status " + status + ").",
            seedFromClock: (seed) => "Seed " + seed + ", from the clock. ",
            thisRunAgain: "This run again",
            seedFromAddress: (seed) => "Seed " + seed + ", from the address.",
            refused: (reason) => "This address cannot start Zepha: " + reason,
            other: "ja",
            otherName: "日本語",
        },
        ja: {
            title: "Zepha: ブラウン運動シミュレータ",
            screen: "Zepha の画面",
            help:
                "値を一つずつ入力して <kbd>Enter</kbd>。確認は <kbd>Y</kbd> <kbd>N</kbd> <kbd>X</kbd>。" +
                "実行中は <kbd>Space</kbd> でページ切り替え、<kbd>D</kbd> でデータ表示、" +
                "マウスのボタンを押している間は一時停止。終わったら <kbd>G</kbd> <kbd>R</kbd> " +
                "<kbd>X</kbd>、またはボタンをクリック。<code>?seed=N</code> で同じ実行をもう一度、" +
                "<code>?speed=N</code> で毎秒の衝突回数（0: 制限なし）。",
            source: "ソース",
            startAgain: "もう一度始める",
            ended: (status) => "プログラムが終了しました（終了ステータス " + status + "）。",
            seedFromClock: (seed) => "シード " + seed + "（時計から）。",
            thisRunAgain: "この実行をもう一度",
            seedFromAddress: (seed) => "シード " + seed + "（アドレスから）。",
            refused: (reason) => "このアドレスでは Zepha を始められません: " + reason,
            other: "en",
            otherName: "English",
        },
    };
    const says = kPageTexts[language === "ja" ? "ja" : "en"];
    document.documentElement.lang = language === "ja" ? "ja" : "en";
    if (says.title !== undefined) {
        document.title = says.title;
        canvas.setAttribute("aria-label", says.screen);
        document.getElementById("help").innerHTML = says.help;
        document.getElementById("source").textContent = says.source;
    }
    startButton.textContent = says.startAgain;
    // The switch reloads the page in the other language, which starts the program afresh.
    const otherAddress = new URL(window.location.href);
    otherAddress.searchParams.set("lang", says.other);
    languageSwitch.href = otherAddress.search;
    languageSwitch.textContent = says.otherName;
    languageSwitch.lang = says.other;

    const queue = [];
    let wake = null;
    let audio = null;
    let startAsked = false;

    // What the page knows of the program, for the reader and for the browser test.
    const state = {
        running: false,
        ended: false,
        status: null,
        starts: 0,
        seed: null,
        sleeping: false,      // the program waits for input
        frameCurrent: false,  // ... and the canvas shows all it has drawn
        presents: 0,
        bells: 0,
        tones: [],  // the start, on the audio clock, of the latest bells sounded
        queued: () => queue.length,
    };

    function push(event) {
        if (!state.running) {
            return;
        }
        // The machine sees only where the pointer is, so moves in a row merge into the last.
        const last = queue[queue.length - 1];
        if (event[0] === kEventMove && last !== undefined && last[0] === kEventMove) {
            queue[queue.length - 1] = event;
        } else {
            queue.push(event);
        }
        if (wake !== null) {
            wake();
        }
    }

    // Browsers let a page sound only after the user has done something on it.
    function startAudio() {
        if (audio === null) {
            const AudioContext = window.AudioContext || window.webkitAudioContext;
            if (AudioContext === undefined) {
                return;
            }
            audio = new AudioContext();
        }
        if (audio.state === "suspended") {
            audio.resume();
        }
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

    window.addEventListener("keydown", (event) => {
        if (!state.running) {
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

    canvas.addEventListener("pointerdown", (event) => {
        const button = pointerButton(event);
        if (!event.isPrimary || button === null) {
            return;
        }
        startAudio();
        event.preventDefault();
        canvas.setPointerCapture(event.pointerId);
        push([kEventButton, button, 1, ...framePoint(event)]);
    });
    canvas.addEventListener("pointerup", (event) => {
        const button = pointerButton(event);
        if (!event.isPrimary || button === null) {
            return;
        }
        event.preventDefault();
        push([kEventButton, button, 0, ...framePoint(event)]);
    });
    canvas.addEventListener("pointercancel", (event) => {
        if (event.isPrimary) {
            push([kEventButton, 0, 0, ...framePoint(event)]);
        }
    });
    canvas.addEventListener("pointermove", (event) => {
        if (event.isPrimary) {
            push([kEventMove, ...framePoint(event)]);
        }
    });
    canvas.addEventListener("contextmenu", (event) => event.preventDefault());

    // The largest whole-number scale of device pixels that fits, so that every machine pixel is
    // the same square block on the screen.
    function fit() {
        const ratio = window.devicePixelRatio || 1;
        const width = document.documentElement.clientWidth - 16;
        const height = window.innerHeight - below.offsetHeight - 24;
        const scale = Math.max(
            1,
            Math.floor(Math.min((width * ratio) / kWidth, (height * ratio) / kHeight))
        );
        canvas.style.width = (kWidth * scale) / ratio + "px";
        canvas.style.height = (kHeight * scale) / ratio + "px";
    }
    window.addEventListener("resize", fit);
    fit();

    startButton.addEventListener("click", () => {
        startAsked = true;
        if (wake !== null) {
            wake();
        }
    });

    function addressWithSeed(seed) {
        const address = new URL(window.location.href);
        address.searchParams.set("seed", String(seed));
        return address.search;
    }

    return {
        state: state,

        // The address's options as the command line would give them.
        arguments() {
            const options = new URLSearchParams(window.location.search);
            const result = ["--lang=" + language];
            if (options.has("seed")) {
                result.push("--seed=" + options.get("seed"));
            }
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
            return event[0];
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
                timer = setTimeout(done, timeoutMs);
            });
        },

        present(rgba) {
            image.data.set(rgba);
            context.putImageData(image, 0, 0);
            state.presents += 1;
        },

        // The audio clock in seconds, or -1 while the page may not sound.
        audioTime() {
            return audio !== null && audio.state === "running" ? audio.currentTime : -1;
        },

        // A bell the program rang, to sound at `start` on the audio clock as the host scheduled
        // it: after the tone before it and a silence, or not at all (below 0) when it came
        // before the page could sound or in a flood of bells.
        bell(start, lengthSeconds, fadeSeconds, frequencyHz) {
            state.bells += 1;
            if (start < 0 || audio === null) {
                return;
            }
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
            if (state.tones.length > kMostTonesKept) {
                state.tones.shift();
            }
        },

        started(mouseInstalled) {
            queue.length = 0;
            startAsked = false;
            state.running = true;
            state.ended = false;
            state.status = null;
            state.seed = null;
            state.starts += 1;
            offer.hidden = true;
            seedLine.textContent = "";
            // The machine draws its own pointer; a second one from the browser would lie about
            // where the program thinks the mouse is.
            canvas.style.cursor = mouseInstalled ? "none" : "default";
        },

        ended(status) {
            queue.length = 0;
            state.running = false;
            state.ended = true;
            state.status = status;
            canvas.style.cursor = "default";
            offerText.textContent = says.ended(status);
            offer.hidden = false;
            startButton.focus();
        },

        newStartAsked() {
            const asked = startAsked;
            startAsked = false;
            return asked;
        },

        showSeed(seed, fromClock) {
            state.seed = seed;
            seedLine.textContent = "";
            if (fromClock) {
                seedLine.append(says.seedFromClock(seed));
                const again = document.createElement("a");
                again.href = addressWithSeed(seed);
                again.textContent = says.thisRunAgain;
                seedLine.append(again);
            } else {
                seedLine.append(says.seedFromAddress(seed));
            }
        },

        // The fingerprint of a seeded run (include/zepha/fingerprint.h), as 16 hex digits.
        fingerprint(mt, mb, ut, vb, ai, ax, seed, collisions) {
            const text = Module["_zepha_run_fingerprint"](mt, mb, ut, vb, ai, ax, seed, collisions);
            return String.fromCharCode(...HEAPU8.subarray(text, text + 16));
        },

        // `reason` is the command line's message, which names the program and its --help.
        refuse(reason) {
            state.running = false;
            const message = reason.replace(/^zepha: /, "").replace(/ \(try '[^']*'\)$/, "");
            offerText.textContent = says.refused(message);
            startButton.hidden = true;
            offer.hidden = false;
        },
    };
})();
