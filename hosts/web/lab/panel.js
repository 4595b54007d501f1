// The page's "Many runs" panel: `zepha ensemble` beside the program. It takes the run
// parameters (from the last run typed into the program when there was one), starts the runs in
// a Web Worker (zepha_lab.js, worker.js), on as many workers as the browser has cores, and
// shows what the worker reports: the plot of the mean
// of R squared as `zepha ensemble --plot` draws it, the mean squared speed beside its theory, a
// few sample tracks, and what the figures say. CSV and PNG download the table and the plot.
import { drawSpeeds, drawTracks } from "./charts.js";
import { kFrameHeight, kFrameWidth, kRunFields } from "../protocol.js";
import { explain } from "./figures.js";
import { kLabMessage } from "./messages.js";
import { placeBeforeTheRule } from "../page/placement.js";
import { ScaledPicture } from "../page/scaled_picture.js";
import { workerCount } from "./shares.js";
import { readStudent } from "../page/session.js";

// A lab link's `?lab=`: the panel's values comma-separated in this order, each URL-encoded. The
// seed may be empty (the clock); draws is "program" or "independent"; the chosen run, last, a
// run's number or "none", may be left out (a link of the ten before it keeps the panel's).
export const kLabLinkFields = [
    "mt",
    "mb",
    "ut",
    "vb",
    "angle",
    "push",
    "runs",
    "collisions",
    "seed",
    "draws",
    "chosen-run",
];
const kLabLinkRules = {
    real: /^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$/,
    whole: /^[0-9]{1,9}$/,
    seed: /^([0-9]{1,5})?$/,
    draws: /^(program|independent)$/,
    "chosen-run": /^([0-9]{1,9}|none)?$/,
};
function labLinkRule(name) {
    if (name === "runs" || name === "collisions") {
        return kLabLinkRules.whole;
    }
    return kLabLinkRules[name] ?? kLabLinkRules.real;
}
// The most characters of one value, as the form's answers (cli/form_answers.h).
const kMostValueCharacters = 64;

// The values of `lab` (`?lab=`'s text) by name, or null when it is not such a list: as many
// values as kLabLinkFields, each of its field's form. The command line checks their ranges
// when the panel runs them, as for values typed.
export function readLabLink(lab) {
    const values = lab.split(",");
    if (values.length !== kLabLinkFields.length && values.length !== kLabLinkFields.length - 1) {
        return null;
    }
    const read = {};
    for (const [k, name] of kLabLinkFields.slice(0, values.length).entries()) {
        const value = values[k];
        if (value.length > kMostValueCharacters || !labLinkRule(name).test(value)) {
            return null;
        }
        read[name] = value;
    }
    return read;
}

// The link of the panel's `values` (by name): `base` is the page's address without its query.
export function labLink(base, values, language) {
    const list = kLabLinkFields.map((name) => encodeURIComponent(values[name])).join(",");
    return `${base}?lab=${list}&lang=${encodeURIComponent(language)}`;
}

// The charts beside the plot, in CSS pixels: the mean squared speed, the sample tracks.
const kSpeedSize = [280, 200];
const kTracksSize = 200;

