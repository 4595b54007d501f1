#!/usr/bin/env bash
# Fails when a tracked C++ file is not as clang-format (.clang-format) would write it; `make
# format` rewrites them. Fails, naming the tool, without clang-format or git.
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/support/needs_tools.sh
needs_tools clang-format git
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    cannot_run "a git checkout (the tracked files are the ones checked)"
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${files[@]}"
