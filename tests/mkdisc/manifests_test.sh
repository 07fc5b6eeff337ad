#!/usr/bin/env bash
# mkdisc's manifest checks: each bad manifest fails the disc build with its file, line and cause;
# a good one (with a shared list and its variables) builds.
#   manifests_test.sh MKDISC
set -u
mkdisc="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# run NAME EXPECT MANIFEST-TEXT [SHARED-TEXT]: builds a disc of one archive GCNFUCS/A.FUC from the
# text (and shared/list.txt), and checks that mkdisc fails with EXPECT in its message ("" = succeeds).
run() {
  local name="$1" expect="$2" manifest="$3" shared="${4:-}"
  local dir="$work/$name"
  mkdir -p "$dir/manifests/GCNFUCS" "$dir/manifests/shared"
  printf '%b' "$manifest" >"$dir/manifests/GCNFUCS/A.txt"
  printf '%b' "$shared" >"$dir/manifests/shared/list.txt"
  local out status
  out="$(cd "$dir" && "$mkdisc" --manifests manifests --disc disc 2>&1)"
  status=$?
  if [ -z "$expect" ]; then
    if [ $status -ne 0 ] || [ ! -s "$dir/disc/GCNFUCS/A.FUC" ]; then
      echo "FAIL $name: expected a disc, got status $status: $out"; failures=$((failures + 1))
    fi
  elif [ $status -eq 0 ] || [[ "$out" != *"$expect"* ]]; then
    echo "FAIL $name: expected a failure naming '$expect', got status $status: $out"; failures=$((failures + 1))
  fi
}

A="manifests/GCNFUCS/A.txt"
L="manifests/shared/list.txt"
run misspelt_key   "$A:2: pausecard: unknown key \"paer\" (keys: paper=colour border=colour)" \
    '# a stage\nART/X/PAUSE.DDS pausecard paer=#e8e4d8\n'
run short_colour   "$A:1: pausecard: paper=\"#e8e4\" is not a colour (#rrggbb)" 'P.DDS pausecard paper=#e8e4\n'
run word_list      "$A:1: figanim: kind=\"run\" is not one of idle walk swing" 'W.ANM figanim kind=run\n'
run int_key        "$A:1: figure: bones=\"17x\" is not an int" 'F.DFF figure bones=17x\n'
run rows_key       "$A:1: spline: points=\"1,2;a\" is not rows of numbers" 'S.SPL spline points="1,2;a"\n'
run twice          "$A:1: key paper is given twice" 'P.DDS pausecard paper=#000000 paper=#ffffff\n'
run not_key_value  "$A:1: parameter \"paper\" is not key=value" 'P.DDS pausecard paper\n'
run no_builder     "$A:2: no builder \"pausecrad\"" 'X.TXT placeholder\nP.DDS pausecrad\n'
run no_keys        "$A:1: placeholder: unknown key \"size\" (keys: none)" 'X.TXT placeholder size=2\n'
run outside_shared "$A:1: include \"GCNFUCS/B.txt\": included lists live in shared/" 'include GCNFUCS/B.txt\n'
run climbs_out     "$A:1: include \"shared/../GCNFUCS/A.txt\"" 'include shared/../GCNFUCS/A.txt\n'
run missing_list   "cannot read manifests/shared/none.txt (included from $A:1)" \
    'include shared/none.txt\n'
run in_the_list    "$L:2 (included from $A:1): pausecard: unknown key \"papr\"" \
    'include shared/list.txt STAGE=CASTLE\n' 'X.TXT placeholder\nART/${STAGE}/PAUSE.DDS pausecard papr=#000000\n'
run unset_var      "$L:1 (included from $A:1): \${STAGE} is not set by the include line" \
    'include shared/list.txt\n' 'ART/${STAGE}/PAUSE.DDS pausecard\n'
run unused_var     "$A:1: variable STAGES is not used by" \
    'include shared/list.txt STAGE=CASTLE STAGES=2\n' 'ART/${STAGE}/PAUSE.DDS pausecard\n'
run bad_var        "$A:1: include variable \"STAGE\" is not NAME=value" 'include shared/list.txt STAGE\n' 'X.TXT placeholder\n'
run same_base      "$A:2: base name PAUSE.DDS is already in GCNFUCS/A.FUC" \
    'include shared/list.txt STAGE=CASTLE\nART/CASTLE/PAUSE.DDS pausecard\n' 'ART/${STAGE}/PAUSE.DDS pausecard\n'
run good           "" \
    '# the stage\ninclude shared/list.txt STAGE=CASTLE PAPER=#e8e4d8\nT.TXT text text="two words"\n' \
    '# ${NOT_A_VARIABLE} in a comment\nART/${STAGE}/PAUSE.DDS pausecard paper=${PAPER} border=#506070\nM.DFF mesh shape=cylinder radius=0.5 caps=0\n'

if [ $failures -ne 0 ]; then
  echo "$failures manifest check(s) failed"
  exit 1
fi
echo "all manifest checks behave"
