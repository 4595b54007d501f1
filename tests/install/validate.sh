#!/usr/bin/env bash
# The desktop files as their own tools judge them: the menu entry (desktop-file-validate), the
# AppStream metadata as the build filled it in (appstreamcli, offline) and the manual page (man
# with every one of groff's warnings on: "all" leaves some out, "w" does not). Fails, after the
# others ran, naming the tool, when one is missing (tests/support/needs_tools.sh).
# Usage: validate.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
build_dir=$2
failed=0
missing=()

report() {  # NAME OUTPUT: fail with the tool's words when it said anything that is not a hint
    local name=$1 output=$2
    if [[ -n "$output" ]]; then
        echo "$name:"
        echo "$output"
        failed=1
    fi
}

if command -v desktop-file-validate >/dev/null; then
    # The menu entry is asked to sit in both Education and Science; the tool's only remark on
    # that is a hint that a menu may list it twice, which is what is wanted.
    out=$(desktop-file-validate "$source_dir/dist/zepha.desktop" 2>&1)
    status=$?
    remarks=$(grep -v 'hint: value "Education;Science;Physics;" .* more than one main category' \
        <<<"$out")
    [[ $status -eq 0 ]] || remarks="exit status $status"$'\n'"$out"
    report desktop-file-validate "$remarks"
else
    missing+=(desktop-file-validate)
fi

if command -v appstreamcli >/dev/null; then
    metainfo=$build_dir/dist/io.github.zepha.Zepha.metainfo.xml
    if ! out=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1); then
        report "appstreamcli validate" "$out"
    fi
    # Errors and warnings fail above; infos are the publisher's business but are shown.
    if grep -q '^I: ' <<<"$out"; then
        echo "$out"
    fi
    if grep -q '@[A-Z_]*@' "$metainfo"; then
        report "metainfo" "a placeholder was left unfilled: $(grep -o '@[A-Z_]*@' "$metainfo")"
    fi
else
    missing+=(appstreamcli)
fi

if command -v man >/dev/null && command -v groff >/dev/null; then
    out=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings=w -l "$source_dir/dist/zepha.1" 2>&1 >/dev/null)
    report "man --warnings" "$out"
    # The page names the version it describes; it must be the program's own.
    version=$(sed -n 's/^project(zepha VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
    if ! grep -q "^\.TH ZEPHA 1 .*\"Zepha $version\"" "$source_dir/dist/zepha.1"; then
        report "zepha.1" "its .TH line does not name Zepha $version"
    fi
else
    missing+=(man)
fi

if [[ $failed -ne 0 ]]; then
    exit 1
fi
if [[ ${#missing[@]} -ne 0 ]]; then
    source "$source_dir/tests/support/needs_tools.sh"
    cannot_run "${missing[*]}"
fi
echo "desktop entry, AppStream metadata and manual page are clean"
