// The lab's shares among its runners: every block joined once, in block order, whatever order
// the runners finish in; never more shares out than the ring, nor more held by a runner than
// it may hold; a runner too far ahead waits for the slowest; and the workers the browser's
// cores and the memory allow.
import assert from "node:assert/strict";
import { test } from "node:test";
import { pageModule } from "./modules.mjs";

const { ShareSchedule, planShares, workerCount, kMostWorkers, kSharesAhead, kMostBytesInFlight } =
    await pageModule("lab/shares.js");

// A small generator of its own, so that each case's order of finishing is the same every time.
function lcg(seed) {
    let state = seed >>> 0;
    return (below) => {
        state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
        return state % below;
    };
}

// Runs a schedule to its end: each runner runs its shares in the order handed to it (as its
// messages come), and `pick` says which runner finishes its next share, among those holding
// one. Returns the blocks in the order joined, and the most shares out at once.
function simulate(options, pick) {
    const schedule = new ShareSchedule(options);
    const queues = Array.from({ length: options.workers }, () => []);
    const joined = [];
    let mostOut = 0;
    let steps = 0;
    const hand = () => {
        for (const { worker, share, first, last } of schedule.assign()) {
            assert.deepEqual(schedule.range(share), { first, last });
            queues[worker].push(share);
            assert.ok(queues[worker].length <= options.ahead, `runner ${worker} holds too many`);
        }
        const out = queues.reduce((sum, queue) => sum + queue.length, 0) + schedule.waiting.size;
        assert.ok(out <= options.ring, `${out} shares out, beyond the ring of ${options.ring}`);
        mostOut = Math.max(mostOut, out);
    };
    hand();
    while (!schedule.done) {
        assert.ok(++steps < 100000, "the schedule ends");
        const holding = queues.flatMap((queue, worker) => (queue.length > 0 ? [worker] : []));
        assert.ok(holding.length > 0, "some runner holds a share while blocks are left");
        const worker = pick(holding, queues);
        const share = queues[worker].shift();
        const { first, last } = schedule.range(share);
        for (const turn of schedule.finished(worker, share, { share })) {
            assert.equal(turn.sums.share, turn.share, "each share's own sums");
            for (let block = turn.first; block < turn.last; ++block) {
                joined.push(block);
            }
        }
        assert.ok(first < last);
        hand();
    }
    return { joined, mostOut };
}

const kOrders = [
    ["the runners in turn", () => (holding) => holding[0]],
    [
        "at random",
        () => {
            const random = lcg(7);
            return (holding) => holding[random(holding.length)];
        },
    ],
    [
        "runner 0 the slowest: last whenever another can go on",
        () => (holding) => holding.find((worker) => worker !== 0) ?? holding[0],
    ],
];

const kSchedules = [
    { what: "shares of one block", firstBlock: 0, blocks: 40, blocksPerShare: 1, workers: 4 },
    {
        what: "a short last share, from block 5",
        firstBlock: 5,
        blocks: 38,
        blocksPerShare: 3,
        workers: 3,
    },
    { what: "more runners than shares", firstBlock: 0, blocks: 3, blocksPerShare: 1, workers: 8 },
    { what: "one runner", firstBlock: 2, blocks: 9, blocksPerShare: 2, workers: 1 },
    { what: "nothing left", firstBlock: 6, blocks: 6, blocksPerShare: 1, workers: 2 },
];

test("every block joins once, in block order, within the ring, whatever order the runners finish in", () => {
    for (const base of kSchedules) {
        for (const [order, makePick] of kOrders) {
            const options = { ...base, ahead: kSharesAhead, ring: 2 * kSharesAhead * base.workers };
            const { joined } = simulate(options, makePick());
            const expected = [];
            for (let block = base.firstBlock; block < base.blocks; ++block) {
                expected.push(block);
            }
            assert.deepEqual(joined, expected, `${base.what}, ${order}`);
        }
    }
});

