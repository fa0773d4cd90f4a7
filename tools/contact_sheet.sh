#!/usr/bin/env bash
# Makes docs/contact-sheet.png: the same landscape in each palette of the
# catalogue, in its stepping order, pictured by the program's headless mode
# and put side by side with ImageMagick.
#
#   tools/contact_sheet.sh [PROGRAM] [OUTPUT]
#
# PROGRAM defaults to build/fractal-landscape, OUTPUT to docs/contact-sheet.png.
# The environment can change the landscape: SEED (4242), GRANULARITY (30) and
# KEYS, the key presses before the picture is taken (default "uur", below).
set -euo pipefail

# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
program="${1:-$FL_ROOT/build/fractal-landscape}"
output="${2:-$FL_ROOT/docs/contact-sheet.png}"
seed="${SEED:-4242}"
granularity="${GRANULARITY:-30}"
# Tilt the landscape two steps towards the viewer and draw it again: the
# slopes and the peaks then show more of their colours than the flat
# first view does.
keys="${KEYS:-uur}"

names_text=$(palette_names)
mapfile -t names <<<"$names_text"

if [ ! -x "$program" ]; then
  echo "contact_sheet: no program at $program (build it first, or name it)" >&2
  exit 1
fi
for tool in convert montage; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "contact_sheet: ImageMagick's $tool is missing (apt-get install imagemagick)" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

tiles=()
for name in "${names[@]}"; do
  shots="$work/shots-$name"
  mkdir "$shots"
  status=0
  headless_snapshot "$program" "$work" "$seed" "$granularity" "$name" "$keys{snap}" \
    --snap-dir "$shots" >"$work/$name.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || [ ! -f "$shots/screen-001.png" ]; then
    echo "contact_sheet: $name: the program ended with status $status and no picture" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  # The 320 x 200 screen was shown on a 4:3 monitor: stretch it to 320 x 240
  # without blending neighbouring pixels.
  convert "$shots/screen-001.png" -sample '320x240!' "$work/$name.png"
  tiles+=(-label "$name" "$work/$name.png")
done

font=()
if convert -list font 2>/dev/null | grep -q 'Font: DejaVu-Sans$'; then
  font=(-font DejaVu-Sans)
fi

mkdir -p "$(dirname "$output")"
# -strip and no dates: the same program and palettes give the same file.
montage "${font[@]}" -pointsize 14 -fill '#e0e0e0' -background '#202020' \
  "${tiles[@]}" -tile 6x -geometry +6+6 \
  -depth 8 -strip -define png:exclude-chunks=date,time "$output"
echo "contact_sheet: wrote $output (seed $seed, granularity $granularity, keys \"$keys\")"
