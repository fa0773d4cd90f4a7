#!/usr/bin/env bash
# The window's screenshots in docs/: a view at 960 x 720 (the window as it
# first opens) and at 1280 x 720 (wider than 4:3, black beside the area),
# under a private Xvfb.
#   tools/window_shots.sh [PROGRAM]
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
BIN=$(realpath "${1:-$FL_ROOT/build/fractal-landscape}")
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
start_window_program "$BIN" --seed 4242 --scale 3
printf '30\nLANDSCAP\n' >&8
sleep 2
xdotool key --window "$WID" --delay 100 u u r
for size in 960x720 1280x720; do
  xdotool windowmove "$WID" 0 0
  xdotool windowsize "$WID" "${size%x*}" "${size#*x}"
  sleep 1.5
  import -window "$WID" "$FL_ROOT/docs/window-$size.png"
  echo "docs/window-$size.png"
done
