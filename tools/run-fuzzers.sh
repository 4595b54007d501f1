#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/) in BUILD_DIR with Clang and runs each for SECONDS on
# its committed corpus, JOBS at a time. Fails when a target finds an input that breaks its
# invariant; the input is kept in BUILD_DIR/fuzz/findings/. Fails, saying why, without Clang's
# libFuzzer, unless ZEPHA_ALLOW_SKIP=1 lets it skip.
# Usage: tools/run-fuzzers.sh BUILD_DIR SECONDS [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: tools/run-fuzzers.sh BUILD_DIR SECONDS [JOBS]}
seconds=${2:?usage: tools/run-fuzzers.sh BUILD_DIR SECONDS [JOBS]}
jobs=${3:-2}
compiler=${FUZZ_CXX:-clang++-14}
targets=(console_stream script_parser line_input text_drawing primitives command_line
    ensemble_arguments settings whole_number font_image font_subset png_reader)

# Missing tools end the run as a failure, or a skip when ZEPHA_ALLOW_SKIP=1 asks for one.
cannot_fuzz() {
    if [[ ${ZEPHA_ALLOW_SKIP:-0} == 1 ]]; then
        echo "fuzz: SKIPPED: $*"
        exit 0
    fi
    echo "fuzz: FAILED: $* (ZEPHA_ALLOW_SKIP=1 skips the fuzzers instead)"
    exit 1
}
if ! command -v "$compiler" >/dev/null 2>&1; then
    cannot_fuzz "$compiler not found; tools/install-deps.sh test installs clang-14 and libclang-rt-14-dev"
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
    >"$probe/probe.cpp"
if ! "$compiler" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
    >"$probe/log" 2>&1; then
    sed 's/^/  /' "$probe/log" | head -5
    cannot_fuzz "$compiler cannot link libFuzzer; tools/install-deps.sh test installs libclang-rt-14-dev"
fi

if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$compiler" \
        -DZEPHA_FUZZ=ON -DZEPHA_SDL=OFF >/dev/null
fi
cmake --build "$build" --target zepha_fuzzers -j "$jobs"

# A report from either sanitizer ends the run as a finding; leaks are checked too.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

out="$build/fuzz"
mkdir -p "$out/findings"
run_one() {
    local target=$1
    # New inputs go to the first folder, so the committed corpus is only read.
    mkdir -p "$out/corpus/$target"
    local dictionary=()
    if [[ -f "tests/fuzz/$target.dict" ]]; then
        dictionary=(-dict="tests/fuzz/$target.dict")
    fi
    "$out/fuzz_$target" -max_total_time="$seconds" -max_len=1024 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$out/findings/$target-" "${dictionary[@]}" \
        "$out/corpus/$target" "tests/fuzz/corpus/$target" >"$out/$target.log" 2>&1
}

pids=()
for target in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do
        wait -n || true
    done
    run_one "$target" &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    status=0
    wait "${pids[$i]}" || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$target.log" | tail -1)
    if ((status == 0)); then
        printf 'fuzz: %-18s %10s executions in %ss, no invariant broken\n' "$target" "${runs:-?}" \
            "$seconds"
    else
        failed=1
        printf 'fuzz: %-18s FAILED after %s executions (status %d); log %s\n' "$target" \
            "${runs:-?}" "$status" "$out/$target.log"
        grep -E 'invariant failed|runtime error|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)' \
            -A1 "$out/$target.log" | head -8 | sed 's/^/  /'
        grep -E '^artifact_prefix|Test unit written to' "$out/$target.log" | sed 's/^/  /'
    fi
done
exit "$failed"
