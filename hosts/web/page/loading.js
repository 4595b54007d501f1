// Fetching and compiling the program's module with a visible progress line, and a message in
// words for each way that can fail.
import { words } from "./chosen_words.js";
import { fail } from "./session.js";

const loading = document.getElementById("loading");

// Reads the response's body, showing how much has come.
async function readWithProgress(response) {
    const total = Number(response.headers.get("content-length")) || 0;
    if (response.body === null || typeof response.body.getReader !== "function") {
        return response.arrayBuffer();
    }
    const reader = response.body.getReader();
    const parts = [];
    let done = 0;
    for (;;) {
        const { done: finished, value } = await reader.read();
        if (finished) {
            break;
        }
        parts.push(value);
        done += value.length;
        loading.textContent = words.loadingBytes(done, total);
    }
    const bytes = new Uint8Array(done);
    let at = 0;
    for (const part of parts) {
        bytes.set(part, at);
        at += part.length;
    }
    return bytes;
}

// The body of `response` as it comes, showing how much has come; `broken.failed` tells
// afterwards whether the connection broke on the way.
function withProgress(response, broken) {
    // A compressed answer gives the length of what travels, not of what is read.
    const total = response.headers.has("content-encoding")
        ? 0
        : Number(response.headers.get("content-length")) || 0;
    const reader = response.body.getReader();
    let done = 0;
    return new ReadableStream({
        async pull(controller) {
            let part;
            try {
                part = await reader.read();
            } catch (error) {
                broken.failed = true;
                controller.error(error);
                return;
            }
            if (part.done) {
                controller.close();
                return;
            }
            done += part.value.length;
            loading.textContent = words.loadingBytes(done, total);
            controller.enqueue(part.value);
        },
        cancel(reason) {
            reader.cancel(reason);
        },
    });
}

// The program's instance, fetched and compiled by the page itself so that each way this
// can fail gets its own message. The fetch started before zepha.js (index.html), and the
// module compiles while it streams in.
export async function instantiate(imports, receive) {
    const name = "zepha.wasm";
    let response;
    try {
        response = await (window.zephaWasmResponse ?? fetch(name, { credentials: "same-origin" }));
    } catch {
        fail(words.unreachable(name));
        return;
    }
    if (!response.ok) {
        fail(words.missingFile(name, response.status));
        return;
    }
    const streams =
        typeof WebAssembly.instantiateStreaming === "function" &&
        response.body !== null &&
        typeof response.body.getReader === "function" &&
        /^application\/wasm\b/.test(response.headers.get("content-type") ?? "");
    const broken = { failed: false };
    let result;
    try {
        if (streams) {
            const body = new Response(withProgress(response, broken), {
                headers: { "content-type": "application/wasm" },
            });
            result = await WebAssembly.instantiateStreaming(body, imports);
        } else {
            let bytes;
            try {
                bytes = await readWithProgress(response);
            } catch {
                broken.failed = true;
                throw new Error("unreachable");
            }
            result = await WebAssembly.instantiate(bytes, imports);
        }
    } catch (error) {
        if (broken.failed) {
            fail(words.unreachable(name));
        } else {
            fail(
                error instanceof WebAssembly.LinkError
                    ? words.mismatched(name)
                    : words.damaged(name)
            );
        }
        return;
    }
    receive(result.instance, result.module);
}

export function hideLoading() {
    loading.hidden = true;
}
