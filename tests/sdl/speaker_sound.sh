#!/usr/bin/env bash
# The speaker through SDL's disk audio driver, so no sound card is needed:
# "2" plays the landscape, and the recording holds the notes of the tone log
# at the timer's pitch; Escape silences it.  SIGTERM at the prompt ends the
# run with exit code 0.
source "$(dirname "$0")/lib.sh"
start_x
make_maps

start_app --seed 7 --tone-log "$WORK/tones.log"
answer 20 ""
WID=$(wait_view)
xdotool key 2
sleep 1.5
xdotool key Escape
wait_text_screen "$WID"
for _ in $(seq 100); do
  [ "$(grep -o Granularity "$WORK/out" | wc -l)" = "2" ] && break
  sleep 0.1
done
[ "$(grep -o Granularity "$WORK/out" | wc -l)" = "2" ] || fail "no second prompt after Escape"
kill -TERM "$APP"
wait_exit 5
[ "$EXIT_CODE" = "0" ] || fail "SIGTERM at the prompt gave exit code $EXIT_CODE, not 0"

[ "$(tail -1 "$WORK/tones.log" | awk '{print $2}')" = "silence" ] || fail "the tone log does not end in silence"
python3 "$HERE/sound.py" "$WORK/audio.raw" 48000 "$WORK/tones.log" || fail "the recorded sound is wrong"
echo "PASS"
