#!/usr/bin/env bash
# Fails when a tracked file is not as the tree's formatters write it: the C++ as clang-format
# (.clang-format) would, the JavaScript and the page's CSS as prettier (.prettierrc) would; or
# when eslint (tools/js/eslint.config.js) finds a fault in the JavaScript. `make format` rewrites
# them. prettier and eslint are the versions tools/js/package-lock.json pins, installed there by
# npm on first use. Fails, naming the tool, without clang-format, git, node or npm.
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/support/needs_tools.sh
needs_tools clang-format git node npm
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    cannot_run "a git checkout (the tracked files are the ones checked)"
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${files[@]}"

tools/npm-ready.sh tools/js
mapfile -t scripts < <(git ls-files '*.js' '*.mjs')
mapfile -t styles < <(git ls-files '*.css')
tools/js/node_modules/.bin/prettier --check --log-level=warn "${scripts[@]}" "${styles[@]}"
tools/js/node_modules/.bin/eslint --config tools/js/eslint.config.js --max-warnings=0 "${scripts[@]}"
