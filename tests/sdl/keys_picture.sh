#!/usr/bin/env bash
# Keys typed into the window act as the key table says, and the window shows
# exactly the headless picture: letters, shifted symbols, arrows and Insert
# turn and redraw the landscape, F12 saves the screen under a free name, F3
# sets the colours cycling forwards and Alt+X backwards, Ctrl+C is the break
# key.
source "$(dirname "$0")/lib.sh"
start_x
make_maps

SEED=4242
# u, U: about x +11 each; (: about z -11; Up (scan 48h, "H"): about y -11;
# Right (4Dh, "M"): nothing; Insert (52h, "R"): clear and draw again.
reference_picture $SEED 20 'uU({up}{right}{ins}{snap}'

start_app --seed $SEED
answer 20 ""
WID=$(wait_view)
xdotool key --delay 60 u U parenleft Up Right Insert
wait_shot "$WID" "$WORK/shot.png" "the window is not the headless picture" \
  shows_picture "$WORK/screen-001.png"

# A name already taken is never written over.
: >"$WORK/screenshot-001.png"
xdotool key F12
for _ in $(seq 50); do
  grep -q "saved screenshot" "$WORK/err" && break
  sleep 0.1
done
grep -qx "saved screenshot screenshot-002.png" "$WORK/err" || fail "F12 reported no saved screenshot-002.png"
[ ! -s "$WORK/screenshot-001.png" ] || fail "F12 wrote over screenshot-001.png"
diff=$(differing_pixels "$WORK/screenshot-002.png" "$WORK/screen-001.png")
[ "$diff" = "0" ] || fail "the F12 screenshot differs from the screen in $diff pixels"
identify -verbose "$WORK/screenshot-002.png" | grep -q "png:pHYs: x_res=6, y_res=5" ||
  fail "the F12 screenshot has no 6:5 pixel aspect"

# F3 is 0 and then 3Dh, which is "=": the colours turn one place per pass.
# (Once the notice of the screenshot has gone from over the picture.)
wait_shot "$WID" "$WORK/shot.png" "the notice of the screenshot stays" \
  shows_picture "$WORK/screen-001.png"
xdotool key F3
# How far the colours of the window's picture have turned from the
# headless one's.
turned() {
  python3 "$HERE/picture.py" sample "$1" "$1.ppm" &&
    python3 "$HERE/picture.py" rotation "$1.ppm" "$WORK/screen-001.png"
}
forwards() {
  local turn
  turn=$(turned "$1") || { echo "the screen is not the turned picture"; return 1; }
  [ "$turn" -ge 1 ] && [ "$turn" -le 127 ] || { echo "turned by $turn places"; return 1; }
}
wait_shot "$WID" "$WORK/cycling.png" "F3 did not turn the colours forwards" forwards

# Alt+X is 0 and 2Dh, "-", twice: from +1 to -1, the colours turn back.
# Alt+C is 0 and 2Eh, "."; the "c" that the system may also type must not
# reach the program, or the screen would be cleared.
# Each screenshot against the one before: the colours have gone back.
xdotool key --delay 60 alt+x alt+x alt+c
turned "$WORK/cycling.png" >"$WORK/last-turn"
backwards() {
  local turn step
  turn=$(turned "$1") || { echo "the screen is not the turned picture"; return 1; }
  step=$(((turn - $(cat "$WORK/last-turn") + 255) % 255))
  echo "$turn" >"$WORK/last-turn"
  [ "$step" -ge 128 ] || { echo "turned by $step places"; return 1; }
}
wait_shot "$WID" "$WORK/back.png" "after Alt+X twice the colours do not turn backwards" backwards

xdotool key ctrl+c
wait_exit 10
[ "$EXIT_CODE" = "255" ] || fail "Ctrl+C ended the program with $EXIT_CODE, not 255"
tail -c 3 "$WORK/out" | cmp -s - <(printf '^C\n') || fail "no ^C on the console after Ctrl+C"
echo "PASS"
