#!/usr/bin/env bash
# `make run` as a user types it: the build says one line and the program's own output follows;
# a build that fails shows its whole log and fails.
# Usage: make_run_test.sh SOURCE_DIR BUILD_DIR VERSION
set -uo pipefail
source "$(dirname "$0")/../support/needs_tools.sh"
needs_tools make cmake
src=$1 build=$2 version=$3

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
work=$(mktemp -d "${TMPDIR:-/tmp}/zepha-make-run.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The build is there already: the run is one line of the build's and the version.
if ! make -C "$src" --no-print-directory run BUILD="$build" ARGS=--version >"$work/out" 2>&1; then
    cat "$work/out"
    fail "make run ARGS=--version failed"
fi
expected="make run: $build/zepha is up to date (0 files compiled; log in $build/make-run.log)
zepha $version"
if [[ $(cat "$work/out") != "$expected" ]]; then
    diff -u <(echo "$expected") "$work/out"
    fail "make run said more or other than one line and the version"
fi

# A build that cannot even configure: its log is shown whole, and make run fails.
if make -C "$src" --no-print-directory run BUILD="$work/broken" \
    CMAKE_FLAGS=-DCMAKE_CXX_COMPILER=/nonexistent/c++ ARGS=--version >"$work/broken.out" 2>&1; then
    fail "make run succeeded with no compiler"
fi
grep -q "CMAKE_CXX_COMPILER" "$work/broken.out" || fail "the failed build's log was not shown"
grep -qx "make run: the build failed (log in $work/broken/make-run.log)" "$work/broken.out" ||
    fail "no line saying the build failed"
grep -q "^zepha $version" "$work/broken.out" && fail "the program ran after a failed build"

[[ $failures -eq 0 ]] || exit 1
echo "make run is quiet and shows a failed build's log"
