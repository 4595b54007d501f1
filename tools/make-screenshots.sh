#!/usr/bin/env bash
# Regenerates the README's pictures: a finished run of each display mode, headless, seed 1234,
# in Japanese and in English.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
zepha=$(realpath "${ZEPHA:-$top/build/zepha}")
out=$top/docs/images
mkdir -p "$out"
cd "$out"
# The text command waits until the run has ended, so the shot shows the finished run.
"$zepha" --headless --seed 1234 --lang ja --script - <<'SCRIPT' || [ $? -eq 3 ]
type 1\n10\n5\n1\n90\n0\n1\n1000\n
type y
text /dev/null
shot movement.png
SCRIPT
"$zepha" --headless --seed 1234 --lang ja --script - <<'SCRIPT' || [ $? -eq 3 ]
type 1\n10\n5\n1\n0\n0\n2\n
type y
text /dev/null
shot split.png
SCRIPT
# The same runs in English.
"$zepha" --headless --seed 1234 --lang en --script - <<'SCRIPT' || [ $? -eq 3 ]
type 1\n10\n5\n1\n90\n0\n1\n1000\n
type y
text /dev/null
shot movement-en.png
SCRIPT
"$zepha" --headless --seed 1234 --lang en --script - <<'SCRIPT' || [ $? -eq 3 ]
type 1\n10\n5\n1\n0\n0\n2\n
type y
text /dev/null
shot split-en.png
SCRIPT
