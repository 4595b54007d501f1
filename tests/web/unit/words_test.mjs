// The page's words: every language's table says everything the English one says, in the same
// shapes, and every page text and figure it names exists; one rule picks the table.
import assert from "node:assert/strict";
import { test } from "node:test";
import { pageModule } from "./modules.mjs";

const { en } = await pageModule("words/en.js");
const { ja } = await pageModule("words/ja.js");
const { askedLanguage, kTables, tableLanguage, wordsFor } = await pageModule("words/words.js");
const protocol = await pageModule("protocol.js");

// Every [path, word] of a table, nested tables walked into.
function* entries(table, path = []) {
    for (const [name, word] of Object.entries(table)) {
        if (typeof word === "object" && word !== null) {
            yield* entries(word, [...path, name]);
        } else {
            yield [[...path, name].join("."), word];
        }
    }
}

for (const [language, table] of Object.entries(kTables).filter(([code]) => code !== "en")) {
    test(`the ${language} table has every word of English, and no other, in the same shape`, () => {
        const ours = new Map(entries(table));
        const english = new Map(entries(en));
        assert.deepEqual([...ours.keys()].sort(), [...english.keys()].sort());
        for (const [name, word] of english) {
            const other = ours.get(name);
            assert.equal(typeof other, typeof word, name);
            if (typeof word === "function") {
                assert.equal(other.length, word.length, `${name}: the same arguments`);
            } else {
                assert.notEqual(other, "", name);
            }
        }
    });
}

// The page's keys as the page hands them to its words, and a few values for the rest.
const kKeys = {
    ...protocol.kKeyOfControl,
    screenshot: protocol.kScreenshotKey,
    fullScreen: protocol.kFullScreenKey,
    help: protocol.kHelpKey,
    share: protocol.kShareKey,
    theory: protocol.kTheoryKey,
};

