#!/usr/bin/env bash
# --live in a real window: the title says so before the help key, and turning
# keys typed into the window (a cursor key among them) are drawn at once,
# exactly as the headless run draws them after "r".
source "$(dirname "$0")/lib.sh"
start_x
make_maps

SEED=4242
reference_picture $SEED 300 'hh{left}9r{snap}'

start_app --live --seed $SEED
answer 300 ""
WID=$(wait_view)
want="_NET_WM_NAME(UTF8_STRING) = \"fractal-landscape — granularity 300, VOLCANO, seed $SEED, live — seed=$SEED&g=300&palette=VOLCANO&view=0,0,0&cycle=0 — F1: keys\""
title=$(window_title "$WID")
[ "$title" = "$want" ] || fail "title: $title, not $want"

xdotool key --delay 30 h h Left 9
wait_shot "$WID" "$WORK/shot.png" "the live window is not the headless redraw" \
  shows_picture "$WORK/screen-001.png"
# The view's text in the title follows the turns.
wait_title "$WID" "fractal-landscape — granularity 300, VOLCANO, seed $SEED, live — seed=$SEED&g=300&palette=VOLCANO&view=0,349,349&cycle=0 — F1: keys"

xdotool key Escape
answer -1
wait_exit 10
[ "$EXIT_CODE" = "0" ] || fail "the run ended with $EXIT_CODE, not 0"
echo "PASS"
