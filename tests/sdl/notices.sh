#!/usr/bin/env bash
# F12, F11 and the tune tell the person at the window what became of them,
# over the picture for a few seconds and never in it: the file's full path,
# or why nothing was saved.
#   notices.sh PROGRAM FONT
source "$(dirname "$0")/lib.sh"
FONT=$2
# Room for a window wider than 4:3 and large enough for larger letters.
export FL_XVFB_SCREEN=1920x1080
start_x
make_maps
mkdir "$WORK/run"
mv "$WORK/MAPS" "$WORK/run/MAPS"
WORK_RUN=$(cd "$WORK/run" && pwd -P)

mkfifo "$WORK/in"
(cd "$WORK/run" && exec "$BIN" --seed 4242 --keys '{tune}' --tune tune.wav <"$WORK/in" >"$WORK/out" 2>"$WORK/err") &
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

# In a window wider than 4:3 the notice lies over the picture's area, as
# the key help does, and leaves the black bars beside it black.
xdotool windowsize --sync "$WID" 1400 600 2>/dev/null || xdotool windowsize "$WID" 1400 600
settled_shot "$WID" "$WORK/wide.png"
[ "$(identify -format '%wx%h' "$WORK/wide.png")" = "1400x600" ] || fail "the window is not 1400 x 600"
xdotool key F12
for _ in $(seq 50); do
  grep -q "saved screenshot screenshot-002.png" "$WORK/err" && break
  sleep 0.1
done
sleep 0.3
import -window "$WID" "$WORK/wide-notice.png"
for bar in 300x600+0+0 300x600+1100+0; do
  lit=$(/usr/bin/convert "$WORK/wide-notice.png" -crop "$bar" +repage -format '%[fx:maxima]' info:)
  [ "$lit" = "0" ] || fail "the notice lies over the black bar $bar"
done
rm "$WORK/run/screenshot-002.png"
sleep 6
xdotool windowsize --sync "$WID" 960 720 2>/dev/null || xdotool windowsize "$WID" 960 720
settled_shot "$WID" "$WORK/view.png"

# The tune is written beside the view once its playback is over; the
# picture is then the playback's top view, without the notice once it has
# gone.
xdotool key 2
wait_shot "$WID" "$WORK/playing.png" "the playback draws nothing" differs_from "$WORK/view.png"
xdotool key x
sleep 1
import -window "$WID" "$WORK/tune.png"
sleep 6
settled_shot "$WID" "$WORK/top.png"
got=$(python3 "$HERE/text_cells.py" overlay "$WORK/tune.png" "$WORK/top.png" "$FONT" | tr '\n' ' ' | sed 's/ *$//') || true
[ "$got" = "Tune saved as $WORK_RUN/tune.wav" ] || fail "the tune's notice says \"$got\""
cp "$WORK/top.png" "$WORK/view.png"

# A folder that cannot be written (root ignores the permission bits, not
# chattr): the notice names the file and its folder.
trap 'chattr -i "$WORK/run" 2>/dev/null || true; cleanup' EXIT
if [ "$(id -u)" = 0 ] && chattr +i "$WORK/run" 2>/dev/null; then
  xdotool key F12
  notice "Cannot write screenshot-002.png in $WORK_RUN: Operation not permitted"
  chattr -i "$WORK/run"
  wait_shot "$WID" "$WORK/after.png" "the notice did not go away" same_as "$WORK/view.png"
fi

# The folder gone: nothing can be saved there, and the notice says why.
rm -rf "$WORK/run"
xdotool key F12
notice "Cannot write screenshot-001.png in the current folder: No such file or directory"
grep -qx "fractal-landscape: cannot write screenshot-001.png in the current folder: No such file or directory" "$WORK/err" ||
  fail "standard error does not say what the notice said"
xdotool key Escape
answer -1
wait_exit 10
[ "$EXIT_CODE" = "3" ] || fail "the run ended with $EXIT_CODE, not 3: a file was not written"

# A recording onto a full disk (a small tmpfs, full from the start, as
# root): the notice says so as soon as a frame cannot be written, and the
# run goes on.
FULL="$WORK/full"
mkdir "$FULL"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=64k tmpfs "$FULL" 2>/dev/null; then
  trap 'umount "$FULL" 2>/dev/null || true; cleanup' EXIT
  dd if=/dev/zero of="$FULL/.filler" bs=4k >/dev/null 2>&1 || true
  rm -f "$WORK/in"
  python3 "$HERE/picture.py" maps "$WORK/run/MAPS"
  mkfifo "$WORK/in"
  (cd "$WORK/run" && exec "$BIN" --seed 4242 --record "$FULL/run.gif" <"$WORK/in" >"$WORK/out" 2>"$WORK/err") &
  APP=$!
  exec 8>"$WORK/in"
  answer 20 ""
  WID=$(wait_view)
  # A cleared screen is a new frame: the picture's frame before it is written.
  xdotool key c
  sleep 1
  import -window "$WID" "$WORK/full.png"
  sleep 6
  settled_shot "$WID" "$WORK/cleared.png"
  got=$(python3 "$HERE/text_cells.py" overlay "$WORK/full.png" "$WORK/cleared.png" "$FONT" | tr '\n' ' ' | sed 's/ *$//') || true
  [ "$got" = "Cannot write run.gif in $FULL: No space left on device" ] ||
    fail "the recording's notice says \"$got\""
  xdotool key Escape
  answer -1
  wait_exit 10
  [ "$EXIT_CODE" = "3" ] || fail "the recording's run ended with $EXIT_CODE, not 3"
  [ "$(grep -c "cannot write run.gif" "$WORK/err")" = "1" ] || fail "the failure is not told once"
fi
echo "PASS"
