// The ensemble lab's Web Worker, bundled ahead of its compiled module (lab_main.cpp): it runs
// one ensemble at a time, and between two slices of work it hands the page the plot, the mean
// squared speed and the figures so far, and hears a stop. The page and the program never wait
// for it.
//
// On one worker it runs every block itself in slices of a tenth of a second. On several it
// starts as many runners (this same script, started by this worker): each runs the ensemble's
// shares of blocks it is handed and sends back their sums, and this worker joins them in
// block order (shares.js), so that the totals are the one worker's bit for bit. Once every
// block is joined it asks each runner for the counts of the runs it ran (the plot's band of the
// middle 90 %) and adds them to its own, whole numbers in any order, before the last report.
// The messages are named in messages.js. (Emscripten's optimizer of this bundle reads no object spread, no
// default parameter and no destructuring in a for-of's head: shares.js and this file use none.)
import { kFrameHeight, kFrameWidth } from "../protocol.js";
import { kLabMessage, kRunnerMessage } from "./messages.js";
import { ShareSchedule, planShares } from "./shares.js";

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

// The compiled module, made once by the lab's worker and handed to each runner it starts, so
// that the runners neither fetch nor compile it again.
const kRunnerMark = "#runner";
const isRunner = self.location.hash === kRunnerMark;
let compiled = null;
let handModule = null;
const handedModule = new Promise((resolve) => (handModule = resolve));
function compile() {
    return fetch(new URL("zepha_lab.wasm", self.location.href))
        .then((response) => {
            if (!response.ok) {
                throw new Error(`zepha_lab.wasm: ${response.status}`);
            }
            return response.arrayBuffer();
        })
        .then((bytes) => WebAssembly.compile(bytes));
}
Module["instantiateWasm"] = (imports, receive) => {
    (isRunner ? handedModule : compile())
        .then((module) => {
            compiled = module;
            return WebAssembly.instantiate(module, imports);
        })
        .then((instance) => receive(instance, compiled))
        .catch((error) => {
            // Thrown on its own, so that it fails the worker as a failed start does.
            setTimeout(() => {
                throw error;
            });
        });
    return {};
};

let ready = false;
const waiting = [];
// The ensemble in hand, or null: a stop or a new run ends it.
let current = null;
// Each ensemble's number, so that the sums of a stopped one are told from the current one's.
let runNumber = 0;
// The runners started so far; kept from one ensemble to the next.
const runners = [];

const lab = (name) => Module["_zepha_lab_" + name];

function copyCounts(pointer, count) {
    return pointer === 0 ? new Uint32Array(0) : HEAPU32.slice(pointer >> 2, (pointer >> 2) + count);
}

function copyDoubles(pointer, count) {
    return pointer === 0
        ? new Float64Array(0)
        : HEAPF64.slice(pointer >> 3, (pointer >> 3) + count);
}

