#!/usr/bin/env bash
# Installs what is missing (emscripten, chromium, the browser tests' npm
# packages), builds the program as a web page into build-web/, writes the
# site to build-web/site/ and serves it on http://127.0.0.1:8000/.
#   tools/web.sh [--port N] [--build]
set -euo pipefail
cd "$(dirname "$0")/.."

port=8000
build_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --port)
      [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }
      port=$2
      shift 2
      ;;
    --port=*)
      port=${1#--port=}
      shift
      ;;
    --build)
      build_only=1
      shift
      ;;
    -h | --help)
      echo "usage: tools/web.sh [--port N] [--build]"
      exit 0
      ;;
    *)
      echo "web.sh: unknown argument $1 (usage: tools/web.sh [--port N] [--build])" >&2
      exit 2
      ;;
  esac
done
case "$port" in
  '' | *[!0-9]*)
    echo "web.sh: --port needs a number, not '$port'" >&2
    exit 2
    ;;
esac

tools/deps.sh --web
tests/web/install.sh

# Debian's emcc runs its JavaScript tools with the node on PATH; a node that
# is not Debian's own does not look where Debian keeps their modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j"$(nproc)"
echo "site: build-web/site/"

[ "$build_only" -eq 1 ] && exit 0
# Each file's brotli or gzip copy where the browser takes it.
exec python3 tools/serve.py build-web/site "$port"
