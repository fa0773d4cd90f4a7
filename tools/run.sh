#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer from the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target fractal-landscape
exec build/fractal-landscape "$@"
