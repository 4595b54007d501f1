#!/usr/bin/env bash
# The Debian package as `make deb` makes it, with cpack from this build: refused while its home
# page, screenshot address or maintainer is a placeholder (cmake/package_check.cmake), packed
# with real values, or with placeholders when ZEPHA_ALLOW_PLACEHOLDERS=1 asks for it; and what
# it carries: the copyright file in Debian's machine-readable format with the MIT licence as
# LICENSE words it and the font's origin and licence, and AppStream metadata with this release.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR CPACK DOCDIR DATADIR VERSION
# (DOCDIR and DATADIR relative to the prefix: the package puts them under /usr)
set -uo pipefail
source_dir=$1 build=$2 cpack=$3 docdir=/usr/$4 datadir=/usr/$5 version=$6
source "$source_dir/tests/support/needs_tools.sh"
needs_tools dpkg-deb dpkg-shlibdeps

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
work=$(mktemp -d "${TMPDIR:-/tmp}/zepha-package.XXXXXX")
finish() {
    if [[ $failures -eq 0 ]]; then
        rm -rf "$work"
    else
        echo "left for a look: $work"
    fi
}
trap finish EXIT

real_maintainer="Ada Lovelace <ada@lovelace.name>"
# pack NAME [cpack -D settings...]: packs into $work/NAME, its words in $work/NAME.log.
pack() {
    local name=$1
    shift
    local settings=()
    for setting in "$@"; do
        settings+=(-D "$setting")
    done
    "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/$name" "${settings[@]}" \
        >"$work/$name.log" 2>&1
}

# Each placeholder alone is refused, naming its setting, and packs nothing.
refusals=(
    "ZEPHA_PACKAGE_MAINTAINER|CPACK_PACKAGE_CONTACT=Zepha developers <zepha@localhost>"
    "ZEPHA_PACKAGE_MAINTAINER|CPACK_PACKAGE_CONTACT=someone@lovelace.name"
    "ZEPHA_PACKAGE_MAINTAINER|CPACK_PACKAGE_CONTACT=Ada <ada@example.org>"
    "ZEPHA_PACKAGE_MAINTAINER|CPACK_PACKAGE_CONTACT=Ada <ada@lovelace>"
    "ZEPHA_PACKAGE_MAINTAINER|CPACK_PACKAGE_CONTACT="
    "ZEPHA_HOMEPAGE_URL|CPACK_DEBIAN_PACKAGE_HOMEPAGE=https://example.com/zepha"
    "ZEPHA_HOMEPAGE_URL|CPACK_DEBIAN_PACKAGE_HOMEPAGE=https://www.example.org"
    "ZEPHA_HOMEPAGE_URL|CPACK_DEBIAN_PACKAGE_HOMEPAGE=http://localhost:8000/"
    "ZEPHA_HOMEPAGE_URL|CPACK_DEBIAN_PACKAGE_HOMEPAGE=zepha.invalid"
    "ZEPHA_SCREENSHOT_BASE_URL|CPACK_ZEPHA_SCREENSHOT_BASE_URL=https://zepha.test/main"
    "ZEPHA_SCREENSHOT_BASE_URL|CPACK_ZEPHA_SCREENSHOT_BASE_URL=file:///tmp"
)
for refusal in "${refusals[@]}"; do
    named=${refusal%%|*} setting=${refusal#*|}
    rm -rf "$work/refused"
    if env -u ZEPHA_ALLOW_PLACEHOLDERS "$cpack" -G DEB --config "$build/CPackConfig.cmake" \
        -B "$work/refused" -D "CPACK_PACKAGE_CONTACT=$real_maintainer" -D "$setting" \
        >"$work/refused.log" 2>&1; then
        fail "packed with $setting"
    elif ! grep -q "placeholder package settings: .*$named" "$work/refused.log"; then
        cat "$work/refused.log"
        fail "the refusal of $setting does not name $named"
    fi
    if compgen -G "$work/refused/*.deb" >/dev/null; then
        fail "a package was left with $setting"
    fi
done

# Real values pack without asking; placeholders pack when asked.
if ! env -u ZEPHA_ALLOW_PLACEHOLDERS "$cpack" -G DEB --config "$build/CPackConfig.cmake" \
    -B "$work/real" -D "CPACK_PACKAGE_CONTACT=$real_maintainer" >"$work/real.log" 2>&1; then
    cat "$work/real.log"
    fail "real settings were refused"
fi
if ! ZEPHA_ALLOW_PLACEHOLDERS=1 pack allowed "CPACK_PACKAGE_CONTACT=Zepha developers <zepha@localhost>"; then
    cat "$work/allowed.log"
    fail "placeholders were refused although ZEPHA_ALLOW_PLACEHOLDERS=1"
elif ! grep -q "packing placeholders as asked" "$work/allowed.log"; then
    fail "placeholders packed without a warning"
fi

deb=$(compgen -G "$work/real/*.deb" | head -n 1)
if [[ -z $deb ]]; then
    fail "no package made"
    exit 1
fi
[[ $(dpkg-deb -f "$deb" Maintainer) == "$real_maintainer" ]] ||
    fail "Maintainer is '$(dpkg-deb -f "$deb" Maintainer)'"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "Version is not $version"
dpkg-deb -x "$deb" "$work/root"

copyright=$work/root$docdir/copyright
if [[ ! -f $copyright ]]; then
    fail "no $docdir/copyright in the package"
else
    [[ $(head -n 1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
        fail "the copyright file does not begin with the machine-readable format's line"
    for line in "Files: *" "License: MIT" "Files: assets/font/*" "License: public-domain" \
        "Copyright: 2027 Zepha developers"; do
        grep -qxF "$line" "$copyright" || fail "the copyright file lacks '$line'"
    done
    grep -q "Shinonome" "$copyright" || fail "the copyright file does not name the font's origin"
    grep -q "xfonts-shinonome" "$copyright" || fail "the copyright file does not name the font's package"
    # The MIT licence's text, its continuation lines unindented and "." made empty again, is
    # LICENSE's.
    awk '/^License: MIT$/ { within = 1; next } within && /^ / { print; next } { within = 0 }' \
        "$copyright" | sed 's/^ //; s/^\.$//' >"$work/mit.txt"
    if ! diff -u "$source_dir/LICENSE" "$work/mit.txt" >"$work/mit.diff"; then
        cat "$work/mit.diff"
        fail "the copyright file's MIT text is not LICENSE's"
    fi
    # Every paragraph's continuation lines are indented, and no line is blank inside one.
    if grep -n '^[^ A-Z]' "$copyright"; then
        fail "lines above neither begin a field nor continue one"
    fi
fi
[[ -f $work/root$docdir/LICENSE ]] || fail "no LICENSE in $docdir"

metainfo=$work/root$datadir/metainfo/io.github.zepha.Zepha.metainfo.xml
grep -q "<project_license>MIT</project_license>" "$metainfo" ||
    fail "the metadata's project_license is not MIT"
grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\"/>" "$metainfo" ||
    fail "the metadata has no release $version with its date"

if [[ $failures -ne 0 ]]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "the package is refused with placeholders and carries its copyright and release"
