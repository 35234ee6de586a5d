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
# A self-signed certificate for FTP over TLS (AUTH TLS, and port 9990).
if [ ! -f run/tls/server.pem ]; then
  mkdir -p run/tls
  openssl req -x509 -newkey rsa:2048 -nodes -days 365 -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -keyout run/tls/server.key -out run/tls/server.pem 2>/dev/null
  chmod 600 run/tls/server.key
fi
[ -f run/TOVRIK.INI ] || sed "s|@ROOT@|$PWD/run|g" scripts/example.ini > run/TOVRIK.INI
exec build/tovrik "$PWD/run/TOVRIK.INI"
