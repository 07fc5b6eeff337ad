#!/usr/bin/env bash
# A card without room for the game's files (one file of another game fills all but three
# blocks): the boot check shows the space box, A on its first button "Manage Memory Card" ends
# the run with status 0 and a message naming the card folder; the card is left as it was.
set -u
exe="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/card"
python3 - "$tmp/card/GXYZ01-OTHER.gci" <<'PY'
import struct, sys
blocks = 248
h = bytearray(64)
h[0:4] = b'GXYZ'; h[4:6] = b'01'; h[6] = 0xFF; h[8:13] = b'OTHER'
struct.pack_into('>I', h, 0x2C, 0xFFFFFFFF)
h[0x34] = 4
struct.pack_into('>HHH', h, 0x36, 5, blocks, 0xFFFF)
struct.pack_into('>I', h, 0x3C, 0xFFFFFFFF)
open(sys.argv[1], 'wb').write(bytes(h) + bytes(blocks * 8192))
PY
before=$(md5sum "$tmp/card/GXYZ01-OTHER.gci")
printf '30 0 A\n31 0 -\n' >"$tmp/input"
msg=$(timeout 120 "$exe" --headless --frames 2000 --card "$tmp/card" --input "$tmp/input" 2>&1 >/dev/null)
rc=$?
fail=0
if [ $rc -ne 0 ]; then echo "exit status $rc (expected 0)"; fail=1; fi
case "$msg" in *"folder $tmp/card;"*) ;; *) echo "the message does not name the card folder: $msg"; fail=1 ;; esac
if [ "$(md5sum "$tmp/card/GXYZ01-OTHER.gci")" != "$before" ] || [ "$(ls "$tmp/card" | wc -l)" -ne 1 ]; then
  echo "the card changed"; fail=1
fi
exit $fail
