// The text plane read out to screen readers: one row of the live region per row of the screen,
// and only the rows that changed are touched, so that a reader announces what is new.
const live = document.getElementById("live");
const rows = [];

export const reader = { updates: 0 };

export function showText(text) {
    const lines = text.split("\n").slice(0, 25);
    while (rows.length < lines.length) {
        const row = document.createElement("div");
        live.append(row);
        rows.push(row);
    }
    lines.forEach((line, index) => {
        const spoken = line.replace(/[\s\u3000]+/g, " ").trim();
        if (rows[index].textContent !== spoken) {
            rows[index].textContent = spoken;
        }
    });
    reader.updates += 1;
}
