#!/usr/bin/env bash
# Installs the Debian packages the build (and, with --test, the tests) need.
# Only what is missing is installed. With --test it also installs the
# browser tests' npm packages from tests/console/package-lock.json.
set -euo pipefail
cd "$(dirname "$0")/.."
build_pkgs=(g++ cmake make pkg-config libcpp-httplib-dev nlohmann-json3-dev libcrypt-dev libssl-dev
            openssl libpq-dev)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev python3 python3-pytest curl lftp wget
           clang-format chromium fonts-liberation nodejs fail2ban python3-prometheus-client
           whois logrotate dpkg-dev clang libclang-rt-14-dev postgresql tnftp ncftp groff-base
           systemd)
want=("${build_pkgs[@]}")
[ "${1:-}" = "--test" ] && want+=("${test_pkgs[@]}")
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Debian's nodejs comes without npm; a Node.js that brings its own npm
# does not need (and conflicts with) the npm package.
if [ "${1:-}" = "--test" ] && ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "${1:-}" = "--test" ]; then
  ./scripts/install-console-test-deps.sh
fi
