// The site's service worker (sw.js): it keeps every file of one build in a cache named by that
// build's version, and answers the site's requests from it, so that a page visited once starts,
// runs and runs its lab with the network off. The build writes, ahead of this code,
// self.zephaSite = { version, cache, files: { name: SHA-256 of its bytes } } (cmake/site_offline.cmake).
//
// A build is taken whole or not at all: installing fetches every file, checks each against its
// digest (a server half-way through copying a new build fails the install, which the browser
// tries again at a later load), and only then stores them and names their cache the current
// one. A page loads from the current cache, and every later request of that page (and of the
// lab's worker it starts) is answered from the same cache, whichever worker answers it: a page
// never has files of two builds, and takes a new build at its next load. The caches no open
// page uses, but the current one, are removed.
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

// The worker's own notes, in a cache of their own: "current", the name of the newest build's
// whole cache, and for each page or worker the cache its files come from.
const kNotes = "zepha-notes";
const kCurrent = "current";
const clientNote = (id) => `client/${id}`;

async function note(name) {
    const answer = await (await caches.open(kNotes)).match(name);
    return answer === undefined ? null : answer.text();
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
    await (await caches.open(kNotes)).put(kCurrent, new Response(site.cache));
}

// Removes the caches that neither the current build nor an open page or worker uses, and the
// notes of closed ones.
async function prune() {
    const notes = await caches.open(kNotes);
    const open = new Set(
        (await self.clients.matchAll({ includeUncontrolled: true, type: "all" })).map(
            (client) => new URL(clientNote(client.id), self.registration.scope).href
        )
    );
    const used = new Set([(await note(kCurrent)) ?? site.cache]);
    for (const request of await notes.keys()) {
        if (request.url.endsWith("/" + kCurrent)) {
            continue;
        }
        if (open.has(request.url)) {
            used.add(await (await notes.match(request)).text());
        } else {
            await notes.delete(request);
        }
    }
    for (const name of await caches.keys()) {
        if (name.startsWith(kCachePrefix) && name !== kNotes && !used.has(name)) {
            await caches.delete(name);
        }
    }
}

// The newest build's worker takes over at once: which files a page gets does not depend on
// which worker answers it.
self.addEventListener("install", (event) => event.waitUntil(fill().then(() => self.skipWaiting())));
self.addEventListener("activate", (event) => event.waitUntil(prune()));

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

// The cache a request's answer comes from: a page's own load takes the current build's, and
// every other request the cache of the page (or worker) that makes it; a worker's script, that
// of the page that starts it.
async function cacheFor(event) {
    let chosen = null;
    if (event.request.mode !== "navigate" && event.clientId) {
        chosen = await note(clientNote(event.clientId));
    }
    if (chosen === null || !(await caches.has(chosen))) {
        chosen = (await note(kCurrent)) ?? site.cache;
    }
    if (event.resultingClientId) {
        await (
            await caches.open(kNotes)
        ).put(clientNote(event.resultingClientId), new Response(chosen));
    }
    return chosen;
}

async function answer(event, name) {
    const chosen = await cacheFor(event);
    const kept = (await caches.has(chosen)) ? await (await caches.open(chosen)).match(name) : null;
    return kept ?? fetch(event.request);
}

self.addEventListener("fetch", (event) => {
    const name = fileOf(event.request);
    if (name === null) {
        return; // not a file of the site's builds (the source's tarball): the network answers
    }
    event.respondWith(answer(event, name));
});

// A page that has loaded asks for the caches no page uses to be removed; the tests ask which
// build the worker is.
self.addEventListener("message", (event) => {
    if (event.data === "prune") {
        event.waitUntil(prune());
    } else if (event.data === "version") {
        event.ports[0]?.postMessage({ version: site.version, cache: site.cache });
    }
});
