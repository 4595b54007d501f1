// The names of the messages between the lab's panel and its worker, and between that worker
// (the one that joins) and its runners; each message is {type, ...fields}.
//
// Panel to worker: run {arguments, clockSeed, workers}, stop, csv.
// Worker to panel: ready; refused {reason, refusal}; started {runs, collisions, seed,
// estimatedSeconds, workers, tracks, trackCount, trackPoints}; progress {runsDone, runs, done,
// sharedBlocks (the blocks the runners ran), plot, speeds, figures}; stopped; failed (a runner could not go on); csv {bytes} or {error}.
// Worker to runner: module {module} (the compiled WebAssembly.Module, first of all); start {run,
// arguments, clockSeed}; share {run, share, first, last}; spread {run} (once every block is
// joined: the counts of the runs it ran); stop.
// Runner to worker: ready; sums {run, share, sums} (a Float64Array, transferred), or
// sums {run, share, sums: null} when it had not memory enough; counts {run, counts} (its
// spread counts, a Uint32Array, transferred; null when it holds no such ensemble).
export const kLabMessage = Object.freeze({
    run: "run",
    stop: "stop",
    csv: "csv",
    ready: "ready",
    refused: "refused",
    started: "started",
    progress: "progress",
    stopped: "stopped",
    failed: "failed",
});

export const kRunnerMessage = Object.freeze({
    module: "runner-module",
    start: "runner-start",
    share: "runner-share",
    stop: "runner-stop",
    sums: "runner-sums",
    spread: "runner-spread",
    counts: "runner-counts",
});
