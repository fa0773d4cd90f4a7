#!/usr/bin/env bash
# Started from a terminal with the questions in the window: the terminal
# says so in one line, and what is typed there meanwhile does not reach the
# shell after the program (tests/sdl/on_terminal.py).
source "$(dirname "$0")/lib.sh"
start_x
make_maps
python3 "$HERE/on_terminal.py" "$BIN" "$WORK" || fail "started from a terminal"
echo "PASS"
