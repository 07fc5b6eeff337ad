#!/usr/bin/env bash
# The window destroyed from outside (not a close request): the game names the X error, quits in
# order and exits with status 1 instead of dying in Xlib's default handler.
set -u
exe="$1"; xdestroy="$2"
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 0; }
tmp=$(mktemp -d)
disp=:$(( 90 + RANDOM % 400 ))
Xvfb "$disp" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null; rm -rf "$tmp"' EXIT
sleep 1
DISPLAY=$disp SDL_AUDIODRIVER=dummy "$exe" --card "$tmp/card" >"$tmp/out" 2>&1 &
gpid=$!
id=""
for _ in $(seq 1 50); do
  id=$(DISPLAY=$disp xwininfo -root -tree 2>/dev/null | grep '"Pinvale Bowling"' | awk '{print $1}' | head -n 1)
  [ -n "$id" ] && break
  sleep 0.2
done
[ -n "$id" ] || { echo "the window never appeared"; kill $gpid; exit 1; }
sleep 1
DISPLAY=$disp "$xdestroy" "$id"
for _ in $(seq 1 50); do kill -0 $gpid 2>/dev/null || break; sleep 0.2; done
if kill -0 $gpid 2>/dev/null; then echo "still running after its window was destroyed"; kill $gpid; exit 1; fi
wait $gpid
rc=$?
fail=0
[ $rc -eq 1 ] || { echo "exit status $rc, expected 1"; fail=1; }
grep -q "X error" "$tmp/out" || { echo "no X error message:"; cat "$tmp/out"; fail=1; }
exit $fail
