#!/usr/bin/env bash
# The dialogue on the window's text screen: the window is there with the
# prompt before any answer, its glyphs the console font's own; answers typed
# into the window (standard input a terminal) give the headless picture;
# Escape brings back the prompt on a cleared screen; the cursor blinks; "-1"
# ends the program with 0 and the window goes; Ctrl+C at a prompt ends it
# with 255 once a key lets its screen go, closing the window with 0.  A piped run writes what the headless
# run writes.
#   text_screen.sh PROGRAM FONT
source "$(dirname "$0")/lib.sh"
FONT=$2
start_x
make_maps
PROMPT='Granularity(Negative val quits):'
PROMPT2='Palette file name(Enter uses default = VOLCANO): '
SEED=777

open_tty

# Nothing but what the test writes itself has reached the terminal: its
# own line, once it is through, is all there is.
terminal_untouched() {
  local mark="mark $RANDOM"
  printf '%s\n' "$mark" >"$TTY"
  for _ in $(seq 100); do
    grep -q "$mark" "$WORK/tty-out" && break
    sleep 0.1
  done
  [ "$(tr -d '\r' <"$WORK/tty-out")" = "$mark" ] ||
    fail "the program wrote to the terminal: $(head -c 200 "$WORK/tty-out" | od -c | head -5)"
  : >"$WORK/tty-out"
}

# The screen that a message ended stays until a key.
dismiss() {
  for _ in $(seq 50); do
    [[ "$(window_title "$1" 2>/dev/null || true)" == *"closes the window"* ]] && break
    sleep 0.1
  done
  xdotool key space
}

cells() {
  python3 "$HERE/text_cells.py" "$@" || fail "text screen: $*"
}
# The text screen, once it shows ROWS (text_rows).
#   wait_rows WHAT ROW... [--cursor R,C]
wait_rows() {
  local what=$1
  shift
  wait_shot "$WID" "$WORK/$what.png" "the text screen $what" text_rows "$@"
}

start_on_tty "$TTY" --seed $SEED
WID=$(wait_window)
title=$(window_title "$WID")
[[ "$title" == *'F1: keys"' ]] || fail "the title does not end with F1: keys: $title"
wait_rows prompt "0=$PROMPT" --cursor "0,${#PROMPT}"

# The cursor blinks: two screenshots differ, and only in the cursor's
# underline.  A blink takes a fraction of a second; a busy machine may starve
# the window for longer, so this waits up to 10 s.
import -window "$WID" "$WORK/blink1.png"
blinked=""
deadline=$((SECONDS + 10))
while [ "$SECONDS" -lt "$deadline" ]; do
  sleep 0.05
  import -window "$WID" "$WORK/blink2.png"
  if [ "$(differing_pixels "$WORK/blink1.png" "$WORK/blink2.png")" != "0" ]; then
    blinked=1
    break
  fi
done
[ -n "$blinked" ] || fail "the cursor does not blink"
cells blink "$WORK/blink1.png" "$WORK/blink2.png" "0,${#PROMPT}"

# F12 saves pictures, and the text screen has none; the line editor
# ignores the key too (seen once the answer typed after it shows).
xdotool key F12

# Typed into the window: the answers and the picture of the headless run.
reference_picture $SEED 20 '{snap}'
xdotool type --delay 40 '2x'
xdotool key --delay 40 BackSpace 0 Return
wait_rows second "0=${PROMPT}20" "1=$PROMPT2" --cursor "1,${#PROMPT2}"
[ ! -e "$WORK/screenshot-001.png" ] || fail "F12 at the prompt saved a screenshot"
xdotool key Return
wait_shot "$WID" "$WORK/view.png" "the window is not the headless picture" \
  shows_picture "$WORK/screen-001.png"

# F1: the keys over the picture, drawn by the window, not into the screen:
# the window differs; the next key (F12) only hides the help, leaving the
# window as it was; F12 again saves the picture as it was.
xdotool key F1
wait_shot "$WID" "$WORK/help.png" "F1 showed nothing" differs_from "$WORK/view.png"
xdotool key F12
wait_shot "$WID" "$WORK/hidden.png" "a key did not hide the help" same_as "$WORK/view.png"
[ ! -e "$WORK/screenshot-001.png" ] || fail "the key that hid the help also saved a screenshot"
xdotool key F12
for _ in $(seq 50); do
  grep -q "saved screenshot" "$WORK/err" && break
  sleep 0.1
