#!/usr/bin/env bash
# Measures what the window costs: CPU of one core at the first prompt (the
# text screen with its blinking cursor), and in the view loop with the
# colours standing still, with them cycling, and with them cycling while F9
# records a video (the encoder's thread included), under a private Xvfb.
#   tools/window_cpu.sh [PROGRAM] [SECONDS]
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
BIN=$(realpath "${1:-$FL_ROOT/build/fractal-landscape}")
SECONDS_EACH=${2:-10}
WORK=$(mktemp -d)
APP="" XVFB=""
cleanup() {
  [ -n "$APP" ] && kill -TERM "$APP" 2>/dev/null || true
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null || true
  exec 8>&- 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

start_xvfb "$WORK" || { echo "window_cpu: Xvfb did not start" >&2; exit 1; }
export SDL_AUDIODRIVER=dummy

# The shipped palettes only, never installed ones.
link_maps "$WORK"
export FRACTAL_LANDSCAPE_NO_DATA_DIRS=1
mkfifo "$WORK/in"
(cd "$WORK" && exec "$BIN" --seed 1 <"$WORK/in" >/dev/null 2>"$WORK/err") &
APP=$!
exec 8>"$WORK/in"

ticks() { awk '{print $14 + $15}' "/proc/$APP/stat"; }
measure() {
  local t0 t1 hz
  hz=$(getconf CLK_TCK)
  t0=$(ticks); sleep "$SECONDS_EACH"; t1=$(ticks)
  awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$SECONDS_EACH" \
    'BEGIN { printf "%.2f%% of a core\n", 100 * (b - a) / hz / s }'
}
WID=$(timeout 20 xdotool search --sync --onlyvisible --pid "$APP" | head -1)
sleep 1
printf 'at the prompt:          '; measure
printf '20\n\n' >&8
sleep 2
printf 'colours standing still: '; measure
xdotool key --window "$WID" plus
printf 'colours cycling:        '; measure
xdotool key --window "$WID" F9
printf 'cycling, F9 recording:  '; measure
xdotool key --window "$WID" F9
for _ in $(seq 100); do grep -q '^saved recording\|cannot write' "$WORK/err" && break; sleep 0.1; done
grep '^saved recording\|cannot write' "$WORK/err"
