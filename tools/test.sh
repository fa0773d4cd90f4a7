#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, the web page's in a
# real browser too; then runs the unit and headless end-to-end tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzzer for a
# few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh --test
jobs="$(nproc)"

times=()
stage_start=$SECONDS
stage_done() {
  times+=("$(printf '%-24s %4ds' "$1" $((SECONDS - stage_start)))")
  stage_start=$SECONDS
}

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# ctest's own summary stays in the output; its counts are added up at the end.
run_ctest() {
  local log=$1
  shift
  ctest "$@" 2>&1 | tee "$log"
  return "${PIPESTATUS[0]}"
}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFL_BUILD_TESTS=ON
cmake --build build -j"$jobs"
stage_done "build"
run_ctest "$logs/tests" --test-dir build --output-on-failure -j"$jobs" --timeout 600
stage_done "tests"

# The program as a web page, in Debian's chromium: the same pictures as the
# native headless run above, the dialogue, the keys and the speaker.
tools/web.sh --build
stage_done "web build"
tests/web/run.sh build-web/site build/fractal-landscape 2>&1 | tee "$logs/web"
stage_done "browser tests"

# The unit and headless end-to-end tests.  The window tests (label sdl) stay
# out: under the sanitizers the point is our code, not the X and audio
# libraries.  So does the soak: the sanitizer's quarantine of freed memory
# makes the resident size it watches grow.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFL_SANITIZE=ON -DFL_BUILD_TESTS=ON
cmake --build build-asan -j"$jobs"
stage_done "sanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest "$logs/asan" --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600 -LE 'sdl|soak'
stage_done "sanitizer tests"

tools/fuzz.sh 10
stage_done "fuzzers (build and run)"

printf '%s\n' "Stage times:" "${times[@]}"
# One closing line over the test runs (the fuzzers failed the script already
# if they found anything).
awk '/tests passed, .* tests failed out of/ { failed += $4; total += $NF }
     /^# pass / { total += $3 }
     /^# fail / { failed += $3; total += $3 }
     END { printf "tests: %d passed, %d failed\n", total - failed, failed }' "$logs/tests" "$logs/web" "$logs/asan"
