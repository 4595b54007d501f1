#!/usr/bin/env bash
# Measures the CPU time the window host spends while the program waits, under Xvfb: at the
# confirmation bar, and while a held left button pauses a run. A script drives the program into
# the state and then runs out, so the window is left to itself; the process's user and system
# time (all threads) is read from /proc before and after a quiet interval. The trace file must
# not grow meanwhile, which shows that no collision ran.
#
# usage: tools/measure_idle_cpu.sh ZEPHA_BINARY [SECONDS] [REPEATS]
# Prints one line per measurement and the median per state, as a share of one core.
set -euo pipefail

binary=${1:?usage: measure_idle_cpu.sh ZEPHA_BINARY [SECONDS] [REPEATS]}
seconds=${2:-10}
repeats=${3:-5}
settle_seconds=3
ticks_per_second=$(getconf CLK_TCK)

work=$(mktemp -d)
xvfb_pid=""
zepha_pid=""
cleanup() {
    [[ -n "$zepha_pid" ]] && kill "$zepha_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
display=99
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    DISPLAY=":$display" xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
done
export DISPLAY=":$display"

# The form for a movement run; the collision count decides how long a run could go on.
form() { printf 'type 1\\n1\\n0.05\\n0\\n0\\n0\\n1\\n%s\\n\n' "$1"; }

form 1000 >"$work/confirmation.txt"
{
    form 1000000
    echo "key enter"
    echo "polls 30"
    echo "down"
} >"$work/held_button.txt"

# user + system ticks of the whole process (every thread): fields 14 and 15 after the name.
cpu_ticks() {
    local stat
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    read -r -a fields <<<"$stat"
    echo $((fields[11] + fields[12]))
}

measure() {
    local state=$1
    "$binary" --seed 1 --scale "${ZEPHA_MEASURE_SCALE:-2}" --script "$work/$state.txt" --trace "$work/trace" \
        >"$work/out.log" 2>&1 &
    zepha_pid=$!
    sleep "$settle_seconds"
    if ! kill -0 "$zepha_pid" 2>/dev/null; then
        echo "$state: the program ended early:" >&2
        cat "$work/out.log" >&2
        exit 1
    fi
    local bytes_before ticks_before ticks_after bytes_after
    bytes_before=$(stat -c %s "$work/trace")
    ticks_before=$(cpu_ticks "$zepha_pid")
    sleep "$seconds"
    ticks_after=$(cpu_ticks "$zepha_pid")
    bytes_after=$(stat -c %s "$work/trace")
    kill "$zepha_pid"
    wait "$zepha_pid" 2>/dev/null || true
    zepha_pid=""
    if [[ "$bytes_before" != "$bytes_after" ]]; then
        echo "$state: the program kept writing ($bytes_before -> $bytes_after bytes); not waiting" >&2
        exit 1
    fi
    local ticks=$((ticks_after - ticks_before))
    # Per mille of one core, to keep the arithmetic in whole numbers.
    echo $((ticks * 1000 * 10 / (ticks_per_second * seconds * 10)))
    echo "$state: $ticks ticks in ${seconds} s" >&2
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for state in confirmation held_button; do
    results=()
    for _ in $(seq "$repeats"); do
        results+=("$(measure "$state")")
    done
    per_mille=$(printf '%s\n' "${results[@]}" | median)
    printf '%s: median %d.%d%% of one core over %d s (runs: %s per mille)\n' "$state" \
        $((per_mille / 10)) $((per_mille % 10)) "$seconds" "${results[*]}"
done
