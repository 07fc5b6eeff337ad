#!/usr/bin/env bash
# seeds.sh FUC DISC CORPUS SOURCESEEDS: fills CORPUS/<reader>/ with members of the generated disc
# sorted by what reads them (by extension and, for engine streams, by their first chunk type),
# plus the hand-made seeds of SOURCESEEDS/<reader>/.
set -euo pipefail
fuc="$1"; disc="$2"; corpus="$3"; own="$4"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for r in chunks texdict world geometry clump anim dmorph spline toc dds bmp png soundbank padscript; do
  mkdir -p "$corpus/$r"
  [ -d "$own/$r" ] && cp "$own/$r"/* "$corpus/$r/" 2>/dev/null || true
done
n=0
for a in "$disc"/GCNFUCS/*.FUC; do
  "$fuc" extract "$a" "$tmp/$(basename "$a" .FUC)" >/dev/null 2>&1 || continue
done
# At most 6 seeds a reader, the smallest first, so smokes start quickly.
pick() {  # pick READER FILE...
  local r="$1"; shift
  local have
  have=$(ls "$corpus/$r" | wc -l)
  for f in "$@"; do
    [ "$have" -ge 6 ] && break
    cp "$f" "$corpus/$r/$(basename "$(dirname "$f")")_$(basename "$f")"
    have=$((have + 1))
  done
}
mapfile -t files < <(find "$tmp" -type f -printf '%s %p\n' | sort -n | cut -d' ' -f2-)
declare -A byreader
for f in "${files[@]}"; do
  ext="${f##*.}"; ext="${ext^^}"
  case "$ext" in
    DDS) byreader[dds]+="$f"$'\n' ;;
    BMP) byreader[bmp]+="$f"$'\n' ;;
    PNG) byreader[png]+="$f"$'\n' ;;
    *)
      # Engine streams: the first chunk's type word (little-endian) says what reads them.
      t=$(od -An -tu4 -N4 "$f" 2>/dev/null | tr -d ' ')
      case "$t" in
        11) byreader[world]+="$f"$'\n' ;;
        16) byreader[clump]+="$f"$'\n' ;;
        22) byreader[texdict]+="$f"$'\n' ;;
        27) byreader[anim]+="$f"$'\n' ;;
        30) byreader[dmorph]+="$f"$'\n' ;;
        12) byreader[spline]+="$f"$'\n' ;;
        36) byreader[toc]+="$f"$'\n'; byreader[clump]+="$f"$'\n' ;;
      esac
      [ -n "$t" ] && byreader[chunks]+="$f"$'\n'
      ;;
  esac
done
for r in "${!byreader[@]}"; do
  mapfile -t list < <(printf '%s' "${byreader[$r]}")
  pick "$r" "${list[@]}"
done
# Geometry seeds: the clumps (the reader finds the geometry chunk inside).
mapfile -t list < <(printf '%s' "${byreader[clump]:-}")
[ ${#list[@]} -gt 0 ] && pick geometry "${list[@]}"
for f in "$disc"/GCNSND*/*.spt; do [ -f "$f" ] && pick soundbank "$f"; done
exit 0
