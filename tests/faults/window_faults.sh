#!/usr/bin/env bash
# Faults around the real window, one per run, each under a private Xvfb
# without a window manager:
#   close     the window is asked to close (WM_DELETE_WINDOW) during a playback
#   destroy   the window is destroyed under the program during a playback
#   sigterm   SIGTERM during a playback
#   sigint    SIGINT during a playback (the break key)
#   no-audio  no sound device can be opened
#   no-stdin  standard input closed with a window back end
# Usage: window_faults.sh PROGRAM CASE.  Exit 77: a tool is missing.
set -euo pipefail

BIN=$(realpath "$1")
CASE=$2
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/fl-faults.XXXXXX")
APP=""
XVFB=""

G='Granularity(Negative val quits):'

fail() {
  echo "FAIL ($CASE): $*" >&2
  for f in out err xvfb.log; do
    [ -s "$WORK/$f" ] && { echo "--- $f" >&2; tail -c 2000 "$WORK/$f" | cat -v >&2; echo >&2; }
  done
  exit 1
}

cleanup() {
  [ -n "$APP" ] && kill -KILL "$APP" 2>/dev/null || true
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null || true
  exec 8>&- 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

for tool in Xvfb xdotool python3 setsid; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB=$!
for _ in $(seq 100); do
  [ -s "$WORK/display" ] && break
  sleep 0.1
done
[ -s "$WORK/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$WORK/display")"
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw"

mkdir -p "$WORK/MAPS"
for i in $(seq 0 255); do printf '%d %d %d\r\n' "$i" $((255 - i)) $((i * 7 % 256)); done >"$WORK/MAPS/VOLCANO.MAP"

# The program in a session of its own (so its whole group can be looked
# for afterwards), its console on a pipe that `answer` writes.
start_app() {
  mkfifo "$WORK/in"
  (cd "$WORK" && exec setsid "$BIN" "$@" <"$WORK/in" >"$WORK/out" 2>"$WORK/err") &
  APP=$!
  exec 8>"$WORK/in"
}

answer() { printf '%s\n' "$@" >&8; }

wait_window() {
  local wid
  wid=$(timeout 20 xdotool search --sync --onlyvisible --pid "$APP" 2>/dev/null | head -1) || true
  [ -n "$wid" ] || fail "no window appeared"
  xdotool windowfocus --sync "$wid" >/dev/null 2>&1 || true
  echo "$wid"
}

# Waits up to $1 seconds for the program to end; its exit code to EXIT_CODE.
wait_exit() {
  local tenths=$(($1 * 10))
  for _ in $(seq "$tenths"); do
    kill -0 "$APP" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$APP" 2>/dev/null && fail "the program did not end within $1 s"
  EXIT_CODE=0
  wait "$APP" || EXIT_CODE=$?
  # setsid made the program its own group leader: nothing of it may be left.
  pgrep -g "$APP" >/dev/null 2>&1 && fail "processes of the run are left: $(pgrep -a -g "$APP")"
  APP=""
}

expect_code() {
  [ "$EXIT_CODE" = "$1" ] || fail "exit code $EXIT_CODE, not $1"
}

# A view whose playback is under way: an hour of notes in real time.
start_playback() {
  start_app --seed 7 "$@"
  answer 20 ""
  WID=$(wait_window)
  xdotool key 2
  sleep 1
  kill -0 "$APP" 2>/dev/null || fail "the program ended during the playback"
}

case "$CASE" in
  close)
    start_playback
    python3 "$HERE/../sdl/xclose.py" "$WID" || fail "could not ask the window to close"
    wait_exit 2
    expect_code 0
    ;;
  destroy)
    start_playback
    xdotool windowclose "$WID" || fail "xdotool could not destroy the window"
    wait_exit 2
    expect_code 0
    ;;
  sigterm)
    start_playback
    kill -TERM "$APP"
    wait_exit 2
    expect_code 0
    ;;
  sigint)
    start_playback
    kill -INT "$APP"
    wait_exit 2
    expect_code 255
    [ "$(tail -n 1 "$WORK/out")" = "^C" ] || fail "the output does not end with ^C"
    ;;
  no-audio)
    for driver in bogus alsa; do
      SDL_AUDIODRIVER=$driver start_app --seed 7 --tone-log tones.log
      answer 20 ""
      wait_window >/dev/null
      # The playback still runs, silent, until a key stops it.
      xdotool key 2
      sleep 0.5
      xdotool key x Escape
      answer -1
      wait_exit 5
      expect_code 0
      [ "$(wc -l <"$WORK/err")" = "1" ] || fail "$driver: not one line on standard error"
      grep -qi "sound\|audio" "$WORK/err" || fail "$driver: the warning does not say what is missing"
      grep -q " tone " "$WORK/tones.log" || fail "$driver: the playback did not run"
      rm -f "$WORK/in" "$WORK/tones.log"
    done
    ;;
  no-stdin)
    # Nothing opened later (the display's connection) may take the number 0.
    (cd "$WORK" && exec setsid "$BIN" <&- >"$WORK/out" 2>"$WORK/err") &
    APP=$!
    wait_exit 5
    expect_code 0
    [ "$(cat "$WORK/out")" = "$G" ] || fail "output: $(cat -v "$WORK/out")"
    ;;
  *)
    fail "unknown case"
    ;;
esac
echo "PASS ($CASE)"
