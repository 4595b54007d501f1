// A failure in words in place of the picture: what went wrong and what to do, with the commands
// to type, marked between backquotes in the words, as code.
export function showFailure(text) {
    const out = document.getElementById("failure-text");
    out.textContent = "";
    text.split("`").forEach((part, index) => {
        if (index % 2 === 1) {
            const code = document.createElement("code");
            code.textContent = part;
            out.append(code);
        } else {
            out.append(part);
        }
    });
    document.getElementById("loading").hidden = true;
    document.getElementById("failure").hidden = false;
    document.getElementById("screen").hidden = true;
    window.zephaFailedToStart = true;
    window.dispatchEvent(new Event("zepha-failed"));
}
