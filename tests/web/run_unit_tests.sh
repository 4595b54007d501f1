#!/usr/bin/env bash
# run_unit_tests.sh MODULES TEST...: the page's pure modules, gathered in MODULES beside their
# protocol.js, under Node.js's own test runner. Fails, naming the tool, without Node.js.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../support/needs_tools.sh
source "$top/tests/support/needs_tools.sh"
needs_tools node
modules=$1
shift
ZEPHA_PAGE_MODULES=$modules exec node --test "$@"
