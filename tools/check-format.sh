#!/usr/bin/env bash
# Fails when a tracked C++ file is not as clang-format (.clang-format) would write it; `make
# format` rewrites them. Exits 77, which ctest reports as skipped, without clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
    echo "format check skipped: clang-format not found (tools/install-deps.sh installs it)"
    exit 77
fi
if ! command -v git >/dev/null 2>&1 || ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "format check skipped: not a git checkout"
    exit 77
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${files[@]}"
