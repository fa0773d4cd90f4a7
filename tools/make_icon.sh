#!/usr/bin/env bash
# Makes the program's icon from a landscape it draws itself: a headless run
# (the README's example), the picture cut to the landscape, stretched to the
# screen's 6:5 pixels, the background made transparent, and written at the
# sizes the desktop's icon theme asks for into docs/icons/, and at 192 px in 64
# colours for the web page's manifest (small, as the whole site must be).
# Needs ImageMagick.
#   tools/make_icon.sh [PROGRAM] [FOLDER]
# PROGRAM defaults to build/fractal-landscape, FOLDER to docs/icons.
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
program=$(realpath "${1:-$FL_ROOT/build/fractal-landscape}")
out=${2:-$FL_ROOT/docs/icons}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

headless_snapshot "$program" "$scratch" 4242 30 LANDSCAP 'uur{snap}' >/dev/null

# Colour 0, the cleared screen, is the only pure black of LANDSCAP.
convert "$scratch/screen-001.png" -scale 100%x120% -transparent black -trim +repage "$scratch/cut.png"
side=$(identify -format '%[fx:max(w,h)]' "$scratch/cut.png")
convert "$scratch/cut.png" -background none -gravity center -extent "${side}x${side}" "$scratch/square.png"
mkdir -p "$out"
for size in 48 128 256; do
  convert "$scratch/square.png" -resize "${size}x${size}" -strip \
    -define png:exclude-chunks=date,time "$out/fractal-landscape-$size.png"
done
convert "$scratch/square.png" -resize 192x192 -strip -colors 64 \
  -define png:exclude-chunks=date,time "PNG8:$out/fractal-landscape-192.png"
ls -l "$out"