// The progress so far, and what must travel with it.
function progress(run) {
    const runsDone = run.runsDone;
    const message = {
        type: kLabMessage.progress,
        runsDone: runsDone,
        runs: run.runs,
        done: runsDone === run.runs,
        sharedBlocks: run.sharedBlocks,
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

// A report when one is due, or the last one; a report costs a plot and a table of estimates:
// never more than a fifth of the time.
function reportIfDue(run) {
    const now = performance.now();
    const done = run.runsDone >= run.runs;
    if (done || now - run.reported >= Math.max(kReportMs, 4 * run.reportCost)) {
        postMessage(...progress(run));
        run.reportCost = performance.now() - now;
        run.reported = performance.now();
    }
    if (done) {
        current = null;
    }
    return done;
}

// One slice of work, then the event loop's turn: a message channel comes back at once,
// where a timer would wait its few milliseconds.
const channel = new MessageChannel();
channel.port1.onmessage = () => {
    const run = current;
    if (run === null || run.schedule !== null) {
        return;
    }
    run.runsDone = lab("step")(kSliceMs);
    if (!reportIfDue(run)) {
        channel.port2.postMessage(null);
    }
};

// Starts the ensemble from `arguments` in this worker's module; true when it runs.
function startHere(text, clockSeed) {
    const bytes = lengthBytesUTF8(text) + 1;
    const copy = Module["_malloc"](bytes);
    stringToUTF8(text, copy, bytes);
    const started = lab("start")(copy, clockSeed | 0);
    Module["_free"](copy);
    return started !== 0;
}

// The runners stop what they hold, and this worker's ensemble ends.
function stopAll() {
    current = null;
    runNumber += 1;
    for (const runner of runners) {
        runner.postMessage({ type: kRunnerMessage.stop });
    }
    lab("stop")();
}

// A runner could not go on (it failed to start, or had not memory enough): the ensemble ends.
function runnerFailed() {
    if (current !== null) {
        stopAll();
        postMessage({ type: kLabMessage.failed });
    }
}

function runner(index) {
    while (runners.length <= index) {
        const made = new Worker(new URL(kRunnerMark, self.location.href).href);
        made.postMessage({ type: kRunnerMessage.module, module: compiled });
        const number = runners.length;
        made.onmessage = (event) => fromRunner(number, event.data);
        made.onerror = (event) => {
            event.preventDefault();
            runnerFailed();
        };
        runners.push(made);
    }
    return runners[index];
}

// Hands out the shares that may go now.
function dispatch(run) {
    for (const given of run.schedule.assign()) {
        runners[given.worker].postMessage({
            type: kRunnerMessage.share,
            run: run.number,
            share: given.share,
            first: given.first,
            last: given.last,
        });
    }
}

// Every block is joined: the runners hand over their spread counts, and the last report waits
// for them.
function gatherCounts(run) {
    run.countsDue = run.workers;
    for (let index = 0; index < run.workers; ++index) {
        runners[index].postMessage({ type: kRunnerMessage.spread, run: run.number });
    }
}

// A runner's spread counts, added to this worker's; the last report once all are in.
function countsFromRunner(run, counts) {
    const pointer = counts === null ? 0 : lab("handed_counts")();
    if (pointer === 0 || counts.length !== lab("spread_size")()) {
        runnerFailed();
        return;
    }
    HEAPU32.set(counts, pointer >> 2);
    if (lab("add_spread")() < 0) {
        runnerFailed();
        return;
    }
    run.countsDue -= 1;
    if (run.countsDue === 0) {
        reportIfDue(run);
    }
}

// A runner's sums: joined in block order once their turn comes.
function fromRunner(worker, data) {
    const run = current;
    if (run === null || data.run !== run.number) {
        return;
    }
    if (data.type === kRunnerMessage.counts) {
        countsFromRunner(run, data.counts);
        return;
    }
    if (data.type !== kRunnerMessage.sums) {
        return;
    }
    if (data.sums === null) {
        runnerFailed();
        return;
    }
    for (const turn of run.schedule.finished(worker, data.share, data.sums)) {
        const pointer = lab("sums")(turn.last - turn.first);
        if (pointer === 0) {
            runnerFailed();
            return;
        }
        HEAPF64.set(turn.sums, pointer >> 3);
        run.runsDone = lab("join")(turn.first, turn.last);
        run.sharedBlocks += turn.last - turn.first;
    }
    if (run.runsDone >= run.runs) {
        gatherCounts(run);
    } else if (!reportIfDue(run)) {
        dispatch(run);
    }
}

function start(data) {
    stopAll();
    const text = data.arguments.join("\n");
    if (!startHere(text, data.clockSeed)) {
        postMessage({
            type: kLabMessage.refused,
            reason: UTF8ToString(lab("error")()),
            refusal: JSON.parse(UTF8ToString(lab("refusal")())),
        });
        return;
    }
    const runs = lab("runs")();
    const shareBlocks = lab("share_blocks")(Math.max(1, data.workers | 0));
    const plan = planShares(
        Math.min(Math.max(1, data.workers | 0), lab("blocks")()),
        shareBlocks * lab("sums_per_block")() * 8
    );
    const number = runNumber;
    let workers = plan.workers;
    if (workers > 1) {
        // The runners start their own ensembles while this one times its first runs. A browser
        // that starts no worker from a worker has the one.
        try {
            for (let index = 0; index < workers; ++index) {
                runner(index);
            }
        } catch {
            workers = 1;
        }
        for (let index = 0; index < workers && workers > 1; ++index) {
            runners[index].postMessage({
                type: kRunnerMessage.start,
                run: number,
                arguments: data.arguments,
                clockSeed: data.clockSeed,
            });
        }
    }
    const startedAt = performance.now();
    let runsDone = lab("step")(kWarmUpMs);
    const timedFrom = performance.now();
    const timedRuns = runsDone;
    if (runsDone < runs) {
        runsDone = lab("step")(kTimedMs);
    }
    const timedTo = performance.now();
    const perRun = runsDone > timedRuns ? (timedTo - timedFrom) / (runsDone - timedRuns) : 0;
    current = {
        number: number,
        runs: runs,
        runsDone: runsDone,
        reported: 0,
        reportCost: 0,
        schedule: null,
        sharedBlocks: 0,
        workers: workers,
        countsDue: 0,
    };
    // The first report, timed too: the last one costs as much.
    const first = progress(current);
    const now = performance.now();
    current.reportCost = now - timedTo;
    current.reported = now;
    const estimatedMs =
        now -
        startedAt +
        ((runs - runsDone) * perRun * (1 + kReportShare)) / workers +
        current.reportCost;
    const trackCount = lab("track_count")();
    const trackPoints = lab("track_points")();
    const tracks = copyDoubles(lab("tracks")(), trackCount * trackPoints * 2);
    postMessage(
        {
            type: kLabMessage.started,
            runs: runs,
            collisions: lab("collisions")(),
            seed: lab("seed")(),
            estimatedSeconds: estimatedMs / 1000,
            workers: workers,
            tracks: tracks,
            trackCount: trackCount,
            trackPoints: trackPoints,
        },
        [tracks.buffer]
    );
    postMessage(...first);
    if (runsDone >= runs) {
        current = null;
    } else if (workers === 1) {
        channel.port2.postMessage(null);
    } else {
        current.schedule = new ShareSchedule({
            firstBlock: lab("blocks_joined")(),
            blocks: lab("blocks")(),
            blocksPerShare: shareBlocks,
            workers: workers,
            ahead: plan.ahead,
            ring: plan.ring,
        });
        dispatch(current);
    }
}

function csv() {
    const pointer = lab("csv")();
    if (pointer === 0) {
        postMessage({ type: kLabMessage.csv, error: true });
        return;
    }
    const bytes = HEAPU8.slice(pointer, pointer + lab("csv_length")()).buffer;
    postMessage({ type: kLabMessage.csv, bytes: bytes }, [bytes]);
}

// A runner's side: the ensemble its worker started, and the shares handed to it.
let runnerRun = -1;
function runShare(data) {
    let sums = null;
    if (data.run === runnerRun) {
        const pointer = lab("run_blocks")(data.first, data.last);
        if (pointer !== 0) {
            sums = copyDoubles(pointer, (data.last - data.first) * lab("sums_per_block")());
        }
    }
    const message = { type: kRunnerMessage.sums, run: data.run, share: data.share, sums: sums };
    postMessage(message, sums === null ? [] : [sums.buffer]);
}

// A runner's side: the counts of the runs it ran, once its worker joined every block.
function handCounts(data) {
    let counts = null;
    if (data.run === runnerRun) {
        counts = copyCounts(lab("spread_counts")(), lab("spread_size")());
    }
    const message = { type: kRunnerMessage.counts, run: data.run, counts: counts };
    postMessage(message, counts === null ? [] : [counts.buffer]);
}

function handle(data) {
    switch (data.type) {
        case kLabMessage.run:
            start(data);
            break;
        case kLabMessage.stop:
            stopAll();
            postMessage({ type: kLabMessage.stopped });
            break;
        case kLabMessage.csv:
            csv();
            break;
        case kRunnerMessage.start:
            runnerRun = startHere(data.arguments.join("\n"), data.clockSeed) ? data.run : -1;
            break;
        case kRunnerMessage.share:
            runShare(data);
            break;
        case kRunnerMessage.spread:
            handCounts(data);
            break;
        case kRunnerMessage.stop:
            runnerRun = -1;
            lab("stop")();
            break;
    }
}

self.onmessage = (event) => {
    if (event.data.type === kRunnerMessage.module) {
        handModule(event.data.module);
    } else if (ready) {
        handle(event.data);
    } else {
        waiting.push(event.data);
    }
};

Module["onRuntimeInitialized"] = () => {
    ready = true;
    postMessage({ type: kLabMessage.ready });
    for (const data of waiting.splice(0)) {
        handle(data);
    }
};
