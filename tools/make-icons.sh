#!/usr/bin/env bash
# Renders the hand-written icon dist/icons/scalable/zepha.svg into the PNG sizes a desktop asks
# for, dist/icons/NxN/zepha.png (192 and 512 for the page's web app manifest too), and the
# page's maskable icon dist/icons/maskable/zepha.png: the same drawing at 70% on a full square
# of the title bar's navy, so that a launcher's circle or rounded square cuts only background.
# With rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
svg=$top/dist/icons/scalable/zepha.svg
if ! command -v rsvg-convert >/dev/null 2>&1; then
    echo "make-icons: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2
    exit 1
fi
for size in 16 32 48 64 128 192 256 512; do
    mkdir -p "$top/dist/icons/${size}x${size}"
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "$top/dist/icons/${size}x${size}/zepha.png" "$svg"
done
# The drawing's elements, without the outer svg element, its title and comments.
drawing=$(sed -e '1,/<svg /d' -e '/<\/svg>/,$d' -e '/<title>/d' "$svg")
mkdir -p "$top/dist/icons/maskable"
rsvg-convert --width 512 --height 512 --format png \
    --output "$top/dist/icons/maskable/zepha.png" <<MASKABLE
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <rect width="256" height="256" fill="#0000AA"/>
  <g transform="translate(38.4 38.4) scale(0.7)">
$drawing
  </g>
</svg>
MASKABLE
