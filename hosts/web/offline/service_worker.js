// The site's service worker (sw.js): it keeps every file of one build in a cache named by that
// build's version, and answers the site's requests from it, so that a page visited once starts,
// runs and runs its lab with the network off. The build writes, ahead of this code,
// self.zephaSite = { version, cache, files: { name: SHA-256 of its bytes } } (cmake/site_offline.cmake).
//
// A build is taken whole or not at all: installing fetches every file, checks each against its
// digest (a server half-way through copying a new build fails the install, which the browser
// tries again at a later load), and only then stores them. The new worker waits until the page
// hands over to it at its next load (offline.js), so that no page ever runs with files of two
// builds; once active, it removes the caches of every other build.
const site = self.zephaSite;
const kCachePrefix = "zepha-";

function hex(buffer) {
    return Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, "0")).join(
        ""
    );
}

async function fetchChecked(name, digest) {
    const response = await fetch(new Request(name, { cache: "no-cache" }));
    if (!response.ok) {
        throw new Error(`${name}: the server answered ${response.status}`);
    }
    const body = await response.arrayBuffer();
    if (hex(await crypto.subtle.digest("SHA-256", body)) !== digest) {
        throw new Error(`${name} is not this build's`);
    }
    const type = response.headers.get("Content-Type") ?? "application/octet-stream";
    return [name, body, type];
}

async function fill() {
    const answers = await Promise.all(
        Object.entries(site.files).map(([name, digest]) => fetchChecked(name, digest))
    );
    const cache = await caches.open(site.cache);
    try {
        await Promise.all(
            answers.map(([name, body, type]) =>
                cache.put(name, new Response(body, { headers: { "Content-Type": type } }))
            )
        );
    } catch (error) {
        await caches.delete(site.cache);
        throw error;
    }
}

self.addEventListener("install", (event) => event.waitUntil(fill()));

self.addEventListener("activate", (event) => {
    event.waitUntil(
        caches
            .keys()
            .then((names) =>
                Promise.all(
                    names
                        .filter((name) => name.startsWith(kCachePrefix) && name !== site.cache)
                        .map((name) => caches.delete(name))
                )
            )
    );
});

// The file of this build that a request names, or null: the site's folder itself is
// index.html, whatever its query (?lang=ja, ?seed=N).
function fileOf(request) {
    if (request.method !== "GET") {
        return null;
    }
    const url = new URL(request.url);
    const scope = new URL(self.registration.scope);
    if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) {
        return null;
    }
    const name = url.pathname.slice(scope.pathname.length) || "index.html";
    return Object.hasOwn(site.files, name) ? name : null;
}

self.addEventListener("fetch", (event) => {
    const name = fileOf(event.request);
    if (name === null) {
        return; // not this build's file (the source's tarball): the network answers
    }
    event.respondWith(
        caches
            .open(site.cache)
            .then((cache) => cache.match(name))
            .then((answer) => answer ?? fetch(event.request))
    );
});

// The page asks the waiting worker to take over: at its load when no other window of the site
// is open ("if alone"), or when the reader asks for the new version ("now").
self.addEventListener("message", (event) => {
    const reply = (said) => event.ports[0]?.postMessage(said);
    if (event.data === "version") {
        reply({ version: site.version, cache: site.cache });
    } else if (event.data === "take over now") {
        self.skipWaiting();
        reply("taking over");
    } else if (event.data === "take over if alone") {
        self.clients.matchAll({ type: "window", includeUncontrolled: true }).then((windows) => {
            if (windows.length <= 1) {
                self.skipWaiting();
                reply("taking over");
            } else {
                reply("others open");
            }
        });
    }
});
