#!/usr/bin/env bash
# The window as people expect it: found by its legacy name in any locale;
# its size and place remembered in $XDG_CONFIG_HOME/fractal-landscape/ from
# one run to the next (a bad file ignored, --scale given first); at the
# questions the title keeps the last seed; under a window manager it opens
# where it was (its frame where the frame was, not a title bar lower each
# time), its minimum size holds and full screen is remembered too.
source "$(dirname "$0")/lib.sh"
start_x
make_maps
SETTINGS="$XDG_CONFIG_HOME/fractal-landscape/window"

geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}'
}
expect_geometry() {
  local got="" until=$((SECONDS + 30))
  while :; do
    got=$(geometry "$1")
    [ "$got" = "$2" ] && return 0
    [ "$SECONDS" -ge "$until" ] && fail "$3: the window is $got, not $2"
    sleep 0.1
  done
}
# Waits up to 30 s for the window to leave the geometry it had.
wait_geometry_change() {
  local until=$((SECONDS + 30))
  while [ "$(geometry "$1")" = "$2" ]; do
    [ "$SECONDS" -ge "$until" ] && fail "$3"
    sleep 0.1
  done
}
quit() {
  answer -1
  wait_exit 10
  [ "$EXIT_CODE" = "0" ] || fail "the run ended with $EXIT_CODE, not 0"
}
# The close button: it comes to the program behind the window's own events,
# so the place it keeps is the last one it was given (an answer on the
# console's pipe may overtake them).
close_window() {
  python3 "$HERE/xclose.py" "$WID"
  wait_exit 10
  [ "$EXIT_CODE" = "0" ] || fail "closing the window gave $EXIT_CODE, not 0"
}

start_app --seed 5
WID=$(wait_window)
found=$(LC_ALL=C xdotool search --name '^fractal-landscape - F1: keys$' | head -1)
[ "$found" = "$WID" ] || fail "xdotool search --name does not find the window by its legacy name"
expect_geometry "$WID" 960x720+160+152 "at first"
xdotool windowsize "$WID" 800 600
xdotool windowmove "$WID" 50 60
expect_geometry "$WID" 800x600+50+60 "moved"
answer 20 ""
wait_view >/dev/null
xdotool key Escape
wait_text_screen "$WID"
want='_NET_WM_NAME(UTF8_STRING) = "fractal-landscape — last seed 5 — F1: keys"'
title=$(window_title "$WID")
[ "$title" = "$want" ] || fail "at the questions the title is $title, not $want"
quit
[ "$(cat "$SETTINGS")" = "window 50 60 800 600 0 sharp" ] || fail "remembered: $(cat "$SETTINGS")"

rm -f "$WORK/in"
start_app --seed 5
WID=$(wait_window)
expect_geometry "$WID" 800x600+50+60 "the next run"
quit

# The scaling asked for is remembered and kept by the next run, which then
# shows the text screen at whole dots, 720 x 400 in the middle of 800 x 600.
rm -f "$WORK/in"
start_app --seed 5 --scaling whole
WID=$(wait_window)
quit
[ "$(cat "$SETTINGS")" = "window 50 60 800 600 0 whole" ] || fail "--scaling not remembered: $(cat "$SETTINGS")"
rm -f "$WORK/in"
start_app --seed 5
WID=$(wait_window)
settled_shot "$WID" "$WORK/whole.png"
top=$(python3 - "$WORK/whole.png" <<'PY'
import subprocess, sys
w, h = map(int, subprocess.check_output(["identify", "-format", "%w %h", sys.argv[1]]).split())
data = subprocess.check_output(["/usr/bin/convert", sys.argv[1], "-depth", "8", "rgb:-"])
print(next(y for y in range(h) if any(data[y * w * 3:(y + 1) * w * 3])))
PY
)
# The prompt's letters begin two dots below their cells' top.
[ "$top" = "102" ] || fail "with whole scaling remembered the text starts at row $top, not 102"
quit
grep -q ' whole$' "$SETTINGS" || fail "the remembered scaling was not kept: $(cat "$SETTINGS")"

rm -f "$WORK/in"
start_app --seed 5 --scale 1 --scaling sharp
WID=$(wait_window)
expect_geometry "$WID" 320x240+480+392 "with --scale 1"
quit

printf 'window 1 2 three\n\x01\xff' >"$SETTINGS"
rm -f "$WORK/in"
start_app --seed 5
WID=$(wait_window)
expect_geometry "$WID" 960x720+160+152 "after a bad settings file"
quit

# Under a window manager.
start_wm
rm -f "$SETTINGS"
# Where the window manager put it, then where it was moved to.
for run in first moved; do
  rm -f "$WORK/in"
  start_app --seed 5
  WID=$(wait_window)
  sleep 0.5
  if [ "$run" = moved ]; then
    before=$(geometry "$WID")
    xdotool windowmove "$WID" 100 120
    wait_geometry_change "$WID" "$before" "the window did not move"
  fi
  place=$(geometry "$WID")
  close_window
  for again in 1 2; do
    rm -f "$WORK/in"
    start_app --seed 5
    WID=$(wait_window)
    expect_geometry "$WID" "$place" "under a window manager, start $again after the $run run"
    quit
  done
done
rm -f "$WORK/in" "$SETTINGS"
start_app --seed 5
WID=$(wait_window)
xprop -id "$WID" WM_NORMAL_HINTS | grep -q "minimum size: 320 by 240" ||
  fail "no minimum size reaches the window manager: $(xprop -id "$WID" WM_NORMAL_HINTS)"
before=$(geometry "$WID")
xdotool windowsize "$WID" 100 80
wait_geometry_change "$WID" "$before" "the window manager left the window as it was"
read -r w h <<<"$(geometry "$WID" | sed 's/[x+]/ /g' | awk '{print $1, $2}')"
[ "$w" -ge 320 ] && [ "$h" -ge 240 ] || fail "the window manager made the window ${w}x$h"
xdotool key alt+Return
expect_geometry "$WID" 1280x1024+0+0 "full screen"
quit
grep -q '^window .* 1 sharp$' "$SETTINGS" || fail "full screen not remembered: $(cat "$SETTINGS")"
grep -q '^window .* 1280 1024 1$' "$SETTINGS" && fail "the full screen's size was taken for the window's"
rm -f "$WORK/in"
start_app --seed 5
WID=$(wait_window)
expect_geometry "$WID" 1280x1024+0+0 "the next run, full screen"
quit
echo "PASS"
