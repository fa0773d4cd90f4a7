#!/usr/bin/env bash
# The web page's tests in Debian's chromium: installs the pinned npm
# packages when missing, then runs them against build-web/site and the
# native program in build/.
#   tests/web/run.sh [site dir] [native program]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
site="$(realpath "${1:-$repo/build-web/site}")"
native="$(realpath "${2:-$repo/build/fractal-landscape}")"

if [ ! -d "$here/node_modules" ] || [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
cd "$repo"
FL_SITE="$site" FL_NATIVE="$native" node --test --test-concurrency=1 "$here/page.test.mjs"
