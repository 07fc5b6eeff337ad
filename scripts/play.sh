#!/usr/bin/env bash
# Builds everything (and the stand-in disc) and runs the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh release
exec build/release/pinvale "$@"
