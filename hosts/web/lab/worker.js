// The ensemble lab's Web Worker, bundled ahead of its compiled module (lab_main.cpp): it runs
// one ensemble at a time in slices of a tenth of a second, and between two slices it hands the
// page the plot, the mean squared speed and the figures so far, and hears a stop. The page and
// the program never wait for it.
//
// From the page: {type: "run", arguments: [...], clockSeed}, {type: "stop"}, {type: "csv"}.
// To the page: "ready", "refused" {reason, refusal}, "started" {runs, collisions, seed, estimatedSeconds,
// tracks, trackCount, trackPoints}, "progress" {runsDone, runs, done, plot, speeds, figures},
// "stopped", "csv" {bytes} or {error}.
import { kFrameHeight, kFrameWidth } from "../protocol.js";

const kSliceMs = 100;
const kReportMs = 250;

let ready = false;
const waiting = [];
// The ensemble in hand, or null: a stop or a new run ends it.
let current = null;

const lab = (name) => Module["_zepha_lab_" + name];

function copyDoubles(pointer, count) {
    return pointer === 0
        ? new Float64Array(0)
        : HEAPF64.slice(pointer >> 3, (pointer >> 3) + count);
}

function report(run) {
    const runsDone = run.runsDone;
    const message = {
        type: "progress",
        runsDone: runsDone,
        runs: run.runs,
        done: runsDone === run.runs,
    };
    const transfer = [];
    const plot = lab("plot")();
    if (plot !== 0) {
        message.plot = HEAPU8.slice(plot, plot + kFrameWidth * kFrameHeight * 4).buffer;
        transfer.push(message.plot);
    }
    const speeds = lab("speeds")();
    message.speeds = copyDoubles(speeds, lab("speed_points")() * 4);
    transfer.push(message.speeds.buffer);
    message.figures = JSON.parse(UTF8ToString(lab("figures")()));
    postMessage(message, transfer);
}

// One slice of work, then the event loop's turn: a message channel comes back at once,
// where a timer would wait its few milliseconds.
const channel = new MessageChannel();
channel.port1.onmessage = () => {
    const run = current;
    if (run === null) {
        return;
    }
    run.runsDone = lab("step")(kSliceMs);
    const now = performance.now();
    const done = run.runsDone >= run.runs;
    // A report costs a plot and a table of estimates: never more than a fifth of the time.
    if (done || now - run.reported >= Math.max(kReportMs, 4 * run.reportCost)) {
        report(run);
        run.reportCost = performance.now() - now;
        run.reported = performance.now();
    }
    if (!done) {
        channel.port2.postMessage(null);
    } else {
        current = null;
    }
};

function start(data) {
    current = null;
    const text = data.arguments.join("\n");
    const bytes = lengthBytesUTF8(text) + 1;
    const copy = Module["_malloc"](bytes);
    stringToUTF8(text, copy, bytes);
    const started = lab("start")(copy, data.clockSeed | 0);
    Module["_free"](copy);
    if (!started) {
        postMessage({
            type: "refused",
            reason: UTF8ToString(lab("error")()),
            refusal: JSON.parse(UTF8ToString(lab("refusal")())),
        });
        return;
    }
    const trackCount = lab("track_count")();
    const trackPoints = lab("track_points")();
    const tracks = copyDoubles(lab("tracks")(), trackCount * trackPoints * 2);
    postMessage(
        {
            type: "started",
            runs: lab("runs")(),
            collisions: lab("collisions")(),
            seed: lab("seed")(),
            estimatedSeconds: lab("estimated_seconds")(),
            tracks: tracks,
            trackCount: trackCount,
            trackPoints: trackPoints,
        },
        [tracks.buffer]
    );
    current = { runs: lab("runs")(), runsDone: 0, reported: performance.now(), reportCost: 0 };
    channel.port2.postMessage(null);
}

function csv() {
    const pointer = lab("csv")();
    if (pointer === 0) {
        postMessage({ type: "csv", error: true });
        return;
    }
    const bytes = HEAPU8.slice(pointer, pointer + lab("csv_length")()).buffer;
    postMessage({ type: "csv", bytes: bytes }, [bytes]);
}

function handle(data) {
    if (data.type === "run") {
        start(data);
    } else if (data.type === "stop") {
        current = null;
        lab("stop")();
        postMessage({ type: "stopped" });
    } else if (data.type === "csv") {
        csv();
    }
}

self.onmessage = (event) => {
    if (ready) {
        handle(event.data);
    } else {
        waiting.push(event.data);
    }
};

Module["onRuntimeInitialized"] = () => {
    ready = true;
    postMessage({ type: "ready" });
    for (const data of waiting.splice(0)) {
        handle(data);
    }
};
