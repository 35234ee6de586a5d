#!/usr/bin/env bash
# Builds the server and starts it in the foreground with the example
# configuration in ./run (created on the first start).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)"
mkdir -p run/ftproot/pub run/ftproot/incoming run/home/alice
[ -f run/ftproot/pub/welcome.txt ] || echo "Welcome to Tovrik." > run/ftproot/pub/welcome.txt
[ -f run/TOVRIK.INI ] || sed "s|@ROOT@|$PWD/run|g" scripts/example.ini > run/TOVRIK.INI
exec build/tovrik "$PWD/run/TOVRIK.INI"
