#!/usr/bin/env bash
# run_page_test.sh [PART...]: builds the web page and runs the browser tests on it, held to the
# native program. The parts, in the order run when none is named:
#   site          the page built (tools/build-web.sh) and the tests' own packages ready
#   page          the page itself
#   reader        the page for a screen reader and on a class's devices, with axe-core
#   offline       the page offline and installable, under the page's own server
#                 (tools/serve.py): its service worker, its updates, its manifests
#   lesson        the lesson's controls, whose record is held to the native --record
#   lesson_links  the address's answers typed, held to the native --inputs's frame and record
#   japanese      the page's Japanese frames against the native shots: no glyph left out
#   lab           the lab's panel against the native command's outputs
# A part other than `site` needs the site built. ctest runs each part as a test of its own
# (web_site first, the rest beside each other). Fails, naming the tool, when emscripten,
# Node.js, npm or Chromium is missing (tests/support/needs_tools.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
site_build=${ZEPHA_WEB_BUILD:-$top/build-web}
site=$site_build/site
# shellcheck source=../support/needs_tools.sh
source "$top/tests/support/needs_tools.sh"

parts=("$@")
if [[ ${#parts[@]} -eq 0 ]]; then
    parts=(site page reader offline lesson lesson_links japanese lab)
fi

needs_tools node
for part in "${parts[@]}"; do
    case $part in
        site) needs_tools emcmake em++ npm cmake ;;
        offline) needs_tools python3 ;;
        lesson_links) needs_tools zbarimg ;;
    esac
done
if [[ -z ${CHROMIUM:-} ]] && ! command -v chromium >/dev/null 2>&1 &&
    ! command -v chromium-browser >/dev/null 2>&1; then
    cannot_run "chromium (or CHROMIUM set to a Chromium)"
fi

native=${ZEPHA_NATIVE:-$top/build/zepha}
# Without --lang the native program speaks the locale's language: the C locale's is its own.
export LC_ALL=C
needs_native() {
    if [[ ! -x $native ]]; then
        echo "FAILED: the $1 test needs the native program at $native (build it, or set ZEPHA_NATIVE)"
        exit 1
    fi
}

cd "$top/tests/web"
for part in "${parts[@]}"; do
    case $part in
        site)
            "$top/tools/build-web.sh" "$site_build"
            # playwright-core only, as the lock file pins it; it never downloads a browser.
            "$top/tools/npm-ready.sh" .
            ;;
        page | reader | offline)
            node "${part}_test.mjs" "$site"
            ;;
        lesson | lesson_links)
            needs_native "$part"
            ZEPHA_NATIVE=$native node "${part}_test.mjs" "$site"
            ;;
        japanese)
            needs_native "$part"
            ZEPHA_NATIVE=$native node japanese_session_test.mjs "$site"
            ;;
        lab)
            needs_native "$part"
            ZEPHA_NATIVE=$native node lab_test.mjs "$site"
            ;;
        *)
            echo "run_page_test.sh: no part named '$part'" >&2
            exit 2
            ;;
    esac
done
