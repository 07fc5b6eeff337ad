#!/usr/bin/env bash
# Host options: --help, bad options and values, a missing disc folder.
set -u
exe="$1"
fail=0
expect() {  # expect STATUS ARGS...
  local want="$1"; shift
  "$exe" "$@" >/dev/null 2>&1
  local got=$?
  if [ "$got" -ne "$want" ]; then echo "pinvale $*: status $got, expected $want"; fail=1; fi
}
expect 0 --help
expect 2 --bogus
expect 2 --frames
expect 2 --frames 0
expect 2 --frames ten
expect 2 --screenshot 10
expect 2 --screenshot x:shot.png
expect 1 --headless --frames 1 --disc /nonexistent/pinvale-disc
msg=$("$exe" --headless --disc /nonexistent/pinvale-disc 2>&1)
case "$msg" in *"/nonexistent/pinvale-disc"*) ;; *) echo "missing-disc message does not name the path: $msg"; fail=1 ;; esac
# No display for a window: a clear message and a nonzero exit.
msg=$(DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=x11 "$exe" --frames 5 2>&1)
rc=$?
if [ $rc -eq 0 ]; then echo "window start without a display exited 0"; fail=1; fi
case "$msg" in *"cannot start"*) ;; *) echo "no start-up message: $msg"; fail=1 ;; esac
exit $fail
