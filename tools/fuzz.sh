#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) in build-fuzz and runs each one for
# SECONDS (default 600), all at once.  The committed seeds, regression cases
# included, are copied first, so the repository is never written.  A crash
# leaves its input in build-fuzz/artifacts/<target>/ and fails the script.
#
#   tools/fuzz.sh 600
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
targets=(palette_fuzz console_integer_fuzz key_script_fuzz psf_font_fuzz view_link_fuzz)

tools/deps.sh --test
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFL_BUILD_FUZZERS=ON -DFL_BUILD_TESTS=OFF -DFL_WITH_SDL=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t" "build-fuzz/artifacts/$t"
  cp fuzz/corpus/"$t"/* "$work/$t/"
  build-fuzz/fuzz/"$t" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$t/" \
    "$work/$t" >"$work/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "$t: $(grep -m1 '^Done' "$work/$t.log" || echo done), corpus $(ls "$work/$t" | wc -l) inputs"
  else
    failed=1
    echo "$t: FAILED; input kept in build-fuzz/artifacts/$t/" >&2
    tail -n 60 "$work/$t.log" >&2
  fi
done
exit "$failed"
