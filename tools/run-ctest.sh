#!/usr/bin/env bash
# Runs a build folder's suite with ctest and then names every test that did not run, with the
# reason the test gave, so that a skip is never silent. Exits with ctest's status.
# Usage: tools/run-ctest.sh BUILD_DIR [JOBS [CTEST_ARGUMENTS...]]
set -uo pipefail
build=${1:?usage: tools/run-ctest.sh BUILD_DIR [JOBS [CTEST_ARGUMENTS...]]}
jobs=${2:-2}
shift $(($# < 2 ? $# : 2))
report=ctest-report.xml

status=0
(cd "$build" && ctest --output-on-failure -j "$jobs" --output-junit "$report" "$@") || status=$?

python3 - "$build/$report" "$build" <<'EOF' || true
import sys
import xml.etree.ElementTree as ElementTree

try:
    cases = ElementTree.parse(sys.argv[1]).getroot().iter("testcase")
except (OSError, ElementTree.ParseError) as error:
    print(f"run-ctest: no report of skipped tests ({error})")
    sys.exit(0)

def reason(output):
    # GoogleTest frames its own lines in brackets; a shell test's reason is its own output.
    lines = [line.strip() for line in output.splitlines()]
    words = [line for line in lines if line and not line.startswith(("[", "Running main()", "Note: "))
             and not line.endswith(": Skipped")]
    return words[-1] if words else "(no reason given)"

skipped = [(case.get("name"), reason(case.findtext("system-out") or ""))
           for case in cases if case.get("status") == "notrun"]
if skipped:
    print(f"{len(skipped)} test(s) skipped in {sys.argv[2]}:")
    for name, why in skipped:
        print(f"  {name}: {why}")
EOF
exit "$status"
