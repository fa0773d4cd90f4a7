#!/usr/bin/env bash
# Remakes the pinned outcomes in tests/golden from the program as it is now:
# for every line of tests/golden/cases.tsv, a headless run in a scratch
# folder with the shipped palettes, whose pictures and tone log (gzip, when
# there are tones) replace the checked-in ones.  Only for a change that is meant to alter pictures or
# tones; look at the new pictures before committing them.
#   tools/make_goldens.sh [PROGRAM] [FOLDER]
# PROGRAM defaults to build/fractal-landscape; FOLDER, where the files go, to
# tests/golden (another folder shows what the program makes now, to compare).
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
program=$(realpath "${1:-$FL_ROOT/build/fractal-landscape}")
cases=$FL_ROOT/tests/golden/cases.tsv
golden=${2:-$FL_ROOT/tests/golden}
mkdir -p "$golden"
golden=$(realpath "$golden")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

rm -f "$golden"/*.png "$golden"/*.tones.gz
while IFS=$'\t' read -r name seed granularity palette keys; do
  case "$name" in '' | '#'*) continue ;; esac
  [ "$palette" = "-" ] && palette=""
  run=$scratch/$name
  headless_snapshot "$program" "$run" "$seed" "$granularity" "$palette" "$keys" \
    --tone-log "$name.tones" >/dev/null
  for file in "$run"/*.png; do cp "$file" "$golden/$name-$(basename "$file")"; done
  # A playback logs tens of thousands of lines, mostly alike; none: no file.
  [ -s "$run/$name.tones" ] && gzip -9n <"$run/$name.tones" >"$golden/$name.tones.gz"
done <"$cases"
ls -l "$golden"
