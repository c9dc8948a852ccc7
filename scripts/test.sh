#!/usr/bin/env bash
# Builds everything in the sanitizer build and runs every test; then builds the fuzzers with
# clang and runs each one briefly. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
jobs="$(nproc)"

cmake --preset debug
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

if [ -d fuzz ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$jobs" --target star_fuzzers
  for fuzzer in build/fuzz/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    corpus="fuzz/corpus/$(basename "$fuzzer")"
    mkdir -p "build/fuzz/corpus/$(basename "$fuzzer")"
    echo "Fuzzing $(basename "$fuzzer") for ${STAR_FUZZ_SECONDS:-10} s"
    "$fuzzer" -max_total_time="${STAR_FUZZ_SECONDS:-10}" -print_final_stats=0 \
      "build/fuzz/corpus/$(basename "$fuzzer")" $( [ -d "$corpus" ] && echo "$corpus" ) 2>&1 | tail -n 2
  done
fi
echo "All tests passed."
