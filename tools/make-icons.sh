#!/usr/bin/env bash
# Renders the hand-written icon dist/icons/scalable/zepha.svg into the PNG sizes a desktop asks
# for, dist/icons/NxN/zepha.png, with rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
svg=$top/dist/icons/scalable/zepha.svg
if ! command -v rsvg-convert >/dev/null 2>&1; then
    echo "make-icons: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2
    exit 1
fi
for size in 16 32 48 64 128 256; do
    mkdir -p "$top/dist/icons/${size}x${size}"
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "$top/dist/icons/${size}x${size}/zepha.png" "$svg"
done
