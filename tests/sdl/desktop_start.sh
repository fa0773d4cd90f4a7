#!/usr/bin/env bash
# Started as a desktop launcher starts it: no terminal, standard input
# /dev/null.  The window stays and takes the answers; a runtime error and
# "^C" stay readable on its text screen, the title and a line below the
# text screen saying how to close it, until a key, a click or the close
# button, and the exit codes stay.  With
# the answers on a pipe the run ends at once, as it always did.
source "$(dirname "$0")/lib.sh"
FONT=$2
start_x
make_maps
PROMPT='Granularity(Negative val quits):'
PROMPT2='Palette file name(Enter uses default = VOLCANO): '

start_launched() {
  (cd "$WORK" && exec "$BIN" --seed 5 "$@" </dev/null >"$WORK/out" 2>"$WORK/err") &
  APP=$!
}

# The text screen, once it shows ROWS (text_rows).
#   wait_rows WHAT ROW... [--cursor R,C]
wait_rows() {
  local what=$1
  shift
  wait_shot "$WID" "$WORK/$what.png" "the text screen $what" text_rows "$@"
}

# The notice over the bottom of the text screen (which fills the window),
# read from the window's bottom strip, is HINT, and the rows above the strip
# are the text screen's own ROWS (text_rows).
#   hint_and_rows HINT ROW... [--cursor R,C] SHOT
hint_and_rows() {
  local want=$1 shot=${!#} w h got top
  w=$(identify -format '%w' "$shot")
  h=$(identify -format '%h' "$shot")
  top=$((h - 80))
  /usr/bin/convert "$shot" -crop "${w}x80+0+$top" +repage "$WORK/strip.png"
  /usr/bin/convert -size "${w}x80" xc:black "$WORK/black.png"
  got=$(python3 "$HERE/text_cells.py" overlay "$WORK/strip.png" "$WORK/black.png" "$FONT" |
    tr '\n' ' ' | sed 's/ *$//') || true
  [ "$got" = "$want" ] || { echo "the screen says \"$got\", not \"$want\""; return 1; }
  python3 "$HERE/text_cells.py" rows "$shot" "$FONT" "${@:2:$#-2}" --above "$top"
}

# Still running and shown after a while: nothing ends it by itself.
still_there() {
  sleep 1
  kill -0 "$APP" 2>/dev/null || fail "the program ended by itself ($1)"
  window_visible || fail "the window went away by itself ($1)"
}

# The answers typed into the window: a view, back to the questions, then a
# word for the granularity.
start_launched
WID=$(wait_window)
still_there "at the first question"
wait_rows prompt "0=$PROMPT" --cursor "0,${#PROMPT}"
xdotool type --delay 40 '20'
xdotool key Return
wait_rows second "0=${PROMPT}20" "1=$PROMPT2" --cursor "1,${#PROMPT2}"
xdotool key Return
wait_view >/dev/null
xdotool key Escape
wait_text_screen "$WID"
xdotool type --delay 40 'x'
xdotool key Return
END="fractal-landscape — Runtime error 106 — a key or a click closes the window"
wait_title "$WID" "$END"
still_there "after the runtime error"
wait_shot "$WID" "$WORK/error.png" "the text screen after the error" hint_and_rows \
  "Runtime error 106: a key or a click closes the window." \
  "0=${PROMPT}x" "1=Runtime error 106 at ConsoleReadInteger." --cursor "2,0"
# Shift alone is no key press that closes it.
xdotool key shift
still_there "after Shift"
xdotool key space
wait_exit 5
[ "$EXIT_CODE" = "106" ] || fail "the runtime error ended the program with $EXIT_CODE, not 106"

# Ctrl+C: "^C" stays until a click.
start_launched
WID=$(wait_window)
wait_rows prompt "0=$PROMPT" --cursor "0,${#PROMPT}"
xdotool type --delay 40 '12'
xdotool key ctrl+c
wait_title "$WID" "fractal-landscape — ended by Ctrl+C — a key or a click closes the window"
still_there "after Ctrl+C"
wait_shot "$WID" "$WORK/break.png" "the text screen after Ctrl+C" hint_and_rows \
  "Ended by Ctrl+C: a key or a click closes the window." "0=${PROMPT}12^C" --cursor "1,0"
xdotool mousemove --window "$WID" 200 200 click 1
wait_exit 5
[ "$EXIT_CODE" = "255" ] || fail "Ctrl+C ended the program with $EXIT_CODE, not 255"

# The close button ends the wait too, with the same exit code.
start_launched
WID=$(wait_window)
wait_rows prompt "0=$PROMPT" --cursor "0,${#PROMPT}"
xdotool type --delay 40 'x'
xdotool key Return
wait_title "$WID" "$END"
python3 "$HERE/xclose.py" "$WID"
wait_exit 5
[ "$EXIT_CODE" = "106" ] || fail "closing the window after the error gave $EXIT_CODE, not 106"

# Answers from a pipe: the run ends at once with its code.
(cd "$WORK" && printf 'x\n' | exec "$BIN" --seed 5 >"$WORK/out" 2>"$WORK/err") &
APP=$!
wait_exit 10
[ "$EXIT_CODE" = "106" ] || fail "the piped run ended with $EXIT_CODE, not 106"
grep -q "Runtime error 106 at " "$WORK/out" || fail "the piped run's transcript lacks the runtime error"
echo "PASS"
