#!/usr/bin/env bash
# Builds and runs the whole test suite: the GCC release build, then the clang ASan/UBSan build
# (which also runs a short smoke of every fuzz target).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh release
ctest --preset release
bash scripts/build.sh fuzz
ctest --preset fuzz
