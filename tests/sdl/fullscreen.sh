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
WID=$(wait_view)
xdotool key --delay 60 u u r

# The window's size and the picture it shows, against the headless one,
# once every key before has been drawn.
check_picture() {
  wait_shot "$WID" "$WORK/shot-$1.png" "$1" shows_picture "$WORK/screen-001.png" "$2"
}
# Alt+Enter, and F1 behind it: once the help shows, the window has handled
# the Alt+Enter too (without a window manager nothing else shows it); the
# key that hides the help does nothing else.
toggle() {
  import -window "$WID" "$WORK/before.png"
  xdotool key --delay 60 alt+Return F1
  wait_shot "$WID" "$WORK/help.png" "$1: no help after Alt+Enter and F1" differs_from "$WORK/before.png"
  xdotool key Escape
}
# A window manager makes the window cover the 1280 x 1024 screen; without
# one the window keeps its size, though SDL believes otherwise.
full=960x720
[ -n "$WM" ] && full=1280x1024
check_picture windowed 960x720
toggle "one Alt+Enter"
check_picture "after one Alt+Enter" $full
toggle "two"
check_picture "after two" 960x720
echo "PASS"
