#!/usr/bin/env bash
# The mouse in a real window, without --live: a drag across turns the
# landscape about the vertical axis and a drag up tilts it, one step per 10
# of the picture's 320 pixels across, drawn at once; the wheel rolls it; the
# picture is then exactly the headless one after the same keys and "r".  A
# drag on the text screen turns nothing.
source "$(dirname "$0")/lib.sh"
start_x
make_maps

SEED=4242
# In the 960-pixel-wide picture: right 66 px, two steps, "k k"; up 33 px,
# one, "u"; a notch of the wheel away from the user: "9".
reference_picture $SEED 30 'kku9r{snap}'

start_app --seed $SEED
WID=$(wait_window)
# On the text screen: nothing to turn, the first view starts at rest.
xdotool mousemove --window "$WID" 300 300 mousedown 1 mousemove --window "$WID" 400 250 mouseup 1
answer 30 ""
WID=$(wait_view)
mkdir "$WORK/first"
ln -s "$WORK/MAPS" "$WORK/first/MAPS"
headless_snapshot "$BIN" "$WORK/first" $SEED 30 "" '{snap}' >/dev/null || fail "headless run failed"
wait_shot "$WID" "$WORK/first.png" "a drag on the text screen turned the landscape" \
  shows_picture "$WORK/first/screen-001.png"

xdotool mousemove --window "$WID" 400 300 mousedown 1
for x in 411 422 433 444 455 466; do
  xdotool mousemove --window "$WID" $x 300
  sleep 0.05
done
xdotool mousemove --window "$WID" 466 289
xdotool mousemove --window "$WID" 466 267
xdotool mouseup 1
xdotool click 4
wait_shot "$WID" "$WORK/shot.png" "after the drag and the wheel the window is not the headless picture" \
  shows_picture "$WORK/screen-001.png"

xdotool key Escape
answer -1
wait_exit 10
[ "$EXIT_CODE" = "0" ] || fail "the run ended with $EXIT_CODE, not 0"
echo "PASS"
