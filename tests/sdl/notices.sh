#!/usr/bin/env bash
# F12 and F11 tell the person at the window what became of them, over the
# picture for a few seconds and never in it: the file's full path, or why
# nothing was saved.
#   notices.sh PROGRAM FONT
source "$(dirname "$0")/lib.sh"
FONT=$2
start_x
make_maps
mkdir "$WORK/run"
mv "$WORK/MAPS" "$WORK/run/MAPS"
WORK_RUN=$(cd "$WORK/run" && pwd -P)

mkfifo "$WORK/in"
(cd "$WORK/run" && exec "$BIN" --seed 4242 <"$WORK/in" >"$WORK/out" 2>"$WORK/err") &
APP=$!
exec 8>"$WORK/in"
answer 20 ""
WID=$(wait_view)
mkdir "$WORK/ref"
ln -s "$WORK/run/MAPS" "$WORK/ref/MAPS"
headless_snapshot "$BIN" "$WORK/ref" 4242 20 "" '{snap}' >/dev/null ||
  fail "the headless reference run failed"
wait_shot "$WID" "$WORK/view.png" "the window is not the headless picture" \
  shows_picture "$WORK/ref/screen-001.png"

# The notice over the picture says $1 (it stays a few seconds).
says() {
  local got
  got=$(python3 "$HERE/text_cells.py" overlay "$2" "$WORK/view.png" "$FONT" 2>/dev/null |
    tr '\n' ' ' | sed 's/ *$//') || true
  [ "$got" = "$1" ] || { echo "it says \"$got\""; return 1; }
}
notice() {
  wait_shot "$WID" "$WORK/notice.png" "no notice \"$1\"" says "$1"
}

xdotool key F12
notice "Screenshot saved as $WORK_RUN/screenshot-001.png"
# Not in the picture: the screenshot is the screen as it was.
python3 "$HERE/picture.py" sample "$WORK/view.png" "$WORK/view.ppm"
[ "$(differing_pixels "$WORK/run/screenshot-001.png" "$WORK/view.ppm")" = "0" ] ||
  fail "the notice is in the screenshot"
# A few seconds: within the 30 s of a wait.
wait_shot "$WID" "$WORK/after.png" "the notice did not go away" same_as "$WORK/view.png"

xdotool key F11
notice "Landscape saved as $WORK_RUN/landscape-001.stl and $WORK_RUN/landscape-001.glb"
wait_shot "$WID" "$WORK/after.png" "the notice did not go away" same_as "$WORK/view.png"

# The folder gone: nothing can be saved there, and the notice says why.
rm -rf "$WORK/run"
xdotool key F12
notice "No screenshot: cannot save screenshot screenshot-001.png: No such file or directory"
xdotool key Escape
answer -1
wait_exit 10
[ "$EXIT_CODE" = "0" ] || fail "the run ended with $EXIT_CODE, not 0"
echo "PASS"
