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
start_window_program "$BIN" --seed 1

ticks() { awk '{print $14 + $15}' "/proc/$APP/stat"; }
measure() {
  local t0 t1 hz
  hz=$(getconf CLK_TCK)
  t0=$(ticks); sleep "$SECONDS_EACH"; t1=$(ticks)
  awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$SECONDS_EACH" \
    'BEGIN { printf "%.2f%% of a core\n", 100 * (b - a) / hz / s }'
}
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
