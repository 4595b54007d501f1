#!/usr/bin/env bash
# Installs the Debian packages the build and the suite need, and only those that are missing.
# Through sudo when not root; on a system without apt-get it names the packages and stops.
set -euo pipefail

packages=(cmake make g++ clang libsdl2-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev
          pkg-config xvfb xdotool
          # Xlib, which the window host asks whether a window manager will honour full screen,
          # and a window manager for the window tests that need one.
          libx11-dev openbox
          # `make format` and the suite's check that the tree is formatted.
          clang-format
          # The sanitizer and fuzzing builds: Clang 14 and its run-time libraries (ASan, UBSan,
          # libFuzzer), which the compiler package itself does not pull in.
          clang-14 libclang-rt-14-dev
          # The web page and its browser test: Debian's emscripten (which brings the acorn its
          # optimiser needs) and Chromium, driven by playwright-core from tests/web (npm ci).
          emscripten chromium
          # Installing: the validators of the menu entry, the AppStream metadata and the manual
          # page, dpkg-shlibdeps for `make deb`, and rsvg-convert for tools/make-icons.sh.
          desktop-file-utils appstream man-db groff-base dpkg-dev librsvg2-bin)

missing=()
if command -v dpkg-query >/dev/null 2>&1; then
    for p in "${packages[@]}"; do
        status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
        [[ "$status" == "install ok installed" ]] || missing+=("$p")
    done
else
    echo "install-deps: no dpkg here; please install the equivalents of: ${packages[*]}" >&2
    exit 1
fi

[[ ${#missing[@]} -eq 0 ]] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
    echo "install-deps: missing packages: ${missing[*]} (no apt-get here; install them by hand)" >&2
    exit 1
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null 2>&1; then
        sudo=(sudo)
    else
        echo "install-deps: missing packages: ${missing[*]}; run as root or install sudo" >&2
        exit 1
    fi
fi

echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq </dev/null || true
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
