#!/usr/bin/env bash
# Makes the page's share preview (its Open Graph image) from a landscape the
# program draws itself, the README's example, shown at the screen's 4:3 (its
# pixels 6:5), into src/platform/web/page/share.png.  Needs ImageMagick.
#   tools/make_share_image.sh [PROGRAM]
# PROGRAM defaults to build/fractal-landscape.
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
program=$(realpath "${1:-$FL_ROOT/build/fractal-landscape}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

headless_snapshot "$program" "$scratch" 4242 30 LANDSCAP 'uur{snap}' >/dev/null
# Each pixel repeated, not blended: the screen's own 256 colours, as a
# palette PNG a third the size of a blended one.
convert "$scratch/screen-001.png" -sample 200%x240% -strip -define png:exclude-chunks=date,time \
  "PNG8:$FL_ROOT/src/platform/web/page/share.png"
ls -l "$FL_ROOT/src/platform/web/page/share.png"
