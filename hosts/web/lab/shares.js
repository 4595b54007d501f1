// Which of the lab's runners takes which share of an ensemble's blocks, and the order the
// shares' sums join the totals: always block order, whatever order the runners finish in, as
// the native command's threads join theirs (ensemble/src/ensemble.cpp).
//
// Memory is bounded by a ring of shares: a share is handed out only while it is fewer than
// `ring` shares past the next one to join, so at most `ring` shares' sums exist at once
// (being run, on their way, or waiting for their turn); a runner too far ahead waits for the
// slowest one. A runner holds at most `ahead` shares, one it runs and the others waiting as
// messages, so that it goes on while the joining worker answers.

// The most workers the lab starts, whatever the browser says it has.
export const kMostWorkers = 16;
// Shares a runner holds at once.
export const kSharesAhead = 4;
// The most bytes of shares' sums in flight at once.
export const kMostBytesInFlight = 256 * 1024 * 1024;

// The workers for the browser's `navigator.hardwareConcurrency`: that many, at most
// kMostWorkers; one when the browser does not say.
export function workerCount(reported) {
    return Number.isInteger(reported) && reported >= 1 ? Math.min(kMostWorkers, reported) : 1;
}

// How the runners share out an ensemble: as many of `workers` as the memory allows, the shares
// each holds, and the ring, for shares of `shareBytes` bytes of sums each.
// (`mostBytes` undefined: kMostBytesInFlight.) Plain objects and no default parameters here:
// the worker's bundle goes through emscripten's optimizer, which reads neither object spread nor
// default parameters nor destructuring in a for-of's head.
export function planShares(workers, shareBytes, mostBytes) {
    const most = mostBytes === undefined ? kMostBytesInFlight : mostBytes;
    const wanted = Math.max(1, workers);
    const fit = Math.max(1, Math.floor(most / Math.max(1, shareBytes)));
    const ring = Math.min(fit, 2 * kSharesAhead * wanted);
    const used = Math.min(wanted, ring);
    return {
        workers: used,
        ahead: Math.max(1, Math.min(kSharesAhead, Math.floor(ring / used))),
        ring,
    };
}

// The shares of blocks [firstBlock, blocks), `blocksPerShare` a share (the last one fewer),
// numbered from 0, among `workers` runners.
export class ShareSchedule {
    constructor(options) {
        this.firstBlock = options.firstBlock;
        this.blocks = options.blocks;
        this.blocksPerShare = options.blocksPerShare;
        this.shares = Math.max(
            0,
            Math.ceil((options.blocks - options.firstBlock) / options.blocksPerShare)
        );
        this.ahead = options.ahead;
        this.ring = options.ring;
        this.held = new Array(options.workers).fill(0);
        this.holder = new Map(); // share -> runner, handed out and not finished
        this.waiting = new Map(); // share -> sums, finished ahead of their turn
        this.next = 0; // the next share to hand out
        this.joined = 0; // shares joined
    }

    get done() {
        return this.joined === this.shares;
    }

    // The blocks of `share`: [first, last).
    range(share) {
        const first = this.firstBlock + share * this.blocksPerShare;
        return { first: first, last: Math.min(this.blocks, first + this.blocksPerShare) };
    }

    // The shares to hand out now, as {worker, share, first, last}: each runner in turn, the one
    // holding fewest first, up to `ahead` each, while the ring has room.
    assign() {
        const given = [];
        for (;;) {
            if (this.next >= this.shares || this.next >= this.joined + this.ring) {
                return given;
            }
            let worker = -1;
            for (let w = 0; w < this.held.length; ++w) {
                if (this.held[w] < this.ahead && (worker < 0 || this.held[w] < this.held[worker])) {
                    worker = w;
                }
            }
            if (worker < 0) {
                return given;
            }
            const share = this.next++;
            this.held[worker] += 1;
            this.holder.set(share, worker);
            const range = this.range(share);
            given.push({ worker: worker, share: share, first: range.first, last: range.last });
        }
    }

    // Runner `worker` finished `share` with `sums`: the shares whose turn it now is, in block
    // order, as {share, first, last, sums}. A share not handed out to that runner, or finished
    // already, gives nothing.
    finished(worker, share, sums) {
        if (this.holder.get(share) !== worker) {
            return [];
        }
        this.holder.delete(share);
        this.held[worker] -= 1;
        this.waiting.set(share, sums);
        const ready = [];
        while (this.waiting.has(this.joined)) {
            const turn = this.joined++;
            const range = this.range(turn);
            ready.push({
                share: turn,
                first: range.first,
                last: range.last,
                sums: this.waiting.get(turn),
            });
            this.waiting.delete(turn);
        }
        return ready;
    }
}
