#!/usr/bin/env bash
# Boots the game headless on the generated disc through the intro chain, the main menu and a
# game, and checks: exit status 0 after --frames, the screenshot (the title) is written, and the
# developer log shows no archive or asset error.
set -u
exe="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Start pressed every other frame: each splash screen fades out at once, the title after its
# notice (420 frames); the main menu then waits (Start chooses no row).
for f in $(seq 0 2 1200); do echo "$f 0 Start"; echo "$((f + 1)) 0 -"; done >"$tmp/input"
"$exe" --headless --frames 900 --log --card "$tmp/card" --input "$tmp/input" --screenshot "300:$tmp/title.png" \
  >"$tmp/out" 2>"$tmp/log"
rc=$?
fail=0
if [ $rc -ne 0 ]; then echo "exit status $rc (expected 0)"; fail=1; fi
if [ ! -s "$tmp/title.png" ]; then echo "no screenshot written"; fail=1; fi
errors=$(grep -E 'Failed to open|FUCErrorCallback|[Ee]rror|not found|no picture|cannot' "$tmp/log" | head -n 20)
if [ -n "$errors" ]; then echo "developer log reports problems:"; echo "$errors"; fail=1; fi
exit $fail
