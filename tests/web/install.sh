#!/usr/bin/env bash
# Installs the browser tests' npm packages, pinned by package-lock.json, when
# they are missing or older than the lock.  Nothing here downloads a browser:
# the tests drive Debian's chromium.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -f "$here/node_modules/.package-lock.json" ] ||
   [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
