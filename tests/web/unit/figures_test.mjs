// The lab's explanation from the figures its worker computed: which paragraphs and clauses each
// kind of run gets, every figure filled in, each to its digits.
import assert from "node:assert/strict";
import { test } from "node:test";
import { pageModule } from "./modules.mjs";

const { explain, fill, fixed } = await pageModule("lab/figures.js");
const { en } = await pageModule("words/en.js");
const { ja } = await pageModule("words/ja.js");

test("a number to its significant digits, without trailing zeros; none when not finite", () => {
    const cases = [
        [1234.5678, 3, "1230"],
        [0.000123456, 2, "0.00012"],
        [2.5, 6, "2.5"],
        [-0.99996, 4, "-1"],
        [1e21, 3, "1e+21"],
        [0, 4, "0"],
        [NaN, 4, "-"],
        [Infinity, 4, "-"],
        [null, 4, "-"],
    ];
    for (const [value, digits, shown] of cases) {
        assert.equal(fixed(value, digits), shown, `${value} to ${digits}`);
    }
});

test("a text's {names} are filled from the values; an unknown name stays as it is", () => {
    assert.equal(fill("{a} and {b}, {a}", { a: 1, b: "two" }), "1 and two, 1");
    assert.equal(fill("{missing}", {}), "{missing}");
});

// Figures as zepha_lab_figures gives them; each case changes the few that decide.
const kFigures = {
    runs: 100,
    collisions: 1000,
    z: 0.000999000999000999,
    relaxation: 0.999000999000999,
    persistence: 1001,
    push: null,
    bend: null,
    driftX: 0,
    r2: 2000.123456789,
    r2se: 30.98765,
    r2theory: 1999.5,
    deviation: 0.0201234,
    v2: 0.1000123,
    v2se: 0.00123456,
    v2theory: 0.1,
    stationaryV2: 0.1,
    inside: 990,
    biasSe: 0.3,
    vb: 0,
    equilibriumSpeed: 0.3162278,
    growthFirst: 3,
    wanderFrom: null,
    chosenRun: 7,
};

const kCases = [
    {
        what: "no push, from rest: the band, the relaxation and n³, the speed tending to its share",
        figures: {},
        paragraphs: 3,
        says: [
            /0\.000999/,
            /0\.999/,
            /n³/,
            /equipartition|エネルギー等分配/,
            /90 %/,
            /run 7|実行 7/,
        ],
        not: [/n²/],
    },
    {
        what: "from the equilibrium speed: n² until about 1/z",
        figures: { vb: 0.3162278, growthFirst: 2 },
        paragraphs: 3,
        says: [/n²/, /0\.3162/, /≈ 1000/],
        not: [/n³/],
    },
    {
        what: "slowly: n² for a while, then n³",
        figures: { vb: 0.01, growthFirst: 2, wanderFrom: 152.3456 },
        paragraphs: 3,
        says: [/n².*n³/s, /150/, /0\.3162/],
    },
    {
        what: "a velocity that forgets at once: a straight line, no power",
        figures: { persistence: 6, growthFirst: null, z: 0.1667, relaxation: 0.8333 },
        paragraphs: 3,
        not: [/n²|n³/],
    },
    {
        what: "no relaxation (z = 0): no paragraph of it",
        figures: { z: 0, relaxation: 1, persistence: null, stationaryV2: null },
        paragraphs: 2,
        not: [/equipartition|エネルギー等分配/],
    },
    {
        what: "a push that outweighs the diffusion at once: the start said without it",
        figures: { push: 5, driftX: 5005, stationaryV2: null },
        paragraphs: 4,
        says: [/5005/, /without ax|ax を除いた/],
        not: [/equipartition|エネルギー等分配/],
    },
    {
        what: "a push whose drift overtakes within the run",
        figures: { push: 0.01, driftX: 10.01, bend: 123.456, stationaryV2: null },
        paragraphs: 4,
        says: [/123/],
        not: [/123\.456/],
    },
    {
        what: "a push whose drift overtakes beyond the run",
        figures: { push: 0.001, driftX: 1.001, bend: 54321, stationaryV2: null },
        paragraphs: 4,
        says: [/54300/, /1000/],
    },
    {
        what: "no chosen run: the middle 90 % said, no green curve",
        figures: { chosenRun: null },
        paragraphs: 3,
        says: [/90 %/],
        not: [/green|緑/],
    },
];

for (const [language, table] of Object.entries({ en, ja })) {
    test(`the ${language} explanation of each kind of run`, () => {
        for (const { what, figures, paragraphs, says = [], not = [] } of kCases) {
            const lines = explain({ ...kFigures, ...figures }, table.lab.explanation);
            const text = lines.join("\n");
            assert.equal(lines.length, paragraphs, `${what}: ${text}`);
            assert.doesNotMatch(text, /\{\w+\}/, `${what}: every figure filled in`);
            assert.doesNotMatch(text, /undefined|null|NaN/, what);
            // The figures to their digits: R squared to 6, its error to 3.
            assert.ok(text.includes("2000.12"), `${what}: ${text}`);
            assert.ok(text.includes("31"), what);
            for (const pattern of says) {
                assert.match(text, pattern, what);
            }
            for (const pattern of not) {
                assert.doesNotMatch(text, pattern, what);
            }
        }
    });
}

test("a bend beyond the run says so, with the run's length; one within it does not", () => {
    for (const table of [en, ja]) {
        const says = table.lab.explanation;
        const beyondClause = fill(says.beyondRun, { collisions: 1000 });
        const beyond = explain({ ...kFigures, ...kCases[7].figures }, says);
        const within = explain({ ...kFigures, ...kCases[6].figures }, says);
        assert.ok(beyond[2].endsWith(beyondClause), beyond[2]);
        assert.ok(!within[2].includes(beyondClause), within[2]);
        assert.ok(within[2].endsWith(says.withinRun), within[2]);
    }
});
