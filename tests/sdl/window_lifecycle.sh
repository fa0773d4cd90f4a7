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
# The title names the palette on the screen: the default, the file that a
# name typed in another case found, and each catalogue step.
expect_title() {
  wait_title "$WID" "fractal-landscape — granularity $1, $2, seed 99 — seed=99&g=$1&palette=$2&view=0,0,0&cycle=0 — F1: keys"
}
expect_title 20 VOLCANO
# From ROYAL, "]" loads TOPO; "[" twice goes back past ROYAL to PLASMA.
xdotool key bracketright
expect_title 20 TOPO
xdotool key --delay 60 bracketleft bracketleft
expect_title 20 PLASMA

xdotool key Escape
wait_window_gone
for _ in $(seq 50); do
  [ "$(grep -o Granularity "$WORK/out" | wc -l)" = "2" ] && break
  sleep 0.1
done
[ "$(grep -o Granularity "$WORK/out" | wc -l)" = "2" ] || fail "no second prompt after Escape"

answer 30 topo
WID=$(wait_window)
expect_title 30 TOPO
import -window "$WID" "$WORK/view.png"
xdotool key 2
wait_shot "$WID" "$WORK/playing.png" "the playback draws nothing" differs_from "$WORK/view.png"
kill -0 "$APP" || fail "the program ended during the playback"
python3 "$HERE/xclose.py" "$WID"
wait_exit 3
[ "$EXIT_CODE" = "0" ] || fail "closing the window gave exit code $EXIT_CODE, not 0"
echo "PASS"