done
diff=$(differing_pixels "$WORK/screenshot-001.png" "$WORK/screen-001.png")
[ "$diff" = "0" ] || fail "after the help, the F12 screenshot differs from the screen in $diff pixels"
wait_shot "$WID" "$WORK/hidden.png" "the notice of the screenshot stays" same_as "$WORK/view.png"

# Escape: the text screen again, cleared, the prompt at the top.
xdotool key Escape
wait_rows again "0=$PROMPT" --cursor "0,${#PROMPT}"
window_visible || fail "the window went away on Escape"

# A palette that cannot be read: standard error names the folders searched;
# the cleared text screen says, between words, that it was not found and
# which palettes there are, the prompt below.
: >"$WORK/err"
xdotool type --delay 40 '20'
xdotool key Return
xdotool type --delay 40 'NOPE'
xdotool key Return
for _ in $(seq 50); do
  [ -s "$WORK/err" ] && break
  sleep 0.1
done
grep -q "MAPS.NOPE.MAP: not found in ./MAPS" "$WORK/err" || fail "standard error does not name the folders: $(cat "$WORK/err")"
wait_rows notice "0=The palette NOPE was not found. The palettes: PLASMA ROYAL TOPO VOLCANO." \
  "1=$PROMPT" --cursor "1,${#PROMPT}"

xdotool type --delay 40 -- '-1'
xdotool key Return
wait_exit 10
[ "$EXIT_CODE" = "0" ] || fail "-1 ended the program with $EXIT_CODE, not 0"
terminal_untouched

# Ctrl+C at a prompt: the break key, exit code 255; standard output, a file
# now, has the transcript.
start_on_tty "$WORK/out" --seed $SEED
WID=$(wait_window)
wait_rows prompt "0=$PROMPT" --cursor "0,${#PROMPT}"
xdotool type --delay 40 '12'
xdotool key ctrl+c
dismiss "$WID"
wait_exit 10
[ "$EXIT_CODE" = "255" ] || fail "Ctrl+C at the prompt ended the program with $EXIT_CODE, not 255"
cmp -s "$WORK/out" <(printf '%s12^C\n' "$PROMPT") || fail "transcript after Ctrl+C: $(od -c "$WORK/out" | head -5)"

# Not a number: the runtime error, on standard error too, since standard
# output is the terminal here and the window goes with the program.
start_on_tty "$TTY" --seed $SEED
WID=$(wait_window)
wait_rows prompt "0=$PROMPT" --cursor "0,${#PROMPT}"
xdotool type --delay 40 'x'
xdotool key Return
dismiss "$WID"
wait_exit 10
[ "$EXIT_CODE" = "106" ] || fail "a word for the granularity ended the program with $EXIT_CODE, not 106"
grep -q "Runtime error 106 at " "$WORK/err" || fail "the runtime error is not on standard error"
terminal_untouched

# Closing the window at a prompt ends the program with 0.
start_on_tty "$WORK/out" --seed $SEED
WID=$(wait_window)
wait_rows prompt "0=$PROMPT" --cursor "0,${#PROMPT}"
python3 "$HERE/xclose.py" "$WID"
wait_exit 5
[ "$EXIT_CODE" = "0" ] || fail "closing the window at the prompt gave exit code $EXIT_CODE, not 0"

# Piped: the same standard output as the headless back end, byte for byte.
printf '20\n\n-1\n' >"$WORK/answers"
(cd "$WORK" && "$BIN" --headless --seed $SEED --keys '{esc}' <"$WORK/answers" >"$WORK/headless.out") ||
  fail "the headless run failed"
(cd "$WORK" && exec "$BIN" --seed $SEED --keys '{esc}' <"$WORK/answers" >"$WORK/out" 2>"$WORK/err") &
APP=$!
wait_exit 20
[ "$EXIT_CODE" = "0" ] || fail "the piped run ended with $EXIT_CODE, not 0"
cmp -s "$WORK/out" "$WORK/headless.out" || fail "the piped run's output differs from the headless run's"
echo "PASS"
