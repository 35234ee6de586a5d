#!/usr/bin/env bash
# Installs what the tests need, builds (warnings are errors) and runs every
# test through ctest; then the same tests again, the end-to-end ones included,
# with everything built under AddressSanitizer and UndefinedBehaviorSanitizer
# (set TOVRIK_SKIP_SANITIZE=1 to skip that second round).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --test
jobs=$(nproc)
cmake -S . -B build -DTOVRIK_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
if [ "${TOVRIK_SKIP_SANITIZE:-0}" != "1" ]; then
  cmake -S . -B build-asan -DTOVRIK_WERROR=ON -DTOVRIK_SANITIZE=ON -DTOVRIK_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-asan -j"$jobs"
  (cd build-asan && ctest --output-on-failure -j"$jobs")
fi
