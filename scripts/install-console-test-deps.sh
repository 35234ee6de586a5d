#!/usr/bin/env bash
# Installs the browser tests' npm packages exactly as the lock file pins them
# (npm ci), unless node_modules already holds those versions; npm's cache
# lets this run offline after the first time.
set -euo pipefail
cd "$(dirname "$0")/../tests/console"
installed_matches_lock() {
  node -e '
    const lock = require("./package-lock.json").packages;
    for (const [where, entry] of Object.entries(lock)) {
      if (!where) continue;
      const have = require("./" + where + "/package.json").version;
      if (have !== entry.version) process.exit(1);
    }' 2>/dev/null
}
if ! installed_matches_lock; then
  npm ci --prefer-offline --no-audit --no-fund
fi
