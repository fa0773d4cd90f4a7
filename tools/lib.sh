# shellcheck shell=bash
# Shared by the tools and the window tests, and sourced by them: the
# catalogue's palette names, headless runs in a scratch folder and a private
# X server.

FL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The catalogue's names in stepping order, one a line, read from the list the
# program is built with, so that no script keeps a copy of its own.
palette_names() {
  local names
  names=$(sed -n '/kPaletteCatalogue{/,/};/p' "$FL_ROOT/src/app/catalogue.h" |
    grep -o '"[^"]*"' | tr -d '"') || true
  if [ -z "$names" ]; then
    echo "palette_names: no catalogue found in $FL_ROOT/src/app/catalogue.h" >&2
    return 1
  fi
  printf '%s\n' "$names"
}

# Gives DIR a MAPS that is this tree's palettes, unless it has one already
# (the window tests write their own).
link_maps() {
  [ -e "$1/MAPS" ] || ln -s "$FL_ROOT/MAPS" "$1/MAPS"
}

# headless_snapshot PROGRAM DIR SEED GRANULARITY PALETTE KEYS [OPTION...]
# A headless run in DIR (made when missing): the two answers piped in, KEYS
# played, OPTIONs added.  Only DIR's MAPS is searched, so an installed palette
# cannot answer instead.  The pictures land in DIR unless an OPTION says
# otherwise; standard output and error are the caller's.
headless_snapshot() {
  local program dir=$2 seed=$3 granularity=$4 palette=$5 keys=$6
  program=$(realpath "$1")
  shift 6
  mkdir -p "$dir"
  link_maps "$dir"
  (cd "$dir" && printf '%s\n%s\n' "$granularity" "$palette" |
    FRACTAL_LANDSCAPE_NO_DATA_DIRS=1 "$program" --headless --seed "$seed" --keys "$keys" "$@")
}

# start_xvfb DIR [LOG]: a private X server with a 1280 x 1024 screen (or
# $FL_XVFB_SCREEN, WxH) and no window manager, its display number kept in
# DIR/display.  Sets XVFB to its pid (the caller stops it) and points DISPLAY
# and SDL at it.  False when none has answered within 10 s.
#
# The number is one no other server holds, by its lock file or by its socket
# in the abstract namespace, which servers whose /tmp is another (a chroot,
# a container) share with this one; and the server is only taken once it
# answers while still running, so that a client never reaches another's.
# With -noreset: an X server resets when its last client leaves, and a client
# that connects meanwhile (the program, while a test's xdotool or xprop has
# just gone) is refused.
start_xvfb() {
  local dir=$1 log=${2:-/dev/null} n until=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$until" ]; do
    n=$((100 + RANDOM % 900))
    [ -e "/tmp/.X$n-lock" ] && continue
    grep -q "@/tmp/.X11-unix/X$n\b" /proc/net/unix 2>/dev/null && continue
    Xvfb ":$n" -screen 0 "${FL_XVFB_SCREEN:-1280x1024}x24" -nolisten tcp -noreset >>"$log" 2>&1 &
    # shellcheck disable=SC2034  # read by the scripts that source this
    XVFB=$!
    while kill -0 "$XVFB" 2>/dev/null && [ "$SECONDS" -lt "$until" ]; do
      if xprop -display ":$n" -root >/dev/null 2>&1 && kill -0 "$XVFB" 2>/dev/null; then
        echo "$n" >"$dir/display"
        DISPLAY=":$n"
        export DISPLAY
        unset WAYLAND_DISPLAY
        export SDL_VIDEODRIVER=x11
        return 0
      fi
      sleep 0.1
    done
    kill "$XVFB" 2>/dev/null || true
  done
  return 1
}

# start_window_program PROGRAM ARG...: a scratch folder (WORK) with the
# shipped palettes only, a private X server, and PROGRAM's window run there
# with ARGs, no sound device, its console reading what is written to fd 8.
# Sets WORK, XVFB and APP, and WID once the window shows; all of it goes
# when the script ends.
start_window_program() {
  local program=$1
  shift
  WORK=$(mktemp -d)
  APP="" XVFB=""
  trap stop_window_program EXIT
  start_xvfb "$WORK" || { echo "$(basename "$0"): Xvfb did not start" >&2; exit 1; }
  export SDL_AUDIODRIVER=dummy FRACTAL_LANDSCAPE_NO_DATA_DIRS=1 XDG_CONFIG_HOME="$WORK/config"
  link_maps "$WORK"
  mkfifo "$WORK/in"
  (cd "$WORK" && exec "$program" "$@" <"$WORK/in" >/dev/null 2>"$WORK/err") &
  APP=$!
  exec 8>"$WORK/in"
  WID=$(timeout 20 xdotool search --sync --onlyvisible --pid "$APP" | head -1)
}

stop_window_program() {
  [ -n "$APP" ] && kill -TERM "$APP" 2>/dev/null || true
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null || true
  exec 8>&- 2>/dev/null || true
  rm -rf "$WORK"
}
