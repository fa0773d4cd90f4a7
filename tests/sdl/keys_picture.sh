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
settled_shot "$WID" "$WORK/shot.png"
python3 "$HERE/picture.py" sample "$WORK/shot.png" "$WORK/shown.ppm"
diff=$(differing_pixels "$WORK/shown.ppm" "$WORK/screen-001.png")
[ "$diff" = "0" ] || fail "the window differs from the headless picture in $diff pixels"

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
sleep 5.5
xdotool key F3
sleep 0.5
import -window "$WID" "$WORK/cycling.png"
python3 "$HERE/picture.py" sample "$WORK/cycling.png" "$WORK/cycling.ppm"
turn=$(python3 "$HERE/picture.py" rotation "$WORK/cycling.ppm" "$WORK/screen-001.png") ||
  fail "F3 did not turn the colours"
[ "$turn" -ge 1 ] && [ "$turn" -le 127 ] || fail "F3 turned the colours by $turn places, not forwards"

# Alt+X is 0 and 2Dh, "-", twice: from +1 to -1, the colours turn back.
# Alt+C is 0 and 2Eh, "."; the "c" that the system may also type must not
# reach the program, or the screen would be cleared.
xdotool key --delay 60 alt+x alt+x alt+c
sleep 0.3
turns=()
for shot in back1 back2; do
  import -window "$WID" "$WORK/$shot.png"
  python3 "$HERE/picture.py" sample "$WORK/$shot.png" "$WORK/$shot.ppm"
  turns+=("$(python3 "$HERE/picture.py" rotation "$WORK/$shot.ppm" "$WORK/screen-001.png")") ||
    fail "after Alt+X and Alt+C the screen is not the turned picture"
  sleep 0.3
done
step=$(((turns[1] - turns[0] + 255) % 255))
[ "$step" -ge 128 ] || fail "after Alt+X twice the colours turned by $step places, not backwards"

xdotool key ctrl+c
wait_exit 10
[ "$EXIT_CODE" = "255" ] || fail "Ctrl+C ended the program with $EXIT_CODE, not 255"
tail -c 3 "$WORK/out" | cmp -s - <(printf '^C\n') || fail "no ^C on the console after Ctrl+C"
echo "PASS"
