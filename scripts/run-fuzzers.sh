#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz/) and runs each for a bounded
# time, starting from its corpus in the tree. New inputs go to a scratch
# directory, never into the tree; a crash stops the run with the input
# saved as build-fuzz/crash-* (add it to the corpus once fixed).
#
#   scripts/run-fuzzers.sh [SECONDS_PER_TARGET]   (default 25; 10 targets)
#
# Prints each target's executions per second at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-25}
jobs=$(nproc)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTOVRIK_FUZZ=ON -DTOVRIK_TESTS=OFF \
  -DTOVRIK_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for src in fuzz/fuzz_*.cc; do
  name=$(basename "$src" .cc)
  targets+=("$name")
done
cmake --build build-fuzz -j"$jobs" --target "${targets[@]}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
summary=()
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  mkdir -p "$scratch/$name"
  log="build-fuzz/$target.log"
  echo "== $target: $seconds s"
  if ! (cd build-fuzz && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "./fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$PWD/crash-$name-" \
        "$scratch/$name" "../fuzz/corpus/$name" >"$target.log" 2>&1); then
    tail -n 60 "$log"
    echo "$target found a crash (build-fuzz/crash-$name-*)" >&2
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  summary+=("$target $((runs / seconds)) exec/s, $runs runs")
done
printf '%s\n' "${summary[@]}"
