#!/usr/bin/env bash
# Both screens as the window shows them at a table of sizes: the text screen
# and the picture fill the window's 4:3 area, black around, and at the
# centre of every screen pixel (or text dot) the window shows the colour the
# presentation rule gives (tests/sdl/shown.py); letters keep their strokes
# where the area is narrower than the text screen's 720 dots; full screen
# under a window manager on a 1920 x 1080 screen.
#   presentation.sh PROGRAM FONT
source "$(dirname "$0")/lib.sh"
FONT=$2
export FL_XVFB_SCREEN=1920x1080
start_x
make_maps
SEED=4242
PROMPT="Granularity(Negative val quits):"
TYPED="mmmm MMMM"
SIZES="320x240 640x480 960x720 1200x300"
reference_picture $SEED 20 'uur{snap}'

start_wm
open_tty
start_on_tty "$WORK/out" --seed $SEED --scale 1
WID=$(wait_window)

# Resized at the screen's corner, so that a screenshot takes all of it.
resize() {
  local w=${1%x*} h=${1#*x}
  xdotool windowmove "$WID" 0 0
  xdotool windowsize --sync "$WID" "$w" "$h" 2>/dev/null || xdotool windowsize "$WID" "$w" "$h"
  for _ in $(seq 50); do
    [ "$(xwininfo -id "$WID" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the window did not become $1"
}
# The window once it is SIZE and its picture stands.
sized() {
  local got
  got=$(identify -format '%wx%h' "$2")
  [ "$got" = "$1" ] || { echo "the window is $got, not $1"; return 1; }
}
shot() {
  wait_shot "$WID" "$WORK/$1.png" "$1" sized "$2"
  settled_shot "$WID" "$WORK/$1.png"
  sized "$2" "$WORK/$1.png" >/dev/null || fail "$1: the window is no longer $2"
}
text_checks() {
  python3 "$HERE/text_cells.py" rows "$WORK/$1.png" "$FONT" "0=$PROMPT$TYPED" --cursor "0,$((${#PROMPT} + ${#TYPED}))" ||
    fail "$1: the text screen"
}

# Typed once the prompt shows.
settled_shot "$WID" "$WORK/first.png"
xdotool type --delay 30 "$TYPED"
for size in $SIZES; do
  resize "$size"
  shot "text-$size" "$size"
  text_checks "text-$size"
done
# Narrower than 720 dots and wider: the letters keep their strokes.
for size in 640x480 960x720; do
  python3 "$HERE/text_cells.py" strokes "$WORK/text-$size.png" "$FONT" "0,${#PROMPT}" mmmm ||
    fail "$size: mmmm is not legible"
  python3 "$HERE/text_cells.py" strokes "$WORK/text-$size.png" "$FONT" "0,$((${#PROMPT} + 5))" MMMM ||
    fail "$size: MMMM is not legible"
done

# The picture at the same sizes and at full screen.
xdotool key --delay 30 ctrl+u 2>/dev/null || true
for _ in $(seq ${#TYPED}); do xdotool key BackSpace; done
xdotool type --delay 30 "20"
xdotool key Return Return
wait_view >/dev/null
xdotool key --delay 60 u u r
picture_checks() {
  python3 "$HERE/picture.py" shows "$WORK/$1.png" "$WORK/screen-001.png" >"$WORK/area.txt" ||
    fail "$1: $(cat "$WORK/area.txt")"
  [ "$(cat "$WORK/area.txt")" = "$2" ] || fail "$1: the picture's area is $(cat "$WORK/area.txt"), not $2"
}
for size in $SIZES; do
  resize "$size"
  shot "picture-$size" "$size"
done
picture_checks picture-320x240 320x240+0+0
picture_checks picture-640x480 640x480+0+0
picture_checks picture-960x720 960x720+0+0
picture_checks picture-1200x300 400x300+400+0
xdotool key alt+Return
shot full 1920x1080
picture_checks full 1440x1080+240+0
# The text screen at full screen too.
xdotool key Escape
wait_text_screen "$WID"
shot text-full 1920x1080
python3 "$HERE/text_cells.py" rows "$WORK/text-full.png" "$FONT" "0=$PROMPT" --cursor "0,${#PROMPT}" ||
  fail "full screen: the text screen"
echo "PASS"
