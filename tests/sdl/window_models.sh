#!/usr/bin/env bash
# In the window: F11 saves the landscape as model files and says where,
# --record follows the real clock, and closing the window leaves a complete
# recording.
source "$(dirname "$0")/lib.sh"
start_x
make_maps

now_ms() { echo $(($(date +%s%N) / 1000000)); }
start_app --seed 99 --record run.gif
asked=$(now_ms)
answer 30 ""
WID=$(wait_view)
shown=$(now_ms)
xdotool key F11
for _ in $(seq 100); do
  grep -q "landscape-001.glb" "$WORK/err" 2>/dev/null && break
  sleep 0.1
done
grep -q "^saved landscape landscape-001.stl and landscape-001.glb$" "$WORK/err" ||
  fail "F11 did not say where it saved the landscape"
[ "$(stat -c %s "$WORK/landscape-001.stl")" = "4079584" ] || fail "the STL has the wrong size"
[ "$(head -c 4 "$WORK/landscape-001.glb")" = "glTF" ] || fail "the glb is not a binary glTF"
xdotool key F11
for _ in $(seq 100); do
  [ -e "$WORK/landscape-002.glb" ] && break
  sleep 0.1
done
[ -e "$WORK/landscape-002.stl" ] || fail "a second F11 did not take the next free number"

# A second and a half of colour cycling.
xdotool key plus
sleep 1.5
closing=$(now_ms)
python3 "$HERE/xclose.py" "$WID"
wait_exit 5
ended=$(now_ms)
[ "$EXIT_CODE" = "0" ] || fail "closing the window gave exit code $EXIT_CODE"
frames=$(identify "$WORK/run.gif" | wc -l) || fail "the recording is not a readable GIF"
[ "$frames" -ge 20 ] || fail "only $frames frames of colour cycling"
# The view began between the answer and the title that shows it, and ended
# between the close and the end; a frame is 2 cs.
total=$(identify -format '%T\n' "$WORK/run.gif" | awk '{s += $1} END {print s}')
least=$(((closing - shown) / 10 - 4)) most=$(((ended - asked) / 10 + 4))
[ "$total" -ge "$least" ] && [ "$total" -le "$most" ] ||
  fail "the frames last $total cs, not the $least to $most cs of the view"
echo "PASS"
