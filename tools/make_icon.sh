#!/usr/bin/env bash
# Makes the program's icon from a landscape it draws itself: a headless run
# (the README's example), the picture cut to the landscape, stretched to the
# screen's 6:5 pixels, the background made transparent, and written at the
# sizes the desktop's icon theme asks for into docs/icons/.  Needs ImageMagick.
#   tools/make_icon.sh [PROGRAM]   (default: build/fractal-landscape)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/fractal-landscape}")
maps=$PWD/MAPS
out=$PWD/docs/icons
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

ln -s "$maps" "$scratch/MAPS"
(cd "$scratch" && printf '30\nLANDSCAP\n' |
  FRACTAL_LANDSCAPE_NO_DATA_DIRS=1 "$program" --headless --seed 4242 --keys 'uur{snap}' >/dev/null)

# Colour 0, the cleared screen, is the only pure black of LANDSCAP.
convert "$scratch/screen-001.png" -scale 100%x120% -transparent black -trim +repage "$scratch/cut.png"
side=$(identify -format '%[fx:max(w,h)]' "$scratch/cut.png")
convert "$scratch/cut.png" -background none -gravity center -extent "${side}x${side}" "$scratch/square.png"
mkdir -p "$out"
for size in 48 128 256; do
  convert "$scratch/square.png" -resize "${size}x${size}" -strip \
    -define png:exclude-chunks=date,time "$out/fractal-landscape-$size.png"
done
ls -l "$out"
