# Sourced by the suite's shell tests. A test that cannot run for want of a tool fails, naming the
# tool and what installs it; with ZEPHA_ALLOW_SKIP=1 (a developer's choice, never CI's) it exits
# 77 instead, which ctest reports as skipped and tools/run-ctest.sh lists with this reason.

# cannot_run WHAT...: end the test, as a failure or, when allowed, a skip.
cannot_run() {
    local why="needs $*, not found here; tools/install-deps.sh test installs what is missing"
    if [[ ${ZEPHA_ALLOW_SKIP:-0} == 1 ]]; then
        echo "SKIPPED: $why"
        exit 77
    fi
    echo "FAILED: $why (ZEPHA_ALLOW_SKIP=1 skips such tests instead)"
    exit 1
}

# needs_tools COMMAND...: go on only when every COMMAND is on PATH.
needs_tools() {
    local tool missing=()
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    if [[ ${#missing[@]} -gt 0 ]]; then
        cannot_run "${missing[*]}"
    fi
}
