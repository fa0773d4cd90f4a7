# shellcheck shell=bash
# Shared by the window tests: a private X server, a scratch directory with
# palette files, the program on a pipe for its console, and waits for its
# window.  Sourced by each test with the program's path as $1.
set -euo pipefail

BIN=$(realpath "$1")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/../../tools/lib.sh
source "$HERE/../../tools/lib.sh"
# Only the palettes each test writes, never installed or build-tree ones.
export FRACTAL_LANDSCAPE_NO_DATA_DIRS=1
WORK=$(mktemp -d "${TMPDIR:-/tmp}/fl-sdl-test.XXXXXX")
APP=""
XVFB=""
PTY_HOLDER=""
WM=""

fail() {
  echo "FAIL: $*" >&2
  for f in out err xvfb.log wm.log; do
    if [ -s "$WORK/$f" ]; then
      echo "--- $f" >&2
      tail -c 2000 "$WORK/$f" >&2
      echo >&2
    fi
  done
  exit 1
}

cleanup() {
  [ -n "$APP" ] && kill -KILL "$APP" 2>/dev/null || true
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null || true
  [ -n "$PTY_HOLDER" ] && kill "$PTY_HOLDER" 2>/dev/null || true
  [ -n "$WM" ] && kill "$WM" 2>/dev/null || true
  exec 8>&- 2>/dev/null || true
  # FL_KEEP_WORK=1 keeps the screenshots and logs for a look.
  [ -n "${FL_KEEP_WORK:-}" ] || rm -rf "$WORK"
}
trap cleanup EXIT

# Exit code 77 tells CTest the test was skipped.
need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

# No window manager: SDL gives its window the focus itself when it is shown.
start_x() {
  need Xvfb xdotool xprop xwininfo python3 import compare identify
  start_xvfb "$WORK" "$WORK/xvfb.log" || fail "Xvfb did not start"
  # XShm drawing: cheap and pixel-exact without a GPU.
  export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw"
  # The window's remembered place is the run's own, never the user's.
  export XDG_CONFIG_HOME="$WORK/config"
}

# openbox on the test's X server, managing windows once it has announced
# itself on the root window.
start_wm() {
  need openbox
  openbox --sm-disable >"$WORK/wm.log" 2>&1 &
  WM=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id #" && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id #" || fail "openbox did not start"
}

# Palette files whose every colour is unique, so a screenshot tells which
# colour register each pixel shows.
make_maps() {
  python3 "$HERE/picture.py" maps "$WORK/MAPS"
}

# The headless run whose picture a window must show: in $WORK, on its
# palettes, with the dialogue's two answers.
#   reference_picture SEED GRANULARITY KEYS
reference_picture() {
  headless_snapshot "$BIN" "$WORK" "$1" "$2" "" "$3" >/dev/null ||
    fail "the headless reference run failed"
  [ -f "$WORK/screen-001.png" ] || fail "no headless picture"
}

# Starts the program in $WORK; its console reads what `answer` writes.
start_app() {
  mkfifo "$WORK/in"
  (cd "$WORK" && exec "$BIN" "$@" <"$WORK/in" >"$WORK/out" 2>"$WORK/err") &
  APP=$!
  exec 8>"$WORK/in"
}

# A terminal that nobody types on, so that the dialogue is the window's and
# the keys come from it: sets TTY.  The helper keeps both ends open and what
# is written to the terminal in $WORK/tty-out.
open_tty() {
  python3 -c '
import os, pty, sys
master, slave = pty.openpty()
print(os.ttyname(slave), flush=True)
with open(sys.argv[1], "ab", buffering=0) as out:
    while True:
        out.write(os.read(master, 4096))' "$WORK/tty-out" >"$WORK/pty" &
  PTY_HOLDER=$!
  for _ in $(seq 50); do [ -s "$WORK/pty" ] && break; sleep 0.1; done
  TTY=$(head -1 "$WORK/pty")
  [ -c "$TTY" ] || fail "no pseudo-terminal"
}

# Standard input on the terminal; standard output there too, or in a file.
start_on_tty() {
  local out=$1
  shift
  (cd "$WORK" && exec "$BIN" "$@" <"$TTY" >"$out" 2>"$WORK/err") &
  APP=$!
}

answer() {
  printf '%s\n' "$@" >&8
}

# The program's visible window, once it is there and has the keyboard's
# focus, so that keys typed from then on reach it.
wait_window() {
  local wid until=$((SECONDS + 30))
  while :; do
    wid=$(xdotool search --onlyvisible --pid "$APP" 2>/dev/null | head -1) || true
    [ -n "$wid" ] && break
    kill -0 "$APP" 2>/dev/null || fail "the program ended before its window appeared"
    [ "$SECONDS" -ge "$until" ] && fail "no window appeared"
    sleep 0.1
  done
  while [ "$(xdotool getwindowfocus 2>/dev/null)" != "$wid" ]; do
    [ "$SECONDS" -ge "$until" ] && fail "the window never had the focus"
    xdotool windowfocus "$wid" >/dev/null 2>&1 || true
    sleep 0.1
  done
  echo "$wid"
}

