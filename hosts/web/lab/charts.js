// The lab's two small charts beside its plot: the mean squared speed with its band and theory,
// and the sample tracks, drawn on the page from the numbers the lab's worker hands over. Each is
// drawn in its canvas's own device pixels, `scale` of them to a CSS pixel: lines a whole number
// of pixels wide, on whole pixels, and the writing at its size on the screen.
import { kChartColours } from "../protocol.js";
import { fixed } from "./figures.js";

const kTrackColours = [
    kChartColours.red,
    kChartColours.navy,
    kChartColours.green,
    kChartColours.magenta,
];

// A line width of whole device pixels, and where a line of that width is crisp: on a pixel's
// centre when it is odd, on its edge when it is even.
function stroke(scale) {
    return Math.max(1, Math.round(scale));
}
function crisp(position, width) {
    return Math.round(position) + (width % 2 === 1 ? 0.5 : 0);
}

function drawAxes(context, width, height, left, bottom, scale) {
    const line = stroke(scale);
    context.fillStyle = kChartColours.white;
    context.fillRect(0, 0, width, height);
    context.strokeStyle = kChartColours.navy;
    context.lineWidth = line;
    context.beginPath();
    context.moveTo(crisp(left, line), Math.round(8 * scale));
    context.lineTo(crisp(left, line), crisp(bottom, line));
    context.lineTo(Math.round(width - 8 * scale), crisp(bottom, line));
    context.stroke();
}

function writing(context, scale) {
    context.fillStyle = kChartColours.black;
    context.font = `${Math.round(12 * scale)}px sans-serif`;
}

// The mean squared speed with its band of two standard errors and its theory, as the plot
// draws R squared: n along, <v^2> up from 0.
export function drawSpeeds(canvas, points, collisions, title, scale = 1) {
    const context = canvas.getContext("2d");
    const width = canvas.width;
    const height = canvas.height;
    const left = Math.round(40 * scale);
    const bottom = height - Math.round(20 * scale);
    const top8 = 8 * scale;
    drawAxes(context, width, height, left, bottom, scale);
    if (points.length === 0 || collisions === 0) {
        return;
    }
    let top = 0;
    for (let i = 0; i < points.length; i += 4) {
        top = Math.max(top, points[i + 1] + 2 * points[i + 2], points[i + 3]);
    }
    top = top > 0 && Number.isFinite(top) ? top * 1.1 : 1;
    const x = (n) => left + ((width - top8 - left) * n) / collisions;
    const y = (v) => bottom - ((bottom - top8) * Math.min(Math.max(v, 0), top)) / top;
    context.fillStyle = kChartColours.lightGrey;
    const band = Math.max(1, Math.round(1.5 * scale));
    for (let i = 0; i < points.length; i += 4) {
        const low = y(points[i + 1] - 2 * points[i + 2]);
        const high = y(points[i + 1] + 2 * points[i + 2]);
        context.fillRect(
            Math.round(x(points[i])) - Math.floor(band / 2),
            Math.round(high),
            band,
            Math.max(1, Math.round(low - high))
        );
    }
    const line = stroke(scale);
    const curve = (offset, colour, dash) => {
        context.strokeStyle = colour;
        context.lineWidth = line;
        context.setLineDash(dash.map((length) => length * line));
        context.beginPath();
        for (let i = 0; i < points.length; i += 4) {
            context[i === 0 ? "moveTo" : "lineTo"](x(points[i]), y(points[i + offset]));
        }
        context.stroke();
        context.setLineDash([]);
    };
    curve(1, kChartColours.red, []);
    curve(3, kChartColours.navy, [4, 4]);
    writing(context, scale);
    context.fillText(title, Math.round(4 * scale), Math.round(14 * scale));
    context.fillText(fixed(top, 3), Math.round(4 * scale), Math.round(28 * scale));
    context.fillText("0", left - Math.round(12 * scale), bottom + Math.round(4 * scale));
    const last = String(collisions);
    context.fillText(
        last,
        width - Math.round(8 * scale) - context.measureText(last).width,
        height - Math.round(4 * scale)
    );
}

// Each sample track from the start at the centre, all on one scale.
export function drawTracks(canvas, values, count, points, title, scale = 1) {
    const context = canvas.getContext("2d");
    const size = canvas.width;
    context.fillStyle = kChartColours.white;
    context.fillRect(0, 0, size, canvas.height);
    let reach = 0;
    for (const value of values) {
        reach = Math.max(reach, Math.abs(value));
    }
    reach = reach > 0 && Number.isFinite(reach) ? reach * 1.05 : 1;
    const place = (value) => size / 2 + ((size / 2 - 4 * scale) * value) / reach;
    context.lineWidth = stroke(scale);
    for (let k = 0; k < count; ++k) {
        context.strokeStyle = kTrackColours[k % kTrackColours.length];
        context.beginPath();
        for (let i = 0; i < points; ++i) {
            const index = 2 * (k * points + i);
            // y grows upwards, as on the program's track.
            context[i === 0 ? "moveTo" : "lineTo"](
                place(values[index]),
                size - place(values[index + 1])
            );
        }
        context.stroke();
    }
    writing(context, scale);
    context.fillText(title, Math.round(4 * scale), Math.round(14 * scale));
}
