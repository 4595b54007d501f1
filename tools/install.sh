#!/usr/bin/env bash
# `make install`: installs the build folder BUILD under PREFIX, staged under DESTDIR when given,
# and notes the folders the install makes, so that `make uninstall` (tools/uninstall.sh) can
# take them away again and no other. The three come from the environment, never split: a
# folder name with blanks is one name. A relative PREFIX or DESTDIR is taken from the current
# folder. cmake writes BUILD/install_manifest.txt, a file a line, without DESTDIR; the folders
# made go in BUILD/install_folders.txt and DESTDIR in BUILD/install_destdir.txt.
set -euo pipefail
build=${BUILD:-build}
prefix=${PREFIX:-/usr/local}
destdir=${DESTDIR:-}

for name in BUILD PREFIX DESTDIR; do
    value=${!name:-}
    if [[ $value == *$'\n'* ]]; then
        echo "install: $name holds a line end; the manifest lists a file a line" >&2
        exit 2
    fi
done
if [[ -z $prefix ]]; then
    echo "install: PREFIX is empty" >&2
    exit 2
fi
[[ $prefix == /* ]] || prefix=$PWD/$prefix
[[ -z $destdir || $destdir == /* ]] || destdir=$PWD/$destdir

# The files the install will write, from an install into a folder of its own first: each
# folder above them that is not there yet is one the install makes.
stage=$(mktemp -d "${TMPDIR:-/tmp}/zepha-stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
made=()
declare -A looked
while IFS= read -r file || [[ -n $file ]]; do
    folder=$(dirname -- "$file")
    while [[ $folder != / && $folder != . && -z ${looked[$folder]+set} ]]; do
        looked[$folder]=1
        [[ -d $destdir$folder ]] || made+=("$destdir$folder")
        folder=$(dirname -- "$folder")
    done
done <"$build/install_manifest.txt"

DESTDIR=$destdir cmake --install "$build" --prefix "$prefix"
printf '%s\n' "$destdir" >"$build/install_destdir.txt"

# Folders an earlier install made and that are still there stay noted: this install found them
# there, but they are no more the user's than before.
record=$build/install_folders.txt
{
    if [[ -f $record ]]; then
        while IFS= read -r folder || [[ -n $folder ]]; do
            [[ -d $folder ]] && printf '%s\n' "$folder"
        done <"$record"
    fi
    [[ ${#made[@]} -eq 0 ]] || printf '%s\n' "${made[@]}"
} | sort -ru >"$record.new"
mv -f -- "$record.new" "$record"