for (const [language, table] of Object.entries(kTables)) {
    test(`the ${language} tips name the window's key of each control`, () => {
        for (const [tip, key] of [
            ["pauseTip", kKeys.pauseResume],
            ["stepTip", kKeys.step],
            ["slowerTip", kKeys.slower],
            ["fasterTip", kKeys.faster],
            ["screenshotTip", kKeys.screenshot],
            ["theoryTip", kKeys.theory],
        ]) {
            const said = table[tip](kKeys, protocol.kFrameWidth, protocol.kFrameHeight);
            assert.ok(said.includes(`${key}`), `${tip}: ${said}`);
            assert.ok(!said.includes("undefined"), `${tip}: ${said}`);
        }
        const shot = table.screenshotTip(kKeys, protocol.kFrameWidth, protocol.kFrameHeight);
        assert.ok(shot.includes(`${protocol.kFrameWidth} x ${protocol.kFrameHeight}`), shot);
        const help = table.help(kKeys);
        assert.ok(
            help.includes(`<kbd>${kKeys.fullScreen}</kbd>`),
            "the help names full screen's key"
        );
        assert.ok(!help.includes("undefined"));
        assert.match(help, /<a data-source>[^<]+<\/a>/, "the help links to the source");
        assert.match(help, /id="description"/, "the help holds the picture's description");
    });

    test(`the ${language} help dialog names every key of the page and every column of the record`, () => {
        const help = table.helpDialog(kKeys, protocol.kRecordColumns);
        assert.ok(!help.includes("undefined"), help);
        for (const [name, key] of Object.entries(kKeys)) {
            assert.ok(help.includes(`<kbd>${key}</kbd>`), `the help names ${name}'s key ${key}`);
        }
        assert.ok(help.includes("<kbd>Esc</kbd>"), "the help says Esc closes it");
        for (const code of ["ja", "en"]) {
            assert.ok(help.includes(`?lang=${code}`), `the help names ?lang=${code}`);
        }
        for (const column of protocol.kRecordColumns) {
            assert.ok(
                help.includes(`<code>${column}</code>`),
                `the help names the column ${column}`
            );
            assert.ok(table.recordColumn[column]?.length > 0, `a meaning for ${column}`);
        }
        assert.deepEqual(
            Object.keys(table.recordColumn).sort(),
            [...protocol.kRecordColumns].sort(),
            "a meaning for each column, and only for them"
        );
        assert.ok(
            table.helpTip(kKeys).includes(protocol.kHelpKey),
            "the Help button's tip names its key"
        );
        assert.ok(
            table.shareTip(kKeys).includes(protocol.kShareKey),
            "the Share button's tip names its key"
        );
        for (const pace of [0, 30, 3840]) {
            assert.ok(!table.announcePace(pace).includes("undefined"));
        }
        assert.ok(table.announcePace(30).includes("30"));
    });

    test(`the ${language} explanation names only figures the lab computes`, () => {
        for (const [name, text] of entries(table.lab.explanation)) {
            for (const [, figure] of text.matchAll(/\{(\w+)\}/g)) {
                assert.ok(Object.hasOwn(protocol.kFigureDigits, figure), `${name}: {${figure}}`);
            }
        }
    });

    test(`the ${language} lab says each refusal, naming its field by the field's label`, () => {
        for (const kind of protocol.kLabRefusals) {
            assert.ok(Object.hasOwn(table.lab.refusals, kind), kind);
        }
        const facts = {
            field: table.lab.fields.runs,
            value: "1",
            minimum: 2,
            maximum: 65536,
            megabytes: 2100,
            limitMegabytes: 1024,
            seconds: 9000,
            cores: 1,
            reason: "the command line's words",
        };
        for (const [kind, word] of Object.entries(table.lab.refusals)) {
            const said = typeof word === "function" ? word(facts) : word;
            assert.ok(!said.includes("--"), `${kind}: no option's name: ${said}`);
            assert.ok(!said.includes("undefined"), `${kind}: ${said}`);
        }
        // The refusals of one field's value begin with that field's label.
        for (const kind of [
            "notAReal",
            "notAWholeNumber",
            "tooManyProgramRuns",
            "tooMuchMemory",
            "pageMemory",
        ]) {
            const said = table.lab.refusals[kind](facts);
            assert.ok(said.startsWith(table.lab.fields.runs + ": "), `${kind}: ${said}`);
        }
        assert.match(table.lab.refusals.notAWholeNumber(facts), /2\D+65536/);
        assert.match(table.lab.refusals.tooLong(facts), /2\.5/);
    });

    test(`the ${language} page says each refusal of the address's answers, with its facts`, () => {
        for (const kind of protocol.kAnswersRefusals) {
            assert.equal(typeof table.answersRefusals[kind], "function", kind);
        }
        const cases = [
            ["tooLong", { answer: 3, count: 2, mode: 0, most: 64 }, /3\D+64/],
            ["notANumber", { answer: 5, count: 4, mode: 0 }, /5/],
            ["wrongCount", { answer: 0, count: 4, mode: 0 }, /4/],
            ["wrongCount", { answer: 0, count: 7, mode: 1 }, /7/],
            ["wrongCount", { answer: 0, count: 8, mode: 2 }, /8/],
        ];
        for (const [kind, facts, named] of cases) {
            const said = table.answersRefusals[kind](facts);
            assert.match(said, named, `${kind}: ${said}`);
            assert.ok(!said.includes("undefined") && !said.includes("--"), `${kind}: ${said}`);
        }
    });

    test(`the ${language} lab names a field for each value of a run the program starts`, () => {
        for (const name of protocol.kRunFields) {
            assert.equal(typeof table.lab.fields[name], "string", name);
        }
    });
}

test("a language the page has a table for speaks it; any other, English", () => {
    const cases = [
        { code: "en", table: en, language: "en" },
        { code: "ja", table: ja, language: "ja" },
        { code: "fr", table: en, language: "en" },
        { code: "", table: en, language: "en" },
        { code: "toString", table: en, language: "en" },
        { code: "constructor", table: en, language: "en" },
    ];
    for (const { code, table, language } of cases) {
        assert.equal(wordsFor(code), table, code);
        assert.equal(tableLanguage(code), language, code);
    }
});

test("the address's language comes first, then the browser's first choice when it is Japanese", () => {
    const cases = [
        { search: "?lang=ja", preferred: "en-US", asked: "ja" },
        { search: "?seed=1&lang=en", preferred: "ja-JP", asked: "en" },
        { search: "?lang=fr", preferred: "ja", asked: "fr" },
        { search: "", preferred: "ja-JP", asked: "ja" },
        { search: "", preferred: "ja", asked: "ja" },
        { search: "", preferred: "JA-jp", asked: "ja" },
        { search: "?seed=1", preferred: "en-GB", asked: "en" },
        { search: "", preferred: "jav", asked: "en" },
        { search: "", preferred: undefined, asked: "en" },
        { search: "", preferred: "", asked: "en" },
    ];
    for (const { search, preferred, asked } of cases) {
        assert.equal(askedLanguage(search, preferred), asked, `${search} ${preferred}`);
    }
});
