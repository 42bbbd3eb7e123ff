#!/usr/bin/env bash
# Builds the tree and runs every test; then the whole suite once more under the address
# and undefined-behaviour sanitizers (in build-asan/), and each fuzz target for a
# bounded time from its corpus (FUZZ_SECONDS each, 30 by default).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
bash "$root/scripts/build.sh"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

# The sanitizers watch the build's own tools (zu-zmlc, zu-rcc, ...) as well as the tests.
# fontconfig and Mesa keep blocks until exit outside our code: suppressed.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERDANT_SANITIZE=ON \
  -DVERDANT_FUZZ=ON -DVERDANT_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$root/build-asan" -j "$jobs"
ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"

# Bounded fuzz runs; a failing input is left as crash-* in build-asan/fuzz/ (the first
# directory given collects new inputs, the others are the seeds).
seconds="${FUZZ_SECONDS:-30}"
mkdir -p "$root/build-asan/fuzz/parser" "$root/build-asan/fuzz/engine"
cd "$root/build-asan/fuzz"
"$root/build-asan/tests/zml/zml_parser_fuzz" -max_total_time="$seconds" \
  "$root/build-asan/fuzz/parser" "$root/tests/zml/corpus" "$root/controls" &
parser=$!
"$root/build-asan/tests/zml/zml_engine_fuzz" -max_total_time="$seconds" \
  "$root/build-asan/fuzz/engine" "$root/tests/zml/engine-corpus" "$root/tests/zml/corpus" &
engine=$!
status=0
wait "$parser" || status=1
wait "$engine" || status=1
exit "$status"
