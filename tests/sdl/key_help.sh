#!/usr/bin/env bash
# F1 in the smallest window: the key help fits inside it, whole, rather than
# being cut off at its edges; the key that hides it does nothing else, so
# Escape leaves the view standing; a click hides it too.
source "$(dirname "$0")/lib.sh"
start_x
make_maps

reference_picture 4242 20 '{snap}'
start_app --seed 4242 --scale 1
answer 20 ""
WID=$(wait_view)
wait_shot "$WID" "$WORK/view.png" "the window does not show the headless picture" \
  shows_by_rule "$WORK/screen-001.png"
size=$(identify -format '%wx%h' "$WORK/view.png")
[ "$size" = "320x240" ] || fail "the window is $size, not 320x240"

help_box() {
  xdotool key F1
  wait_shot "$WID" "$WORK/help.png" "F1 showed nothing" differs_from "$WORK/view.png"
  settled_shot "$WID" "$WORK/help.png"
  box=$(python3 "$HERE/picture.py" changed "$WORK/view.png" "$WORK/help.png")
  [ -n "$box" ] || fail "F1 showed nothing"
  read -r x y w h <<<"$box"
  # Taller than wide, as the help is: cut to the window it would fill it.
  [ "$x" -gt 20 ] && [ $((x + w)) -lt 300 ] && [ "$h" -gt "$w" ] && [ "$y" -ge 0 ] &&
    [ $((y + h)) -le 240 ] || fail "the help covers $w x $h at $x,$y of the 320 x 240 window"
}
help_box
xdotool key Escape
wait_shot "$WID" "$WORK/after.png" "Escape did not just hide the help" same_as "$WORK/view.png"
# Once F1 shows the help again, the Escape before it has been handled.
help_box
[[ "$(window_title "$WID")" == *granularity* ]] || fail "Escape hid the help and left the view"
xdotool mousemove --window "$WID" 160 120 click 1
wait_shot "$WID" "$WORK/clicked.png" "a click did not hide the help" same_as "$WORK/view.png"

xdotool key Escape
wait_text_screen "$WID"
answer -1
wait_exit 10
[ "$EXIT_CODE" = "0" ] || fail "the run ended with $EXIT_CODE, not 0"
echo "PASS"
