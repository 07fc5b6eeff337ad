#!/usr/bin/env bash
# Checks that every C and C++ source of the tree is formatted as .clang-format says
# (clang-format-14 --dry-run -Werror): prints file:line of each difference and fails on any.
#   check_format.sh [REPO]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
command -v clang-format-14 >/dev/null || { echo "clang-format-14 is missing (scripts/deps.sh installs it)"; exit 1; }
find Code engine platform app tests tools -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 |
  sort -z | xargs -0 -n 24 -P "$(nproc)" clang-format-14 --dry-run -Werror --ferror-limit=3
