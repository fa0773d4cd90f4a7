#!/usr/bin/env bash
# With --terminal the window belongs to the graphics mode: hidden while the
# console asks on the terminal, shown with the picture, its title telling the
# landscape, gone on Escape, back for the next view; closing it ends the
# program at once with exit code 0, even in the middle of an hour-long
# playback.
source "$(dirname "$0")/lib.sh"
start_x
make_maps
# The renderer SDL picks by itself, as a user gets it.
unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION

start_app --terminal --seed 99
for _ in $(seq 100); do
  grep -q "Granularity" "$WORK/out" 2>/dev/null && break
  sleep 0.1
done
grep -q "Granularity" "$WORK/out" || fail "no prompt"
sleep 0.5
window_visible && fail "a window is shown while the console asks"

answer 20 ""
WID=$(wait_window)
geometry=$(xwininfo -id "$WID" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$geometry" = "960x720" ] || fail "the window is $geometry, not 960x720"
for _ in $(seq 50); do
  title=$(xprop -id "$WID" _NET_WM_NAME)
  [[ "$title" == *granularity* ]] && break
  sleep 0.1
done
[ "$title" = '_NET_WM_NAME(UTF8_STRING) = "fractal-landscape — granularity 20, VOLCANO, seed 99 — F1: keys"' ] ||
  fail "title: $title"

xdotool key Escape
wait_window_gone
for _ in $(seq 50); do
  [ "$(grep -o Granularity "$WORK/out" | wc -l)" = "2" ] && break
  sleep 0.1
done
[ "$(grep -o Granularity "$WORK/out" | wc -l)" = "2" ] || fail "no second prompt after Escape"

answer 30 ""
WID=$(wait_window)
xdotool key 2
sleep 1
kill -0 "$APP" || fail "the program ended during the playback"
python3 "$HERE/xclose.py" "$WID"
wait_exit 3
[ "$EXIT_CODE" = "0" ] || fail "closing the window gave exit code $EXIT_CODE, not 0"
echo "PASS"
