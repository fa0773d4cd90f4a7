#!/usr/bin/env bash
# Without a display the program says so in one line that points to
# --headless and exits with code 1 before the first prompt, whether DISPLAY
# is unset or names no server, and whether or not SDL_VIDEODRIVER asks for
# X11 (left alone, SDL falls back to an invisible window).
source "$(dirname "$0")/lib.sh"
need python3
make_maps

dead=99
while [ -e "/tmp/.X11-unix/X$dead" ] || [ -e "/tmp/.X$dead-lock" ]; do dead=$((dead + 1)); done

check() {
  local what=$1
  shift
  local code=0
  (cd "$WORK" && printf '20\n\n' | env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER "$@" \
    SDL_AUDIODRIVER=dummy timeout 20 "$BIN" >"$WORK/out" 2>"$WORK/err") || code=$?
  [ "$code" = "1" ] || fail "$what: exit code $code, not 1"
  [ ! -s "$WORK/out" ] || fail "$what: wrote to standard output: $(head -c 200 "$WORK/out")"
  [ "$(wc -l <"$WORK/err")" = "1" ] || fail "$what: not one line on standard error"
  grep -q -- "--headless" "$WORK/err" || fail "$what: the message does not mention --headless"
}

check "DISPLAY unset" -u DISPLAY
check "DISPLAY=:$dead, no server there" DISPLAY=":$dead"
check "DISPLAY unset, SDL_VIDEODRIVER=x11" -u DISPLAY SDL_VIDEODRIVER=x11
echo "PASS"
