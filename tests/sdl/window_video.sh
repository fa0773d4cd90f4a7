#!/usr/bin/env bash
# In the window: F9 starts and stops recording-NNN.webm, told on standard
# error (and in notices), the file holds the pictures and the sound for as long as
# it recorded, starting from the picture on the screen (F9 does not clear
# it), and closing the window while F9 records leaves a complete file.
source "$(dirname "$0")/lib.sh"
need ffprobe
start_x
make_maps

# Waits up to 20 s for a line on standard error.
wait_err() {
  for _ in $(seq 200); do
    grep -q "$1" "$WORK/err" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "standard error never said: $1"
}

# The longer of a file's streams, in seconds, and what they are.
streams() { ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$1" | sort | tr '\n' ' '; }
seconds() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }

start_app --seed 99
answer 30 ""
WID=$(wait_view)
xdotool key plus
now_ms() { echo $(($(date +%s%N) / 1000000)); }
asked=$(now_ms)
xdotool key F9
wait_err "^recording recording-001.webm$"
begun=$(now_ms)
sleep 2
stopping=$(now_ms)
xdotool key F9
# On a busy machine the encoder may fall behind, and the line says how many
# pictures it repeated.
wait_err "^saved recording recording-001.webm\( ([0-9]* pictures repeated: the encoder fell behind)\)\?$"
saved=$(now_ms)
[ "$(streams "$WORK/recording-001.webm")" = "opus vp9 " ] ||
  fail "recording-001.webm holds $(streams "$WORK/recording-001.webm")"
length=$(seconds "$WORK/recording-001.webm")
# Between the F9s: from when it was told to when the other was pressed, at
# the least; from the first press to the file's saving at the most.
least=$(((stopping - begun) / 1000 - 1)) most=$(((saved - asked) / 1000 + 1))
awk -v s="$length" -v a="$least" -v b="$most" 'BEGIN { exit !(s >= a && s <= b) }' ||
  fail "recording-001.webm lasts $length s, not the $least to $most s between the F9s"
# F9 is 0 and then 43h, the key table's "C", but in the window it only
# records: the landscape stays on the screen, in the video's last frames too.
drawn=$(ffmpeg -v error -sseof -0.5 -i "$WORK/recording-001.webm" -frames:v 1 -f rawvideo \
  -pix_fmt gray - |
  python3 -c 'import sys; f = sys.stdin.buffer.read(); print(sum(abs(b - f[0]) > 24 for b in f))')
[ "$drawn" -gt 10000 ] || fail "the recording shows a cleared screen ($drawn pixels not colour 0)"

# A second recording takes the next number; the window closed ends it.
xdotool key F9
wait_err "^recording recording-002.webm$"
xdotool key 2
sleep 1.5
python3 "$HERE/xclose.py" "$WID"
wait_exit 20
[ "$EXIT_CODE" = "0" ] || fail "closing the window gave exit code $EXIT_CODE"
grep -q "^saved recording recording-002.webm\( (.*)\)\?$" "$WORK/err" ||
  fail "the end of the run did not say the recording was saved"
[ "$(streams "$WORK/recording-002.webm")" = "opus vp9 " ] ||
  fail "recording-002.webm is not a complete video"
length=$(seconds "$WORK/recording-002.webm")
awk -v s="$length" 'BEGIN { exit !(s >= 1.0) }' || fail "recording-002.webm lasts only $length s"
ls "$WORK" | grep -q tmp && fail "a temporary file was left: $(ls "$WORK")"
echo "PASS"
