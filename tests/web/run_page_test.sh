#!/usr/bin/env bash
# Builds the web page and runs the browser tests on it: the page, its reader and layouts, the lesson's controls, the
# Japanese sessions' frames, then the lab's panel, all held to the native program. Fails, naming
# the tool, when emscripten, Node.js, npm or Chromium is missing (tests/support/needs_tools.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
site_build=${ZEPHA_WEB_BUILD:-$top/build-web}
# shellcheck source=../support/needs_tools.sh
source "$top/tests/support/needs_tools.sh"

needs_tools emcmake em++ node npm zbarimg python3 cmake
if [[ -z ${CHROMIUM:-} ]] && ! command -v chromium >/dev/null 2>&1 &&
    ! command -v chromium-browser >/dev/null 2>&1; then
    cannot_run "chromium (or CHROMIUM set to a Chromium)"
fi

"$top/tools/build-web.sh" "$site_build"

cd "$top/tests/web"
# playwright-core only, as the lock file pins it; it never downloads a browser of its own.
"$top/tools/npm-ready.sh" .
node page_test.mjs "$site_build/site"
# The page for a screen reader and on a class's devices, with axe-core (pinned by the lock file).
node reader_test.mjs "$site_build/site"
# The page offline and installable, under the page's own server (tools/serve.py): its service
# worker, its updates, its manifests.
node offline_test.mjs "$site_build/site"
# The lesson's controls, whose record is held to the native program's --record, the Japanese
# session against the native program's shots, and the lab's panel against the native command's
# outputs: all need the native program.
native=${ZEPHA_NATIVE:-$top/build/zepha}
# Without --lang the native program speaks the locale's language: the C locale's is its own.
export LC_ALL=C
if [[ ! -x $native ]]; then
    echo "FAILED: the lesson, Japanese session and lab panel tests need the native program at $native (build it, or set ZEPHA_NATIVE)"
    exit 1
fi
ZEPHA_NATIVE=$native node lesson_test.mjs "$site_build/site"
# Lesson links: the address's answers typed, held to the native --inputs's frame and record.
ZEPHA_NATIVE=$native node lesson_links_test.mjs "$site_build/site"
# The page's Japanese frames against the native program's shots: no glyph left out of its font.
ZEPHA_NATIVE=$native node japanese_session_test.mjs "$site_build/site"
ZEPHA_NATIVE=$native exec node lab_test.mjs "$site_build/site"
