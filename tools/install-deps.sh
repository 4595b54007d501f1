#!/usr/bin/env bash
# Installs the Debian packages that one use of the tree needs, and only those that are missing.
# Through sudo when not root; on a system without apt-get it names the packages and stops.
#
# Usage: tools/install-deps.sh [--list] [PROFILE...]   (PROFILE defaults to build)
#   build    make, make run, make install: the program and its window
#   web      make web, make serve: the page, with emscripten          (and build)
#   bench    make bench: the benchmarks                                (and build)
#   deb      make deb: the Debian package                              (and build)
#   test     make test: the whole suite, browser and window tests too  (and build, web)
# --list prints the packages of the profiles, one a line, and installs nothing.
set -euo pipefail

declare -A own includes
own[build]="cmake make g++ libsdl2-dev libpng-dev
    libx11-dev"  # Xlib: the window asks whether a window manager will honour full screen
# esbuild bundles the page's ES modules; python3 runs tools/serve.py, behind make serve.
own[web]="emscripten esbuild python3"
includes[web]="build"
own[bench]="libbenchmark-dev
    python3"  # tools/bench_summary.py prints the table
includes[bench]="build"
own[deb]="dpkg-dev"  # dpkg-shlibdeps reads the package's dependencies off the binary
includes[deb]="build"
# The suite: GoogleTest; the format check; the sanitizer and fuzzing builds (Clang 14 and its
# run-times, which the compiler package does not pull in); the window tests' X server (with
# xauth, which xvfb-run needs and the server package only recommends), pointer driver and window
# manager; the browser tests' npm (for playwright-core) and Chromium, with a
# font that has Japanese for the page's own words; the validators of the menu entry, the AppStream
# metadata and the manual page; python3 for the page's server test; zbarimg (zbar-tools), which
# reads the page's QR code back in the browser test; xdg-user-dir (xdg-user-dirs), which names
# the pictures folder F12 saves into.
own[test]="libgtest-dev libgmock-dev clang-format clang-14 libclang-rt-14-dev
    xvfb xauth xdotool openbox npm chromium fonts-ipafont-gothic
    desktop-file-utils appstream man-db groff-base python3
    zbar-tools xdg-user-dirs"
includes[test]="build web deb"

# A package whose command is already on PATH from elsewhere counts as present: a Node.js from
# another repository carries its own npm, and Debian's npm would fight it.
declare -A satisfied_by=([npm]=npm)

list_only=0
profiles=()
for argument in "$@"; do
    case $argument in
    --list) list_only=1 ;;
    -h | --help)
        sed -n '5,11s/^# \{0,1\}//p' "$0"
        exit 0
        ;;
    *)
        if [[ -z ${own[$argument]+set} ]]; then
            echo "install-deps: unknown profile '$argument' (build, web, bench, deb or test)" >&2
            exit 2
        fi
        profiles+=("$argument")
        ;;
    esac
done
[[ ${#profiles[@]} -gt 0 ]] || profiles=(build)

declare -A seen_profile seen_package
packages=()
add_profile() {
    local profile=$1 included package
    [[ -z ${seen_profile[$profile]+set} ]] || return 0
    seen_profile[$profile]=1
    for included in ${includes[$profile]:-}; do
        add_profile "$included"
    done
    for package in ${own[$profile]}; do
        if [[ -z ${seen_package[$package]+set} ]]; then
            seen_package[$package]=1
            packages+=("$package")
        fi
    done
}
for profile in "${profiles[@]}"; do
    add_profile "$profile"
done

if [[ $list_only -eq 1 ]]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
if command -v dpkg-query >/dev/null 2>&1; then
    for p in "${packages[@]}"; do
        if [[ -n ${satisfied_by[$p]:-} ]] && command -v "${satisfied_by[$p]}" >/dev/null 2>&1; then
            continue
        fi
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

echo "install-deps (${profiles[*]}): installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq </dev/null || true
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
