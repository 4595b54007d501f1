#!/usr/bin/env bash
# `make uninstall`: removes what `make install` (tools/install.sh) put in place, by the build
# folder's BUILD/install_manifest.txt read a line at a time (a name with blanks is one name),
# under the DESTDIR the install was staged under (BUILD/install_destdir.txt; a DESTDIR given
# must be that one). Only files and links are removed, never a folder the manifest names; then
# the folders the install made (BUILD/install_folders.txt), deepest first, each only once it is
# empty: a folder that was there before the install, or that holds files of anyone else, stays.
set -euo pipefail
build=${BUILD:-build}
destdir=${DESTDIR:-}
[[ -z $destdir || $destdir == /* ]] || destdir=$PWD/$destdir
manifest=$build/install_manifest.txt
if [[ ! -f $manifest ]]; then
    echo "uninstall: $manifest not found: nothing was installed from $build" >&2
    exit 2
fi
# A staged install's files are under its DESTDIR; the same names outside it are someone else's.
if [[ -f $build/install_destdir.txt ]]; then
    IFS= read -r staged <"$build/install_destdir.txt" || staged=
    if [[ -n $destdir && $destdir != "$staged" ]]; then
        echo "uninstall: the install was staged under '${staged:-/}', not '$destdir'" >&2
        exit 2
    fi
    destdir=$staged
fi

status=0
while IFS= read -r file || [[ -n $file ]]; do
    [[ -n $file ]] || continue
    path=$destdir$file
    if [[ -L $path || -f $path ]]; then
        rm -f -- "$path"
        echo "-- Removed: $path"
    elif [[ -e $path ]]; then
        echo "uninstall: $path is not a file; left as it is" >&2
        status=1
    fi
done <"$manifest"

record=$build/install_folders.txt
if [[ -f $record ]]; then
    # Deepest first: a folder's name sorts after its parent's, so the reverse order empties the
    # inner folders before their parents are tried.
    while IFS= read -r folder || [[ -n $folder ]]; do
        if [[ -d $folder && ! -L $folder ]] && rmdir -- "$folder" 2>/dev/null; then
            echo "-- Removed: $folder/"
        fi
    done < <(sort -r -- "$record")
    rm -f -- "$record"
fi
rm -f -- "$build/install_destdir.txt"
exit $status
