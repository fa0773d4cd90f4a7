#!/usr/bin/env bash
# The web page's tests in Debian's chromium, against build-web/site and the
# native program in build/ (whose headless pictures they must equal).
#   tests/web/run.sh [site dir] [native program]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
site="$(realpath "${1:-$repo/build-web/site}")"
native="$(realpath "${2:-$repo/build/fractal-landscape}")"

"$here/install.sh"
cd "$repo"
FL_SITE="$site" FL_NATIVE="$native" node --test "$here/page.test.mjs" "$here/every_hand.test.mjs" "$here/controls.test.mjs" "$here/share.test.mjs" "$here/offline.test.mjs" "$here/files.test.mjs" "$here/monitor.test.mjs"
