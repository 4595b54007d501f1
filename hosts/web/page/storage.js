// The page's choices kept between visits (sound, whole pixels, the on-screen keys); a browser
// without storage simply forgets them.

export function remembered(name) {
    try {
        return window.localStorage.getItem("zepha." + name);
    } catch {
        return null;
    }
}

export function remember(name, value) {
    try {
        window.localStorage.setItem("zepha." + name, value);
    } catch {
        // a page without storage simply forgets
    }
}
