#!/usr/bin/env bash
# Fails when clang-format (with the repository's .clang-format) would change
# any C or C++ source of the repository; the changes it wants are printed.
# Fix them with `clang-format -i <file>`.
set -euo pipefail
cd "$(dirname "$0")/.."
dirs=()
for d in src tests include plugins bench fuzz; do
  [ -d "$d" ] && dirs+=("$d")
done
if ! find "${dirs[@]}" -name node_modules -prune -o -type f \
    \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print0 |
    xargs -0 -r clang-format --dry-run --Werror; then
  echo "clang-format: the files above are not formatted (run clang-format -i on them)" >&2
  exit 1
fi
