#!/usr/bin/env bash
# desktop-file-validate prints errors, warnings and hints and fails only on
# errors; any line at all fails here.
set -euo pipefail
command -v desktop-file-validate >/dev/null || { echo "SKIP: desktop-file-validate is not installed"; exit 77; }
report=$(desktop-file-validate "$1" 2>&1) || true
[ -z "$report" ] || { echo "FAIL: $report" >&2; exit 1; }
echo "PASS"
