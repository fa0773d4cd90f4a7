#!/usr/bin/env bash
# Remakes the pinned outcomes in tests/golden from the program as it is now:
# for every line of tests/golden/cases.tsv, a headless run in a scratch
# folder with the shipped palettes, whose pictures and tone log (gzip, when
# there are tones) replace the checked-in ones.  Only for a change that is meant to alter pictures or
# tones; look at the new pictures before committing them.
#   tools/make_goldens.sh [PROGRAM]   (default: build/fractal-landscape)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/fractal-landscape}")
golden=$PWD/tests/golden
maps=$PWD/MAPS
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

rm -f "$golden"/*.png "$golden"/*.tones.gz
while IFS=$'\t' read -r name seed granularity palette keys; do
  case "$name" in '' | '#'*) continue ;; esac
  [ "$palette" = "-" ] && palette=""
  run=$scratch/$name
  mkdir -p "$run"
  ln -s "$maps" "$run/MAPS"
  (cd "$run" && printf '%s\n%s\n' "$granularity" "$palette" |
    FRACTAL_LANDSCAPE_NO_DATA_DIRS=1 "$program" --headless --seed "$seed" --keys "$keys" \
      --tone-log "$name.tones" >/dev/null)
  for file in "$run"/*.png; do cp "$file" "$golden/$name-$(basename "$file")"; done
  # A playback logs tens of thousands of lines, mostly alike; none: no file.
  [ -s "$run/$name.tones" ] && gzip -9n <"$run/$name.tones" >"$golden/$name.tones.gz"
done <"$golden/cases.tsv"
ls -l "$golden"
