// The page's side of the site's service worker (hosts/web/offline/service_worker.js): it
// registers the worker, says "new version" when a new build has been kept while the page runs
// (the page goes on with its own build's files; the next load takes the new one), asks the
// worker to remove the caches no page uses, and shows the Install button where the browser
// offers installing. A page from the file system has no worker: its own message says it needs
// a server.

// The note of a new version, with its button that loads the page again.
function showNote() {
    document.getElementById("update").hidden = false;
    document.getElementById("update-reload").onclick = () => window.location.reload();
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
    button.addEventListener("click", () => {
        if (offer === null) {
            return;
        }
        button.hidden = true;
        const asked = offer;
        offer = null;
        asked.prompt();
    });
    window.addEventListener("appinstalled", () => {
        offer = null;
        button.hidden = true;
    });
}

// A new build's worker under a page that has one: once it has kept all its files, the note.
function watchUpdates(registration) {
    const watch = (worker) =>
        worker?.addEventListener("statechange", () => {
            if (worker.state === "installed" && navigator.serviceWorker.controller) {
                showNote();
            }
        });
    watch(registration.installing);
    registration.addEventListener("updatefound", () => watch(registration.installing));
}

export function startOffline() {
    offerInstall();
    const workers = navigator.serviceWorker;
    if (window.location.protocol === "file:" || workers === undefined) {
        return;
    }
    // A refused registration (storage refused, a private window) leaves a page that works online.
    workers.register("sw.js").then(watchUpdates, () => {});
    workers.controller?.postMessage("prune");
}
