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

# Bad input fails with a clear message and a nonzero status: expect_msg STATUS TEXT ARGS...
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
expect_msg() {
  local want="$1" text="$2"; shift 2
  local msg got
  msg=$(timeout 60 "$exe" "$@" 2>&1 >/dev/null)
  got=$?
  if [ "$got" -ne "$want" ]; then echo "pinvale $*: status $got, expected $want"; fail=1; fi
  case "$msg" in *"$text"*) ;; *) echo "pinvale $*: message lacks \"$text\": $msg"; fail=1 ;; esac
}
printf '0 0 a\n5 0 \033[31mzz\n' >"$tmp/junk.txt"
printf '0 0 a\n3 0 b\000\n' >"$tmp/nul.txt"
printf '0 0 a\n' >"$tmp/good.txt"
expect_msg 2 "from 1 to 2147483647" --frames 99999999999999999999
expect_msg 2 "from 1 to 2147483647" --frames 2147483648
expect_msg 2 "from 1 to 2147483647" --screenshot 99999999999999999999:x.png
expect_msg 2 "/dev/zero: not a regular file" --headless --input /dev/zero
expect_msg 2 "$tmp: not a regular file" --headless --input "$tmp"
expect_msg 2 "$tmp/none.txt: no such file" --headless --input "$tmp/none.txt"
expect_msg 2 "$tmp/junk.txt:2: unknown button \"\\x1b[31mzz\"" --headless --input "$tmp/junk.txt"
expect_msg 2 "$tmp/nul.txt:2: NUL byte" --headless --input "$tmp/nul.txt"
expect_msg 1 "$tmp/none/shot.png: cannot write" --headless --frames 3 --screenshot "2:$tmp/none/shot.png"
expect_msg 1 "$tmp/late.png: frame 50 never reached" --headless --frames 3 --screenshot "50:$tmp/late.png"
# Raw escape codes are never echoed.
msg=$("$exe" --headless --input "$tmp/junk.txt" 2>&1)
case "$msg" in *$'\033'*) echo "an input-script message echoes raw escape bytes"; fail=1 ;; esac
expect_msg 0 "" --headless --frames 3 --input "$tmp/good.txt"

# A damaged or missing archive is named in every run, and a headless run that met one fails.
disc=$(dirname "$exe")/disc
if [ -d "$disc/GCNFUCS" ]; then
  cp -r "$disc" "$tmp/disc"
  f="$tmp/disc/GCNFUCS/MAINMENU.FUC"
  truncate -s $(( $(stat -c %s "$f") / 2 )) "$f"
  expect_msg 3 "GCNFUCS/MAINMENU.FUC: damaged archive" --headless --frames 200 --card "$tmp/card" --disc "$tmp/disc"
  rm "$f"
  expect_msg 3 "GCNFUCS/MAINMENU.FUC: missing" --headless --frames 200 --card "$tmp/card" --disc "$tmp/disc"
  mkdir "$f"
  expect_msg 3 "GCNFUCS/MAINMENU.FUC: not a regular file" --headless --frames 200 --card "$tmp/card" --disc "$tmp/disc"
fi
exit $fail
