// The figures of the lab's runs as its texts show them: a number to a few significant digits,
// and the explanation's paragraphs from the figures the lab's worker computed.
import { kFigureDigits } from "../protocol.js";

// `text` with each {name} replaced by `values[name]`.
export function fill(text, values) {
    return text.replace(/\{(\w+)\}/g, (whole, name) =>
        name in values ? String(values[name]) : whole
    );
}

// `value` to `digits` significant digits without trailing zeros, or "-" when it is not finite.
export function fixed(value, digits) {
    return Number.isFinite(value) ? Number(value.toPrecision(digits)).toString() : "-";
}

// Each figure to the digits kFigureDigits gives it (0: whole), or "-" when the runs do not have
// it (null).
function shown(figures) {
    const values = {};
    for (const [name, value] of Object.entries(figures)) {
        const digits = kFigureDigits[name] ?? 0;
        values[name] = digits > 0 ? fixed(value, digits) : value;
    }
    return values;
}

// How R² starts, as the lab's compiled theory found it: n³ from rest, n² where the initial
// velocity leads (then n³ where it leads only a while), or a straight line after a few
// collisions; with a push, said of the motion without it.
function growthSays(figures, says) {
    let growth = says.quick;
    if (figures.growthFirst === 3) {
        growth = says.fromRest;
    } else if (figures.growthFirst === 2) {
        growth = figures.wanderFrom === null ? says.straight : says.slowStart;
    }
    return figures.push === null ? growth : growth + says.pushAside;
}

// The paragraphs that explain `figures` (lab_main.cpp's zepha_lab_figures) in the words of
// `says` (a table's lab.explanation). A figure the runs do not have is null, and its paragraph
// or clause is left out: without a chosen run (chosenRun null), the sentence of its curve.
export function explain(figures, says) {
    const values = shown(figures);
    let band = fill(says.band, values) + fill(says.spread, values);
    if (figures.chosenRun !== null) {
        band += fill(says.chosenRun, values);
    }
    const lines = [band];
    if (figures.persistence !== null) {
        lines.push(fill(says.relaxation, values) + fill(growthSays(figures, says), values));
    }
    if (figures.push !== null) {
        let push = fill(says.push, values);
        if (figures.bend === null) {
            push += says.driftAtOnce;
        } else {
            push += fill(says.driftLater, values);
            push += fill(
                figures.bend > figures.collisions ? says.beyondRun : says.withinRun,
                values
            );
        }
        lines.push(push);
    }
    let speed = fill(says.speed, values);
    if (figures.stationaryV2 !== null) {
        speed += fill(says.equipartition, values);
    }
    lines.push(speed + says.speedEnd);
    return lines;
}
