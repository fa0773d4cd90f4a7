#!/usr/bin/env bash
# Installs the Debian packages a task needs, only when one of them is missing.
#   tools/deps.sh          what building and running the program needs
#   tools/deps.sh --test   that and what the tests, the fuzzers and the
#                          benchmark need (tools/test.sh, tools/fuzz.sh)
#   tools/deps.sh --web    what the web page and its browser tests need
#                          (tools/web.sh)
set -euo pipefail

# Building and running: the compiler, the libraries, and the console font
# that the build makes into data.
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libcli11-dev libgif-dev libtinygltf-dev libsndfile1-dev
  libavformat-dev libavcodec-dev libavutil-dev
  console-setup-linux
)
case "${1:-}" in
  "") ;;
  --test)
    packages+=(
      python3
      libgtest-dev libgmock-dev googletest libbenchmark-dev
      clang libclang-rt-14-dev clang-format
      xvfb xauth xdotool imagemagick x11-utils sox openbox desktop-file-utils
      libswscale-dev ffmpeg
    )
    # The glTF validator and the browser tests run on node; a node installed
    # some other way serves as well, so node and npm are only added when
    # there is none.
    command -v node >/dev/null || packages+=(nodejs)
    command -v npm >/dev/null || packages+=(npm)
    ;;
  --web)
    packages=(emscripten binaryen chromium cmake make python3 console-setup-linux gzip brotli
      libtinygltf-dev nlohmann-json3-dev)
    command -v node >/dev/null || packages+=(nodejs)
    command -v npm >/dev/null || packages+=(npm)
    ;;
  *)
    echo "deps.sh: unknown argument $1 (usage: tools/deps.sh [--test | --web])" >&2
    exit 2
    ;;
esac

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