# The window's title as UTF-8 text.  xprop writes it in the terminal's
# character set, and in the C locale as octal escapes.
window_title() {
  LC_ALL=C.UTF-8 xprop -id "$1" _NET_WM_NAME
}

# The window once it shows a view: its title names the landscape only then
# (on the text screen it says just the program and F1).
wait_view() {
  local wid title
  wid=$(wait_window) || exit 1
  for _ in $(seq 200); do
    title=$(window_title "$wid" 2>/dev/null || true)
    [[ "$title" == *granularity* ]] && { echo "$wid"; return 0; }
    sleep 0.1
  done
  fail "the window shows no view"
}

# The window back on its text screen after a view.
wait_text_screen() {
  local wid=$1 title
  for _ in $(seq 100); do
    title=$(window_title "$wid" 2>/dev/null || true)
    [[ "$title" != *granularity* ]] && return 0
    sleep 0.1
  done
  fail "the window did not go back to the text screen"
}

window_visible() {
  xdotool search --onlyvisible --pid "$APP" >/dev/null 2>&1
}

wait_window_gone() {
  for _ in $(seq 100); do
    window_visible || return 0
    sleep 0.1
  done
  fail "the window is still shown"
}

# Waits for the program to end; its exit code goes to EXIT_CODE.
wait_exit() {
  local limit=$1
  for _ in $(seq $((limit * 10))); do
    kill -0 "$APP" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$APP" 2>/dev/null && fail "the program did not end within ${limit} s"
  EXIT_CODE=0
  wait "$APP" || EXIT_CODE=$?
  APP=""
}

# A screenshot of the window once the picture has stopped changing.
settled_shot() {
  local wid=$1 out=$2
  import -window "$wid" "$WORK/prev.png"
  for _ in $(seq 50); do
    sleep 0.2
    import -window "$wid" "$out"
    if [ "$(compare -metric AE "$out" "$WORK/prev.png" null: 2>&1 || true)" = "0" ]; then
      return 0
    fi
    cp "$out" "$WORK/prev.png"
  done
  fail "the picture never stood still"
}

# Pixels that differ between two pictures (0: the same).
differing_pixels() {
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

# Screenshots of the window into SHOT until CHECK (a command, given SHOT as
# its last argument) accepts one, for 30 s at most: then fails saying WHAT
# and what the check said of the last one.
#   wait_shot WID SHOT WHAT CHECK...
wait_shot() {
  local wid=$1 shot=$2 what=$3 said="" until=$((SECONDS + 30))
  shift 3
  while :; do
    if import -window "$wid" "$shot" 2>/dev/null; then
      said=$("$@" "$shot" 2>&1) && return 0
    fi
    [ "$SECONDS" -ge "$until" ] && fail "$what${said:+: $said}"
    sleep 0.1
  done
}

# Checks for wait_shot.
# The window's picture, sampled, is exactly PNG (a headless screen); the
# window is SIZE (WxH) when one is given.
#   shows_picture PNG [SIZE] SHOT
shows_picture() {
  local want=$1 size="" shot=${!#} got diff
  [ $# -eq 3 ] && size=$2
  if [ -n "$size" ]; then
    got=$(identify -format '%wx%h' "$shot")
    [ "$got" = "$size" ] || { echo "the window is $got, not $size"; return 1; }
  fi
  python3 "$HERE/picture.py" sample "$shot" "$shot.ppm" || return 1
  diff=$(differing_pixels "$shot.ppm" "$want")
  [ "$diff" = "0" ] || { echo "$diff pixels differ from the headless picture"; return 1; }
}
# The window shows PNG as the presentation rule does at any size (picture.py
# shows), filtered where the scale is not whole.
#   shows_by_rule PNG SHOT
shows_by_rule() {
  python3 "$HERE/picture.py" shows "$2" "$1"
}
# The screenshot is exactly PNG, or anything but it.
#   same_as PNG SHOT, differs_from PNG SHOT
same_as() {
  local diff
  diff=$(differing_pixels "$2" "$1")
  [ "$diff" = "0" ] || { echo "$diff pixels differ"; return 1; }
}
differs_from() {
  [ "$(differing_pixels "$2" "$1")" != "0" ] || { echo "the window shows what it showed"; return 1; }
}
# The text screen's rows as text_cells.py reads them in the font $FONT.
#   text_rows ROW... [--cursor R,C] SHOT
text_rows() {
  python3 "$HERE/text_cells.py" rows "${!#}" "$FONT" "${@:1:$#-1}"
}

# The window's title, once it is TITLE (within 30 s).
wait_title() {
  local wid=$1 want="_NET_WM_NAME(UTF8_STRING) = \"$2\"" title="" until=$((SECONDS + 30))
  while :; do
    title=$(window_title "$wid" 2>/dev/null || true)
    [ "$title" = "$want" ] && return 0
    [ "$SECONDS" -ge "$until" ] && fail "title: $title, not $want"
    sleep 0.1
  done
}
