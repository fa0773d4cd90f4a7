#!/usr/bin/env bash
# Measures what the window costs: CPU of one core at the first prompt (the
# text screen with its blinking cursor), and in the view loop with the
# colours standing still and with them cycling, under a private Xvfb.
#   tools/window_cpu.sh [PROGRAM] [SECONDS]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=$(realpath "${1:-$ROOT/build/fractal-landscape}")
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

Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$WORK/display" >/dev/null 2>&1 &
XVFB=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$WORK/display")"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

ln -s "$ROOT/MAPS" "$WORK/MAPS"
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
