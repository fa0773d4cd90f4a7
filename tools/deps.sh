#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmark need,
# only when one of them is missing.  With --web: those of the web page and its
# tests in a real browser instead (tools/web.sh).
set -euo pipefail

packages=(
  build-essential cmake pkg-config python3
  libsdl2-dev libpng-dev libcli11-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  console-setup-linux
  xvfb xauth xdotool imagemagick x11-utils sox
)
if [ "${1:-}" = "--web" ]; then
  # emscripten's JavaScript tools (and the tests) need node and npm; a node
  # installed some other way serves as well, so they are only added when
  # there is none.
  packages=(emscripten chromium cmake make python3 console-setup-linux libcli11-dev)
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi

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
