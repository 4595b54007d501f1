#!/usr/bin/env bash
# `make install` and `make uninstall` as a user runs them, with a blank in PREFIX and in
# DESTDIR: every file lands under DESTDIR/PREFIX as named and nowhere else; uninstalling
# removes exactly those files and the folders the install made, and leaves a folder that was
# there before, and one that holds a file of someone else's. The build folder's install
# records are put back as they were.
# Usage: make_install_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/../support/needs_tools.sh"
needs_tools make cmake
src=$1 build=$2

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

work=$(mktemp -d "${TMPDIR:-/tmp}/zepha-make-install.XXXXXX")
records=(install_manifest.txt install_folders.txt install_destdir.txt)
mkdir -p "$work/saved"
for record in "${records[@]}"; do
    [[ -f $build/$record ]] && cp -p "$build/$record" "$work/saved/$record"
done
finish() {
    for record in "${records[@]}"; do
        if [[ -f $work/saved/$record ]]; then
            cp -p "$work/saved/$record" "$build/$record"
        else
            rm -f "$build/$record"
        fi
    done
    if [[ $failures -eq 0 ]]; then
        rm -rf "$work"
    else
        echo "left for a look: $work"
    fi
}
trap finish EXIT

top="$work/a place"
prefix="$top/pre fix"
destdir="$top/dest dir"
root=$destdir$prefix
# A folder the install writes into that was there before it, with a file of someone else's.
mkdir -p "$root/share/applications"
echo "someone else's" >"$root/share/applications/other.desktop"

# The tree as it stands, files and folders apart, each name on a line of its own.
tree() {
    find "$top" -mindepth 1 \( -type f -o -type l \) -printf 'file %p\n' -o -type d \
        -printf 'folder %p\n' | sort
}

# "folder F" for F and each folder above it, up to $top.
folders_up_to_top() {
    local folder=$1
    while [[ $folder == "$top"/* ]]; do
        echo "folder $folder"
        folder=$(dirname -- "$folder")
    done
}

if ! make -C "$src" --no-print-directory install BUILD="$build" PREFIX="$prefix" \
    DESTDIR="$destdir" JOBS=2 >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "make install with blanks in PREFIX and DESTDIR failed"
    exit 1
fi

# Every file the manifest names is there under DESTDIR, and nothing else was written anywhere
# in the place but the manifest's files and their folders.
[[ -x $root/bin/zepha ]] || fail "the program is not at $root/bin/zepha"
expected=("file $root/share/applications/other.desktop")
while IFS= read -r file; do
    [[ -n $file ]] || continue
    [[ $file == "$prefix"/* ]] || fail "the manifest names $file, outside PREFIX"
    expected+=("file $destdir$file")
    mapfile -t -O "${#expected[@]}" expected < <(folders_up_to_top "$(dirname -- "$destdir$file")")
done < <(cat "$build/install_manifest.txt"; echo)  # its last line has no line end
printf '%s\n' "${expected[@]}" | sort -u >"$work/expected.txt"
tree >"$work/installed.txt"
if ! diff -u "$work/expected.txt" "$work/installed.txt" >"$work/install.diff"; then
    cat "$work/install.diff"
    fail "make install wrote elsewhere than DESTDIR/PREFIX (- expected, + found)"
fi

# A file of someone else's in a folder the install made keeps that folder, and its parents.
echo "my notes" >"$root/share/doc/zepha/notes.txt"

# The same names outside the staged tree are not the install's: a DESTDIR other than the
# install's is refused, and nothing is removed.
tree >"$work/before.txt"
make -C "$src" --no-print-directory uninstall BUILD="$build" DESTDIR="$top/elsewhere" \
    >"$work/refused.log" 2>&1 && fail "make uninstall under another DESTDIR was not refused"
tree | diff -u "$work/before.txt" - || fail "the refused uninstall changed the tree"

if ! make -C "$src" --no-print-directory uninstall BUILD="$build" >"$work/uninstall.log" 2>&1; then
    cat "$work/uninstall.log"
    fail "make uninstall failed"
fi
{
    echo "file $root/share/applications/other.desktop"
    echo "file $root/share/doc/zepha/notes.txt"
    folders_up_to_top "$root/share/applications"
    folders_up_to_top "$root/share/doc/zepha"
} | sort -u >"$work/kept.txt"
tree >"$work/left.txt"
if ! diff -u "$work/kept.txt" "$work/left.txt" >"$work/uninstall.diff"; then
    cat "$work/uninstall.diff"
    fail "make uninstall left or removed the wrong things (- expected, + found)"
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "installed and uninstalled with blanks in PREFIX and DESTDIR"
