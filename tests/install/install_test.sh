#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR, as `make install DESTDIR=...` does, and checks
# what lands there: exactly the files a desktop expects at their places, all of them in the
# manifest, the menu entry, icons and metadata naming each other, and the installed program running a
# headless session. The build folder's own install manifest (the list `make install` users
# remove by) is put back as it was.
# Usage: install_test.sh BUILD_DIR PREFIX BINDIR DATADIR MANDIR DOCDIR VERSION
# (the directories as absolute paths under PREFIX, as the build configured them)
set -uo pipefail
build=$1 prefix=$2 bindir=$3 datadir=$4 mandir=$5 docdir=$6 version=$7
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

work=$(mktemp -d "${TMPDIR:-/tmp}/zepha-install.XXXXXX")
root=$work/root
manifest=$build/install_manifest.txt
had_manifest=0
if [[ -f $manifest ]]; then
    cp -p "$manifest" "$work/saved_manifest.txt"
    had_manifest=1
fi
finish() {
    if [[ $had_manifest -eq 1 ]]; then
        cp -p "$work/saved_manifest.txt" "$manifest"
    else
        rm -f "$manifest"
    fi
    if [[ $failures -eq 0 ]]; then
        rm -rf "$work"
    else
        echo "left for a look: $work"
    fi
}
trap finish EXIT

if ! DESTDIR=$root cmake --install "$build" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "cmake --install into DESTDIR failed"
    exit 1
fi

