#!/usr/bin/env bash
# The page's server test under python3, which fails, naming python3, where it is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/needs_tools.sh"
needs_tools python3
exec python3 "$here/serve_test.py"