// Sets the panel up in the page's #lab in the words of `says` (a table's lab); null where the
// page has no place for it. What it returns is the panel's state and its arguments.
export function startLab(says, language) {
    const section = document.getElementById("lab");
    if (section === null) {
        return null;
    }
    // The panel's parts, made here so that the page's HTML holds only its place.
    const kFields = [
        ["mt", "0.1"],
        ["mb", "100"],
        ["ut", "10"],
        ["vb", "0"],
        ["angle", "0"],
        ["push", "0"],
        ["runs", "10000"],
        ["collisions", "1000"],
        ["seed", ""],
        // The run the plot draws over the mean: empty, the command's own (run 0).
        ["chosen-run", "0"],
    ];
    function element(tag, attributes, ...children) {
        const made = document.createElement(tag);
        for (const [name, value] of Object.entries(attributes)) {
            made.setAttribute(name, value);
        }
        made.append(...children);
        return made;
    }
    section.lang = language;
    section.setAttribute("aria-labelledby", "lab-heading");
    section.append(
        element("h2", { id: "lab-heading" }, says.heading),
        element("p", {}, says.intro)
    );
    const form = element("form", { id: "lab-form" });
    const inputs = {};
    for (const [name, value] of kFields) {
        const input = element("input", {
            id: "lab-" + name,
            name: name,
            type: "text",
            inputmode:
                name === "runs" || name === "collisions" || name === "seed" || name === "chosen-run"
                    ? "numeric"
                    : "decimal",
            size: "8",
            autocomplete: "off",
            spellcheck: "false",
        });
        input.value = value;
        inputs[name] = input;
        form.append(element("label", { for: input.id }, says.fields[name], " ", input));
    }
    const draws = element(
        "select",
        { id: "lab-draws", name: "draws" },
        element("option", { value: "program" }, says.drawsProgram),
        element("option", { value: "independent" }, says.drawsIndependent)
    );
    form.append(element("label", { for: draws.id }, says.fields.draws, " ", draws));
    const runButton = element("button", { id: "lab-run", type: "submit" }, says.run);
    const stopButton = element(
        "button",
        { id: "lab-stop", type: "button", disabled: "" },
        says.stop
    );
    const csvButton = element("button", { id: "lab-csv", type: "button", disabled: "" }, says.csv);
    const shareButton = element(
        "button",
        { id: "lab-share", type: "button", "aria-haspopup": "dialog", title: says.shareTip },
        says.share
    );
    const pngButton = element("button", { id: "lab-png", type: "button", disabled: "" }, says.png);
    const progress = element("progress", { id: "lab-progress", max: "1", value: "0" });
    const status = element(
        "p",
        { id: "lab-status", role: "status", "aria-live": "polite" },
        says.loading
    );
    form.append(
        element(
            "p",
            { class: "lab-buttons" },
            runButton,
            shareButton,
            stopButton,
            csvButton,
            pngButton,
            progress
        )
    );
    section.append(form, status);

    // The plot as the lab draws it, 640 x 400 (the PNG's pixels), and as the page shows it: at
    // the place the hosts' rule gives it in the panel's room, in whole device pixels.
    const plotFrame = element("canvas", {
        width: String(kFrameWidth),
        height: String(kFrameHeight),
    });
    const plot = element("canvas", {
        id: "lab-plot",
        width: String(kFrameWidth),
        height: String(kFrameHeight),
        role: "img",
        "aria-label": says.plot,
    });
    const speed = element("canvas", {
        id: "lab-speed",
        role: "img",
        "aria-label": says.speed,
    });
    const tracks = element("canvas", {
        id: "lab-tracks",
        role: "img",
        "aria-label": says.tracks,
    });
    const figuresBox = element(
        "div",
        { class: "lab-figures" },
        plot,
        element("div", { class: "lab-side" }, speed, tracks)
    );
    section.append(figuresBox);
    const explanation = element("div", { id: "lab-explanation" });
    section.append(explanation);

    // What the panel knows, for the reader and for the browser test.
    const state = {
        ready: false,
        running: false,
        done: false,
        runs: 0,
        runsDone: 0,
        reports: 0,
        refused: null,
        seconds: null,
        estimatedSeconds: null,
        workers: 0,
        sharedBlocks: 0,
        filledFromProgram: false,
        filledFromLink: false,
        filledFromStudent: false,
    };

    // Keys typed into the panel are the panel's: the page would give them to the program.
    section.addEventListener("keydown", (event) => event.stopPropagation());

    // The last run typed into the program fills the parameters, unless they were edited since.
    let edited = false;
    form.addEventListener("input", () => {
        edited = true;
    });
    function fillFromProgram(run) {
        if (run === undefined || run === null || edited || state.running) {
            return;
        }
        for (const name of kRunFields) {
            inputs[name].value = String(run[name]);
        }
        // The run typed is run 0 of its seed, or the student's run K of the class's seed.
        if (run.seed !== null && run.seed !== undefined) {
            const mine = student !== null && student.seed === run.seed;
            inputs.seed.value = String(mine ? student.base : run.seed);
            inputs["chosen-run"].value = String(mine ? student.number : 0);
        }
        state.filledFromProgram = true;
        status.textContent = says.filled;
    }
    // A lab link (`?lab=`) fills the panel and brings it into view, not started; a bad one is
    // said above the picture, and the panel keeps its own values.
    const address = new URLSearchParams(window.location.search);
    if (address.has("lab")) {
        const read = readLabLink(address.get("lab"));
        if (read === null) {
            const note = document.getElementById("address-note");
            if (note !== null) {
                note.textContent = says.badLink;
                note.hidden = false;
            }
        } else {
            for (const [name] of kFields) {
                if (read[name] !== undefined) {
                    inputs[name].value = read[name];
                }
            }
            draws.value = read.draws;
            edited = true;
            state.filledFromLink = true;
            status.textContent = says.fromLink;
            // Again once the program's picture has its place above, which moves the panel.
            section.scrollIntoView({ block: "start" });
            window.addEventListener(
                "zepha-first-frame",
                () => section.scrollIntoView({ block: "start" }),
                { once: true }
            );
        }
    }
    // A class's link (`?seed=S&student=K`, no lab=) gives the student the program's run with seed
    // S + K: the panel starts from seed S with run K chosen, so that the plot draws that run.
    let student = null;
    if (!address.has("lab") && address.has("seed") && address.has("student")) {
        student = readStudent(address.get("seed"), address.get("student"));
        if (student !== null) {
            inputs.seed.value = String(student.base);
            inputs["chosen-run"].value = String(student.number);
            state.filledFromStudent = true;
        }
    }
    function panelValues() {
        const values = { draws: draws.value };
        for (const [name] of kFields) {
            values[name] = inputs[name].value.trim();
        }
        return values;
    }
    shareButton.addEventListener("click", () => {
        const base = window.location.origin + window.location.pathname;
        window.zephaShare?.show(labLink(base, panelValues(), language), says.shareTitle);
    });
    window.addEventListener("zepha-run", (event) => fillFromProgram(event.detail));
    if (window.Module !== undefined) {
        fillFromProgram(window.Module.zephaLastRun);
    }

    // The command line's arguments for the panel's values; an empty seed leaves it to the clock.
    // The plot speaks the page's language.
    function commandArguments() {
        const result = [];
        for (const [name] of kFields) {
            const value = inputs[name].value.trim();
            if ((name !== "seed" && name !== "chosen-run") || value !== "") {
                result.push("--" + name, value);
            }
        }
        result.push("--draws", draws.value, "--lang", language);
        return result;
    }

    const plotContext = plotFrame.getContext("2d", { alpha: false });
    const plotImage = plotContext.createImageData(kFrameWidth, kFrameHeight);
    const shownPlot = plot.getContext("2d", { alpha: false });
    const plotPicture = new ScaledPicture(plotFrame);
    plotContext.fillStyle = "#fff";
    plotContext.fillRect(0, 0, kFrameWidth, kFrameHeight);

    // Each canvas holds the device pixels it covers and starts on a whole device pixel of the
    // page; the plot goes where the program's picture would go in the same room (the page's
    // program gives its placing rule; before it is there, the largest whole scale that fits).
    let ratio = window.devicePixelRatio || 1;
    let plotPlace = null;
    let lastSpeeds = { points: new Float64Array(0), collisions: 0 };
    let lastTracks = null;
    function snap(canvas) {
        canvas.style.transform = "none";
        const box = canvas.getBoundingClientRect();
        const x = (box.left + window.scrollX) * ratio;
        const y = (box.top + window.scrollY) * ratio;
        const dx = (Math.ceil(x - 1e-6) - x) / ratio;
        const dy = (Math.ceil(y - 1e-6) - y) / ratio;
        canvas.style.transform = dx === 0 && dy === 0 ? "none" : `translate(${dx}px, ${dy}px)`;
    }
    function sizeCanvas(canvas, width, height) {
        if (canvas.width !== width || canvas.height !== height) {
            canvas.width = width;
            canvas.height = height;
        }
        canvas.style.width = width / ratio + "px";
        canvas.style.height = height / ratio + "px";
    }
    function placePlot() {
        const room = Math.floor(
            Math.min(kFrameWidth, figuresBox.clientWidth || kFrameWidth) * ratio
        );
        const height = Math.ceil((room * kFrameHeight) / kFrameWidth);
        const program = window.Module?.zephaPage;
        let place = null;
        if (program?.state.loaded && program.state.failed === null) {
            place = program.placePicture(room, height);
        }
        if (place === null || place.width === 0) {
            place = placeBeforeTheRule(room);
        }
        plotPlace = place;
        sizeCanvas(plot, place.width, place.height);
        plotPicture.size(place);
        paintPlot();
    }
    // As the program's picture is drawn.
    function paintPlot() {
        if (plotPlace !== null) {
            plotPicture.enlarge(plotPlace);
            plotPicture.draw(shownPlot, plotPlace);
        }
    }
    function paintCharts() {
        drawSpeeds(speed, lastSpeeds.points, lastSpeeds.collisions, says.speedTitle, ratio);
        if (lastTracks !== null) {
            drawTracks(tracks, ...lastTracks, ratio);
        } else {
            drawTracks(tracks, [], 0, 0, "", ratio);
        }
    }
    // The page above the panel can move it by a fraction of a pixel (a line of text that wraps
    // differently): the canvases are put back on whole device pixels whenever they are drawn.
    function snapAll() {
        for (const canvas of [plot, speed, tracks]) {
            snap(canvas);
        }
    }
    function placeAll() {
        ratio = window.devicePixelRatio || 1;
        placePlot();
        sizeCanvas(speed, Math.round(kSpeedSize[0] * ratio), Math.round(kSpeedSize[1] * ratio));
        sizeCanvas(tracks, Math.round(kTracksSize * ratio), Math.round(kTracksSize * ratio));
        paintCharts();
        snapAll();
    }
    placeAll();
    window.addEventListener("resize", placeAll);
    window.addEventListener("zepha-first-frame", placeAll);
    new ResizeObserver(placeAll).observe(figuresBox);
    let collisions = 0;
    let startedAt = 0;
    let csvName = "zepha-ensemble.csv";

    function showExplanation(figures) {
        explanation.textContent = "";
        if (figures.runs === undefined) {
            return;
        }
        for (const line of explain(figures, says.explanation)) {
            explanation.append(element("p", {}, line));
        }
    }

    function setRunning(running) {
        state.running = running;
        runButton.disabled = running || !state.ready;
        stopButton.disabled = !running;
        for (const input of [...Object.values(inputs), draws]) {
            input.disabled = running;
        }
    }

    // A refusal in the panel's words, naming the field it is about by its label; the command
    // line's words (`reason`) where the words have none for it.
    function refusalWords(refusal, reason) {
        const word = refusal ? says.refusals[refusal.kind] : undefined;
        if (word === undefined) {
            return reason;
        }
        return typeof word === "function"
            ? word({ ...refusal, field: says.fields[refusal.field] ?? refusal.field })
            : word;
    }

    let worker = null;
    function startWorker() {
        // A page from the file system may start no worker: the panel says so, as of a failed one.
        try {
            worker = new Worker("zepha_lab.js");
        } catch {
            worker = null;
            status.textContent = says.refused(says.workerFailed);
            setRunning(false);
            return;
        }
        worker.onmessage = (event) => receive(event.data);
        worker.onerror = () => {
            status.textContent = says.refused(says.workerFailed);
            setRunning(false);
        };
    }

    function receive(message) {
        switch (message.type) {
            case kLabMessage.ready:
                state.ready = true;
                runButton.disabled = state.running;
                if (!state.filledFromProgram && !state.filledFromLink) {
                    status.textContent = says.idle;
                }
                break;
            case kLabMessage.refused:
                state.refused = message.reason;
                status.textContent = says.refused(refusalWords(message.refusal, message.reason));
                setRunning(false);
                break;
            case kLabMessage.started:
                state.runs = message.runs;
                state.workers = message.workers;
                state.estimatedSeconds = message.estimatedSeconds;
                collisions = message.collisions;
                inputs.seed.value = String(message.seed);
                csvName = "zepha-ensemble-" + message.seed + ".csv";
                status.textContent = says.started(
                    message.runs,
                    message.collisions,
                    message.estimatedSeconds
                );
                progress.max = message.runs;
                lastTracks = [
                    message.tracks,
                    message.trackCount,
                    message.trackPoints,
                    says.tracksTitle(message.trackCount),
                ];
                drawTracks(tracks, ...lastTracks, ratio);
                break;
            case kLabMessage.progress:
                state.runsDone = message.runsDone;
                state.sharedBlocks = message.sharedBlocks;
                state.reports += 1;
                progress.value = message.runsDone;
                if (message.plot !== undefined) {
                    plotImage.data.set(new Uint8ClampedArray(message.plot));
                    plotContext.putImageData(plotImage, 0, 0);
                    paintPlot();
                }
                snapAll();
                lastSpeeds = { points: message.speeds, collisions: collisions };
                drawSpeeds(speed, message.speeds, collisions, says.speedTitle, ratio);
                showExplanation(message.figures);
                if (message.done) {
                    state.done = true;
                    state.seconds = (performance.now() - startedAt) / 1000;
                    status.textContent = says.finished(message.runs, state.seconds);
                    setRunning(false);
                    csvButton.disabled = false;
                    pngButton.disabled = false;
                } else {
                    status.textContent = says.progress(message.runsDone, message.runs);
                }
                break;
            case kLabMessage.stopped:
                status.textContent = says.stopped(state.runsDone, state.runs);
                setRunning(false);
                break;
            case kLabMessage.failed:
                status.textContent = says.refused(says.workerFailed);
                setRunning(false);
                break;
            case kLabMessage.csv:
                if (message.error) {
                    status.textContent = says.noCsv;
                } else {
                    download(new Blob([message.bytes], { type: "text/csv" }), csvName);
                }
                break;
        }
    }

    function download(blob, name) {
        const link = element("a", { href: URL.createObjectURL(blob), download: name });
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }

    form.addEventListener("submit", (event) => {
        event.preventDefault();
        if (!state.ready || state.running) {
            return;
        }
        state.done = false;
        state.refused = null;
        state.runsDone = 0;
        state.reports = 0;
        state.seconds = null;
        csvButton.disabled = true;
        pngButton.disabled = true;
        progress.value = 0;
        setRunning(true);
        startedAt = performance.now();
        worker.postMessage({
            type: kLabMessage.run,
            arguments: commandArguments(),
            clockSeed: Math.floor(Date.now() / 1000) & 0xffff,
            workers: workerCount(navigator.hardwareConcurrency),
        });
    });
    stopButton.addEventListener("click", () => {
        if (state.running) {
            worker.postMessage({ type: kLabMessage.stop });
        }
    });
    csvButton.addEventListener("click", () => worker.postMessage({ type: kLabMessage.csv }));
    pngButton.addEventListener("click", () => {
        plotFrame.toBlob((blob) => download(blob, csvName.replace(/\.csv$/, ".png")), "image/png");
    });

    setRunning(false);
    // The lab's own program is fetched once the page's program shows its first frame (or could
    // not start), so that on a slow link the two do not share it.
    let workerAsked = false;
    function startWorkerOnce() {
        if (!workerAsked) {
            workerAsked = true;
            startWorker();
        }
    }
    const programState = window.Module?.zephaPage?.state;
    if (window.zephaFailedToStart || (programState !== undefined && programState.presents > 0)) {
        startWorkerOnce();
    } else {
        window.addEventListener("zepha-first-frame", startWorkerOnce, { once: true });
        window.addEventListener("zepha-failed", startWorkerOnce, { once: true });
    }

    return { state: state, arguments: commandArguments };
}
