#!/usr/bin/env bash
# Installs what the tests need, checks that the C and C++ sources are
# clang-format clean, builds (warnings are errors) and runs every test through
# ctest; then the unit and end-to-end tests again (labels unit and e2e), with
# everything built under AddressSanitizer and UndefinedBehaviorSanitizer
# (set TOVRIK_SKIP_SANITIZE=1 to skip that second round); last the fuzz
# targets of fuzz/, built with clang and libFuzzer under both sanitizers, each
# for a bounded time, under five minutes in all (TOVRIK_SKIP_FUZZ=1 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --test
./scripts/check-format.sh
jobs=$(nproc)
cmake -S . -B build -DTOVRIK_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
if [ "${TOVRIK_SKIP_SANITIZE:-0}" != "1" ]; then
  cmake -S . -B build-asan -DTOVRIK_WERROR=ON -DTOVRIK_SANITIZE=ON -DTOVRIK_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-asan -j"$jobs"
  (cd build-asan && ctest --output-on-failure -j"$jobs" -L 'unit|e2e')
fi
if [ "${TOVRIK_SKIP_FUZZ:-0}" != "1" ]; then
  ./scripts/run-fuzzers.sh 25
fi
