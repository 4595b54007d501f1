#!/usr/bin/env bash
# Builds the web page with Debian's emscripten into BUILD/site (index.html, zepha.js, zepha.wasm):
# the same platform and program as the native build, under the page's host.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-web}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
if ! command -v emcmake >/dev/null 2>&1; then
    echo "build-web: emscripten is missing (Debian package emscripten; tools/install-deps.sh installs it)" >&2
    exit 1
fi
# WEB_CMAKE_FLAGS (for example -DZEPHA_SOURCE_URL=...) configure again whenever they are given;
# what they set stays in the build folder's cache for later builds.
if [[ ! -f $build/CMakeCache.txt || -n ${WEB_CMAKE_FLAGS:-} ]]; then
    # shellcheck disable=SC2086 # the flags are words on purpose
    emcmake cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEPHA_WEB=ON -DZEPHA_SDL=OFF \
        ${WEB_CMAKE_FLAGS:-}
fi
cmake --build "$build" -j "$jobs"
