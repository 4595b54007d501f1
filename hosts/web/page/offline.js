// The page's side of the site's service worker (hosts/web/offline/service_worker.js): it
// registers the worker, hands over to a new build's worker at the load that finds one waiting
// (before any file of the program is fetched, so that no page runs with files of two builds),
// shows the "new version" note when a new build arrives while the page runs, and the Install
// button where the browser offers installing. A page from the file system has no worker: its
// own message says it needs a server.

// A question to a worker and its answer.
function ask(worker, question) {
    return new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = (event) => resolve(event.data);
        worker.postMessage(question, [channel.port2]);
    });
}

// A new build's worker took over from a choice of this page: the page loads again under it.
let handingOver = false;

function showNote(waiting) {
    const note = document.getElementById("update");
    note.hidden = false;
    document.getElementById("update-reload").onclick = () => {
        if (waiting) {
            handingOver = true;
            ask(waiting, "take over now");
        } else {
            window.location.reload();
        }
    };
}

// The Install button, shown only while the browser offers installing the page.
function offerInstall() {
    const button = document.getElementById("install");
    let offer = null;
    window.addEventListener("beforeinstallprompt", (event) => {
        event.preventDefault();
        offer = event;
        button.hidden = false;
    });
    button.addEventListener("click", async () => {
        if (offer === null) {
            return;
        }
        button.hidden = true;
        const asked = offer;
        offer = null;
        await asked.prompt();
    });
    window.addEventListener("appinstalled", () => {
        offer = null;
        button.hidden = true;
    });
}

function watchUpdates(registration) {
    registration.addEventListener("updatefound", () => {
        const installing = registration.installing;
        installing?.addEventListener("statechange", () => {
            if (installing.state === "installed" && navigator.serviceWorker.controller) {
                showNote(installing);
            }
        });
    });
    return registration;
}

// Registers the worker and offers installing. Null when the page may load the program at once;
// else the promise of whether it may: false when it is about to load again under a new build's
// worker, which a page under an earlier build's worker finds waiting.
export function startOffline() {
    offerInstall();
    const workers = navigator.serviceWorker;
    if (window.location.protocol === "file:" || workers === undefined) {
        return null;
    }
    // Once its worker changes, the page's files would be the new build's: it loads again when it
    // chose the change, and says a new version is here when another window of the site did.
    workers.addEventListener("controllerchange", () => {
        if (handingOver) {
            window.location.reload();
        } else {
            showNote(null);
        }
    });
    // A refused registration (storage refused, a private window) leaves a page that works online.
    const registering = workers.register("sw.js").then(watchUpdates, () => null);
    if (!workers.controller) {
        return null;
    }
    return registering.then(async (registration) => {
        const waiting = registration?.waiting;
        if (!waiting) {
            return true;
        }
        handingOver = true;
        if ((await ask(waiting, "take over if alone")) === "taking over") {
            return false;
        }
        handingOver = false;
        showNote(waiting);
        return true;
    });
}