# Exactly these files: a test program, a library or a header installed by mistake shows here,
# and so would a font file, which the program does not need as it carries its font inside.
man_page=$mandir/man1/zepha.1.gz
[[ -f $root$man_page ]] || man_page=$mandir/man1/zepha.1
expected=(
    "$bindir/zepha"
    "$datadir/applications/zepha.desktop"
    "$datadir/metainfo/io.github.zepha.Zepha.metainfo.xml"
    "$datadir/icons/hicolor/scalable/apps/zepha.svg"
    "$man_page"
    "$docdir/README.md"
    "$docdir/font.md"
    "$docdir/LICENSE"
    "$docdir/copyright"
)
# The README's links hold in the installed copy: every doc and picture beside it as in the tree.
for doc in "$source_dir"/docs/*.md "$source_dir"/docs/images/*.png; do
    expected+=("$docdir/${doc#"$source_dir"/}")
done
sizes=(16 32 48 64 128 256)
for size in "${sizes[@]}"; do
    expected+=("$datadir/icons/hicolor/${size}x${size}/apps/zepha.png")
done
(cd "$root" && find . -type f -o -type l) | sed 's|^\.||' | sort >"$work/found.txt"
printf '%s\n' "${expected[@]}" | sort >"$work/expected.txt"
if ! diff -u "$work/expected.txt" "$work/found.txt" >"$work/layout.diff"; then
    cat "$work/layout.diff"
    fail "the installed files differ from the expected layout (- expected, + found)"
fi
# The manifest names the files without DESTDIR, and `make uninstall` (tools/uninstall.sh) removes a
# `make install` by it: it must list exactly what was installed.
sort "$manifest" >"$work/manifest.txt"
if ! diff -u "$work/found.txt" "$work/manifest.txt" >"$work/manifest.diff"; then
    cat "$work/manifest.diff"
    fail "install_manifest.txt differs from the files installed (- installed, + listed)"
fi

[[ -x $root$bindir/zepha ]] || fail "$bindir/zepha is not executable"

# An icon of a size directory must be that size: a desktop scales nothing it finds there.
png_size() {  # the width and height in a PNG's header, as "W H"
    od -A n -t u1 -j 16 -N 8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4,
                                               $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}
for size in "${sizes[@]}"; do
    icon=$root$datadir/icons/hicolor/${size}x${size}/apps/zepha.png
    [[ -f $icon ]] || continue
    [[ $(head -c 8 "$icon" | od -A n -t x1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
        fail "$icon is not a PNG"
    [[ $(png_size "$icon") == "$size $size" ]] ||
        fail "$icon is $(png_size "$icon"), not $size x $size"
done

# The menu entry, the icons and the metadata must name each other.
desktop=$root$datadir/applications/zepha.desktop
metainfo=$root$datadir/metainfo/io.github.zepha.Zepha.metainfo.xml
if [[ -f $desktop ]]; then
    # The entry's Exec and each of its actions' (English, Japanese) start the installed program.
    exec_names=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [[ $(wc -l <<<"$exec_names") -eq 3 ]] || fail "not three Exec lines: $exec_names"
    while read -r exec_name; do
        [[ -x $root$bindir/$exec_name ]] || fail "Exec=$exec_name is not the installed program"
    done <<<"$exec_names"
    for code in en ja; do
        grep -qx "Exec=zepha --lang $code" "$desktop" || fail "no action starts with --lang $code"
    done
    icon_name=$(sed -n 's/^Icon=//p' "$desktop")
    [[ -f $root$datadir/icons/hicolor/scalable/apps/$icon_name.svg ]] ||
        fail "Icon=$icon_name names no installed icon"
fi
if [[ -f $metainfo ]]; then
    grep -q '<launchable type="desktop-id">zepha.desktop</launchable>' "$metainfo" ||
        fail "the metadata does not launch zepha.desktop"
    grep -q "<binary>$(basename "$bindir/zepha")</binary>" "$metainfo" ||
        fail "the metadata does not provide the installed program"
fi
if command -v appstreamcli >/dev/null; then
    # The whole installed tree, as a software centre reads it: the metadata finds its desktop
    # entry and icon.
    if ! out=$(appstreamcli validate-tree --no-net --no-color "$root$prefix" 2>&1); then
        echo "$out"
        fail "appstreamcli validate-tree of the installed tree"
    fi
fi

# man finds the page as installed (compressed or not) and renders it without a warning.
if command -v man >/dev/null && [[ -f $root$man_page ]]; then
    out=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings=w -l "$root$man_page" 2>&1 >"$work/man.txt")
    [[ -z $out ]] || fail "man -l of the installed page warns: $out"
    grep -q 'ensemble' "$work/man.txt" || fail "the installed manual page renders empty"
fi

# The installed program runs, from a folder of its own.
zepha=$root$bindir/zepha
if [[ -x $zepha ]]; then
    # It must not lean on the build tree through a run path.
    if command -v readelf >/dev/null && readelf -d "$zepha" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
        fail "the installed program has a run path into the build folder"
    fi
    [[ $(timeout 30 "$zepha" --version) == "zepha $version" ]] ||
        fail "--version of the installed program does not say zepha $version"

    session=$work/session
    mkdir -p "$session"
    # A movement-mode run of 100 collisions to its end, the closing menu, then the farewell.
    cat >"$session/script.txt" <<'SCRIPT'
type 1\n10\n5\n1\n90\n0\n1\n100\n
type y
text run-end.txt
shot run-end.png
type q
type x
text farewell.txt
type q
SCRIPT
    (cd "$session" && timeout 60 "$zepha" --headless --seed 1 --script script.txt \
        >stdout.txt 2>stderr.txt </dev/null)
    status=$?
    [[ $status -eq 1 ]] || fail "the headless session ended with status $status, not 1:" \
        "$(cat "$session/stderr.txt")"
    grep -q 'No\.  *100$' "$session/run-end.txt" 2>/dev/null ||
        fail "the run did not reach collision 100"
    [[ -f $session/run-end.png && $(png_size "$session/run-end.png") == "640 400" ]] ||
        fail "the session's screenshot is not a 640 x 400 PNG"
    grep -q "Ver\.$version" "$session/farewell.txt" 2>/dev/null ||
        fail "the session did not reach the farewell"
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "installed into DESTDIR and ran a headless session"
