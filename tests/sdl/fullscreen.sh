#!/usr/bin/env bash
# Alt+Enter twice, with and without a window manager: whatever became of the
# request, the window shows the whole picture, letterboxed into what the
# window really is, exactly the headless picture.
#   fullscreen.sh PROGRAM [wm|nowm] [RENDERER]
# RENDERER: the SDL renderer (default software); OpenGL draws from the
# bottom-left corner, the others from the top-left.
source "$(dirname "$0")/lib.sh"
WM=""
if [ "${2:-}" = "wm" ]; then
  need openbox
fi
start_x
make_maps
if [ -n "${3:-}" ]; then
  export SDL_RENDER_DRIVER=$3
  unset SDL_FRAMEBUFFER_ACCELERATION
fi
if [ "${2:-}" = "wm" ]; then
  start_wm
fi

SEED=4242
reference_picture $SEED 20 'uur{snap}'

start_app --seed $SEED
answer 20 ""
WID=$(wait_window)
xdotool key --delay 60 u u r

# The window's size, then the picture it shows, against the headless one.
check_picture() {
  settled_shot "$WID" "$WORK/shot-$1.png"
  local size
  size=$(identify -format '%wx%h' "$WORK/shot-$1.png")
  [ "$size" = "$2" ] || fail "$1: the window is $size, not $2"
  python3 "$HERE/picture.py" sample "$WORK/shot-$1.png" "$WORK/shown-$1.ppm"
  local diff
  diff=$(differing_pixels "$WORK/shown-$1.ppm" "$WORK/screen-001.png")
  [ "$diff" = "0" ] || fail "$1: the window ($size) differs from the headless picture in $diff pixels"
}
# A window manager makes the window cover the 1280 x 1024 screen; without
# one the window keeps its size, though SDL believes otherwise.
full=960x720
[ -n "$WM" ] && full=1280x1024
check_picture windowed 960x720
xdotool key alt+Return
sleep 1
check_picture "after one Alt+Enter" $full
xdotool key alt+Return
sleep 1
check_picture "after two" 960x720
echo "PASS"
