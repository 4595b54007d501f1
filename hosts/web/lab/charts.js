// The lab's two small charts beside its plot: the mean squared speed with its band and theory,
// and the sample tracks, drawn on the page from the numbers the lab's worker hands over.
import { kChartColours } from "../protocol.js";
import { fixed } from "./figures.js";

const kTrackColours = [
    kChartColours.red,
    kChartColours.navy,
    kChartColours.green,
    kChartColours.magenta,
];

function drawAxes(context, width, height, left, bottom) {
    context.fillStyle = kChartColours.white;
    context.fillRect(0, 0, width, height);
    context.strokeStyle = kChartColours.navy;
    context.lineWidth = 1;
    context.beginPath();
    context.moveTo(left + 0.5, 8);
    context.lineTo(left + 0.5, bottom + 0.5);
    context.lineTo(width - 8, bottom + 0.5);
    context.stroke();
}

// The mean squared speed with its band of two standard errors and its theory, as the plot
// draws R squared: n along, <v^2> up from 0.
export function drawSpeeds(canvas, points, collisions, title) {
    const context = canvas.getContext("2d");
    const width = canvas.width;
    const height = canvas.height;
    const left = 40;
    const bottom = height - 20;
    drawAxes(context, width, height, left, bottom);
    if (points.length === 0 || collisions === 0) {
        return;
    }
    let top = 0;
    for (let i = 0; i < points.length; i += 4) {
        top = Math.max(top, points[i + 1] + 2 * points[i + 2], points[i + 3]);
    }
    top = top > 0 && Number.isFinite(top) ? top * 1.1 : 1;
    const x = (n) => left + ((width - 8 - left) * n) / collisions;
    const y = (v) => bottom - ((bottom - 8) * Math.min(Math.max(v, 0), top)) / top;
    context.fillStyle = kChartColours.lightGrey;
    for (let i = 0; i < points.length; i += 4) {
        const low = y(points[i + 1] - 2 * points[i + 2]);
        const high = y(points[i + 1] + 2 * points[i + 2]);
        context.fillRect(x(points[i]) - 0.5, high, 1.5, Math.max(1, low - high));
    }
    const curve = (offset, colour, dash) => {
        context.strokeStyle = colour;
        context.setLineDash(dash);
        context.beginPath();
        for (let i = 0; i < points.length; i += 4) {
            context[i === 0 ? "moveTo" : "lineTo"](x(points[i]), y(points[i + offset]));
        }
        context.stroke();
        context.setLineDash([]);
    };
    curve(1, kChartColours.red, []);
    curve(3, kChartColours.navy, [4, 4]);
    context.fillStyle = kChartColours.black;
    context.font = "12px sans-serif";
    context.fillText(title, 4, 14);
    context.fillText(fixed(top, 3), 4, 28);
    context.fillText("0", left - 12, bottom + 4);
    context.fillText(String(collisions), width - 8 - 7 * String(collisions).length, height - 4);
}

// Each sample track from the start at the centre, all on one scale.
export function drawTracks(canvas, values, count, points, title) {
    const context = canvas.getContext("2d");
    const size = canvas.width;
    context.fillStyle = kChartColours.white;
    context.fillRect(0, 0, size, size);
    let reach = 0;
    for (const value of values) {
        reach = Math.max(reach, Math.abs(value));
    }
    reach = reach > 0 && Number.isFinite(reach) ? reach * 1.05 : 1;
    const place = (value) => size / 2 + ((size / 2 - 4) * value) / reach;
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
    context.fillStyle = kChartColours.black;
    context.font = "12px sans-serif";
    context.fillText(title, 4, 14);
}
