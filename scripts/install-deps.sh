#!/usr/bin/env bash
# Installs the Debian packages the build (and, with --test, the tests) need.
# Only what is missing is installed.
set -euo pipefail
build_pkgs=(g++ cmake make pkg-config libcpp-httplib-dev nlohmann-json3-dev libcrypt-dev)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev python3 python3-pytest curl lftp wget
           clang-format)
want=("${build_pkgs[@]}")
[ "${1:-}" = "--test" ] && want+=("${test_pkgs[@]}")
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