test("a runner too far ahead waits: with the front share held, no share past the ring goes out", () => {
    const schedule = new ShareSchedule({
        firstBlock: 0,
        blocks: 100,
        blocksPerShare: 1,
        workers: 2,
        ahead: 2,
        ring: 5,
    });
    const given = schedule.assign();
    assert.deepEqual(
        given.map(({ worker, share }) => [worker, share]),
        [
            [0, 0],
            [1, 1],
            [0, 2],
            [1, 3],
        ],
        "each runner in turn, up to two each"
    );
    // Runner 1 finishes both of its shares; runner 0 still runs share 0.
    assert.deepEqual(schedule.finished(1, 1, "s1"), [], "share 1 waits for share 0");
    assert.deepEqual(schedule.finished(1, 3, "s3"), []);
    assert.deepEqual(
        schedule.assign().map(({ worker, share }) => [worker, share]),
        [[1, 4]],
        "one share more fills the ring of five"
    );
    assert.deepEqual(schedule.finished(1, 4, "s4"), []);
    assert.deepEqual(schedule.assign(), [], "runner 1 waits for runner 0");
    // Sums of a share not held, or given twice, are no one's.
    assert.deepEqual(schedule.finished(1, 0, "wrong runner"), []);
    assert.deepEqual(schedule.finished(1, 1, "again"), []);
    assert.deepEqual(schedule.finished(0, 7, "not handed out"), []);
    assert.deepEqual(
        schedule
            .finished(0, 0, "s0")
            .map(({ share, first, last, sums }) => [share, first, last, sums]),
        [
            [0, 0, 1, "s0"],
            [1, 1, 2, "s1"],
        ],
        "share 0, then share 1 that waited; share 2 not yet done"
    );
    assert.deepEqual(
        schedule.assign().map(({ worker, share }) => [worker, share]),
        [
            [1, 5],
            [0, 6],
        ]
    );
});

test("the workers: the browser's cores, at most the most; one when it does not say", () => {
    const cases = [
        [undefined, 1],
        [null, 1],
        [0, 1],
        [-4, 1],
        [2.5, 1],
        ["8", 1],
        [1, 1],
        [6, 6],
        [kMostWorkers, kMostWorkers],
        [128, kMostWorkers],
    ];
    for (const [reported, workers] of cases) {
        assert.equal(workerCount(reported), workers, `hardwareConcurrency ${reported}`);
    }
});

test("the ring holds the shares in flight within the memory; fewer workers rather than more", () => {
    const mb = 1024 * 1024;
    const cases = [
        // workers, bytes of a share's sums, most bytes: workers, ahead, ring
        [
            4,
            336000,
            kMostBytesInFlight,
            { workers: 4, ahead: kSharesAhead, ring: 8 * kSharesAhead },
        ],
        [
            16,
            336000,
            kMostBytesInFlight,
            { workers: 16, ahead: kSharesAhead, ring: 32 * kSharesAhead },
        ],
        [16, 10 * mb, 100 * mb, { workers: 10, ahead: 1, ring: 10 }],
        [4, 30 * mb, 100 * mb, { workers: 3, ahead: 1, ring: 3 }],
        [4, 12 * mb, 100 * mb, { workers: 4, ahead: 2, ring: 8 }],
        [8, 500 * mb, 100 * mb, { workers: 1, ahead: 1, ring: 1 }],
        [0, 1000, kMostBytesInFlight, { workers: 1, ahead: kSharesAhead, ring: 2 * kSharesAhead }],
    ];
    for (const [workers, bytes, most, expected] of cases) {
        const plan = planShares(workers, bytes, most);
        assert.deepEqual(plan, expected, `${workers} workers, shares of ${bytes} bytes`);
        assert.ok(plan.ring * bytes <= most || plan.ring === 1, "within the memory");
        assert.ok(plan.workers * plan.ahead <= plan.ring, "every share a runner holds in the ring");
    }
});
