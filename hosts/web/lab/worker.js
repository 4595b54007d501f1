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
// The estimate of how long the runs take comes from the runs themselves, timed at the start on
// this machine and in this browser: a first few milliseconds, in which the browser finishes
// compiling the runs' code, then a stretch timed. Both do runs of the ensemble, not extra work.
const kWarmUpMs = 20;
const kTimedMs = 60;
// What the reports cost beside the runs (a plot and the estimates every quarter second), as a
// share of the runs' own time.
const kReportShare = 0.1;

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

// The progress so far, and what must travel with it.
function progress(run) {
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
    return [message, transfer];
}

function report(run) {
    postMessage(...progress(run));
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
    const runs = lab("runs")();
    const startedAt = performance.now();
    let runsDone = lab("step")(kWarmUpMs);
    const timedFrom = performance.now();
    const timedRuns = runsDone;
    if (runsDone < runs) {
        runsDone = lab("step")(kTimedMs);
    }
    const timedTo = performance.now();
    const perRun = runsDone > timedRuns ? (timedTo - timedFrom) / (runsDone - timedRuns) : 0;
    current = { runs: runs, runsDone: runsDone, reported: 0, reportCost: 0 };
    // The first report, timed too: the last one costs as much.
    const first = progress(current);
    const now = performance.now();
    current.reportCost = now - timedTo;
    current.reported = now;
    const estimatedMs =
        now - startedAt + (runs - runsDone) * perRun * (1 + kReportShare) + current.reportCost;
    const trackCount = lab("track_count")();
    const trackPoints = lab("track_points")();
    const tracks = copyDoubles(lab("tracks")(), trackCount * trackPoints * 2);
    postMessage(
        {
            type: "started",
            runs: lab("runs")(),
            collisions: lab("collisions")(),
            seed: lab("seed")(),
            estimatedSeconds: estimatedMs / 1000,
            tracks: tracks,
            trackCount: trackCount,
            trackPoints: trackPoints,
        },
        [tracks.buffer]
    );
    postMessage(...first);
    if (runsDone < runs) {
        channel.port2.postMessage(null);
    } else {
        current = null;
    }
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
