#!/usr/bin/env bash
# Faults around the real window, one per run, each under a private Xvfb
# without a window manager:
#   close     the window is asked to close (WM_DELETE_WINDOW) during a playback
#   destroy   the window is destroyed under the program during a playback
#   sigterm   SIGTERM during a playback
#   sigint    SIGINT during a playback (the break key)
#   no-audio  no sound device can be opened
#   no-stdin  standard input closed with a window back end: the window asks
# Usage: window_faults.sh PROGRAM CASE.  Exit 77: a tool is missing.
CASE=$2
source "$(dirname "$0")/../sdl/lib.sh"

G='Granularity(Negative val quits):'

need setsid
start_x
make_maps

# The program in a session of its own (so its whole group can be looked
# for afterwards), its console on a pipe that `answer` writes.
start_app() {
  mkfifo "$WORK/in"
  (cd "$WORK" && exec setsid "$BIN" "$@" <"$WORK/in" >"$WORK/out" 2>"$WORK/err") &
  APP=$!
  exec 8>"$WORK/in"
}

# As the window tests wait, and then: setsid made the program its own group
# leader, so nothing of the run may be left.
wait_exit_alone() {
  local group=$APP
  wait_exit "$1"
  pgrep -g "$group" >/dev/null 2>&1 && fail "processes of the run are left: $(pgrep -a -g "$group")"
  return 0
}

expect_code() {
  [ "$EXIT_CODE" = "$1" ] || fail "exit code $EXIT_CODE, not $1"
}

# A view whose playback is under way: an hour of notes in real time.
start_playback() {
  start_app --seed 7 "$@"
  answer 20 ""
  WID=$(wait_view)
  import -window "$WID" "$WORK/view.png"
  xdotool key 2
  wait_shot "$WID" "$WORK/playing.png" "the playback draws nothing" differs_from "$WORK/view.png"
  kill -0 "$APP" 2>/dev/null || fail "the program ended during the playback"
}

case "$CASE" in
  close)
    start_playback
    python3 "$HERE/../sdl/xclose.py" "$WID" || fail "could not ask the window to close"
    wait_exit_alone 2
    expect_code 0
    ;;
  destroy)
    start_playback
    xdotool windowclose "$WID" || fail "xdotool could not destroy the window"
    wait_exit_alone 2
    expect_code 0
    ;;
  sigterm)
    start_playback
    kill -TERM "$APP"
    wait_exit_alone 2
    expect_code 0
    ;;
  sigint)
    start_playback
    kill -INT "$APP"
    wait_exit_alone 2
    expect_code 255
    [ "$(tail -n 1 "$WORK/out")" = "^C" ] || fail "the output does not end with ^C"
    ;;
  no-audio)
    for driver in bogus alsa; do
      SDL_AUDIODRIVER=$driver start_app --seed 7 --tone-log tones.log
      answer 20 ""
      wait_view >/dev/null
      # The playback still runs, silent, until a key stops it.
      xdotool key 2
      for _ in $(seq 100); do
        grep -q " tone " "$WORK/tones.log" 2>/dev/null && break
        sleep 0.1
      done
      xdotool key x Escape
      answer -1
      wait_exit_alone 5
      expect_code 0
      [ "$(wc -l <"$WORK/err")" = "1" ] || fail "$driver: not one line on standard error"
      grep -qi "sound\|audio" "$WORK/err" || fail "$driver: the warning does not say what is missing"
      grep -q " tone " "$WORK/tones.log" || fail "$driver: the playback did not run"
      rm -f "$WORK/in" "$WORK/tones.log"
    done
    ;;
  no-stdin)
    # Nothing opened later (the display's connection) may take the number 0.
    # Standard input is then /dev/null, as a launcher gives: the window
    # takes the answers.
    (cd "$WORK" && exec setsid "$BIN" <&- >"$WORK/out" 2>"$WORK/err") &
    APP=$!
    wait_window >/dev/null
    xdotool type --delay 40 -- '-1'
    xdotool key Return
    wait_exit_alone 5
    expect_code 0
    [ "$(cat "$WORK/out")" = "$G-1" ] || fail "output: $(cat -v "$WORK/out")"
    ;;
  *)
    fail "unknown case"
    ;;
esac
echo "PASS ($CASE)"
