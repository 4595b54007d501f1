// What the screen says, read out to screen readers through one polite live region: the text
// plane, one row of the region per row of the screen, only the rows that changed touched, so
// that a reader announces what is new; and the texts the program draws on the picture (window
// titles, menus, the bars' captions, the run's end message), as the graphics device reports them
// when they come into view, in the order drawn, gathered into one block at most once a second.
const live = document.getElementById("live");
const plane = document.createElement("div");
const picture = document.createElement("div");
live.append(plane, picture);
const rows = [];

// At most one block of drawn texts a second, so that a reader finishes what it says; the
// latest blocks stay in the region, older ones go (a removal is not read out).
export const kDrawnIntervalMs = 1000;
const kBlocksKept = 4;
// Texts waiting for their block, at most this many: the newest are kept.
const kMostWaiting = 32;

export const reader = { updates: 0, drawnTexts: 0, drawnBlocks: 0 };

export function showText(text) {
    const lines = text.split("\n").slice(0, 25);
    while (rows.length < lines.length) {
        const row = document.createElement("div");
        plane.append(row);
        rows.push(row);
    }
    lines.forEach((line, index) => {
        const spoken = spokenForm(line);
        if (rows[index].textContent !== spoken) {
            rows[index].textContent = spoken;
        }
    });
    reader.updates += 1;
}

// Blanks, the wide ones too, read as one.
function spokenForm(text) {
    return text.replace(/[\s\u3000]+/g, " ").trim();
}

const waiting = [];
let lastBlockAt = -Infinity;
let timer = null;

function addBlock() {
    timer = null;
    if (waiting.length === 0) {
        return;
    }
    const block = document.createElement("div");
    for (const text of waiting.splice(0)) {
        const line = document.createElement("div");
        line.textContent = text;
        block.append(line);
    }
    picture.append(block);
    while (picture.childElementCount > kBlocksKept) {
        picture.firstElementChild.remove();
    }
    lastBlockAt = performance.now();
    reader.drawnBlocks += 1;
}

// A text the program drew, as it came into view.
export function showDrawnText(text) {
    const spoken = spokenForm(text);
    if (spoken === "") {
        return;
    }
    reader.drawnTexts += 1;
    waiting.push(spoken);
    if (waiting.length > kMostWaiting) {
        waiting.shift();
    }
    if (timer === null) {
        timer = setTimeout(
            addBlock,
            Math.max(0, lastBlockAt + kDrawnIntervalMs - performance.now())
        );
    }
}

// A new start of the program: what the last one drew is no longer on the picture.
export function clearDrawnTexts() {
    waiting.length = 0;
    picture.textContent = "";
}

// The drawn texts the region holds now, a block a list, for the browser test.
export function drawnBlocks() {
    return Array.from(picture.children, (block) =>
        Array.from(block.children, (line) => line.textContent)
    );
}
