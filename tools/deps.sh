#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmark need,
# only when one of them is missing.  With --web: those of the web page and its
# tests in a real browser instead (tools/web.sh).
set -euo pipefail

packages=(
  build-essential cmake pkg-config python3
  libsdl2-dev libpng-dev zlib1g-dev libcli11-dev libgif-dev libtinygltf-dev libsndfile1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  console-setup-linux
  xvfb xauth xdotool imagemagick x11-utils sox openbox desktop-file-utils
)
if [ "${1:-}" = "--web" ]; then
  packages=(emscripten chromium cmake make python3 console-setup-linux libcli11-dev gzip brotli
    libtinygltf-dev nlohmann-json3-dev)
fi
# The glTF validator, emscripten's JavaScript tools and the browser tests run
# on node; a node installed some other way serves as well, so node and npm
# are only added when there is none.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
