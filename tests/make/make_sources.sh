#!/usr/bin/env bash
# velmora-make on sources that are damaged or stored as ink: a cut file is
# refused before any work, a CMYK print is taken in its printed colours.
set -uo pipefail
make_bin="$1"
velink="$(dirname "$make_bin")/velink"
work="$(mktemp -d "$HOME/.velmora-make-sources-XXXXXX")"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

mkdir -p "$work/src"
convert -size 600x400 plasma:fractal -seed 7 -quality 92 "$work/src/whole.jpg"
convert -size 600x400 plasma:fractal -seed 7 "PNG24:$work/src/whole.png"
for kind in jpg png; do
  size=$(stat -c %s "$work/src/whole.$kind")
  head -c $((size / 2)) "$work/src/whole.$kind" > "$work/src/cut.$kind"
done

# A file cut in half: the open error, a non-zero exit, nothing written.
for kind in jpg png; do
  err="$("$make_bin" --print A4 "$work/src/cut.$kind" 2>&1 >/dev/null)"
  status=$?
  check "cut $kind fails" test "$status" -ne 0
  check "cut $kind message" has "오류: $work/src/cut.$kind: 이미지를 열 수 없어요." "$err"
  check "cut $kind writes nothing" test -z "$(ls "$work/src" | grep '^cut_')"
done

# A CMYK print of a red patch reopened as a source keeps its red, where the
# naive ink formula turned (200, 60, 40) into (221, 32, 26).
# Large enough for A4 without the upscaler.
convert -size 2480x3508 "xc:rgb(200,60,40)" "PNG24:$work/src/red.png"
"$velink" cmyk "$work/src/red.png" "$work/src/red.tif" >/dev/null
convert -size 16x16 "xc:rgb(200,60,40)" "PNG24:$work/small.png"
"$velink" proof "$work/small.png" "$work/proof.png" >/dev/null
"$make_bin" --print A4 "$work/src/red.tif" >/dev/null 2>&1
check "cmyk source printed" test -f "$work/src/red_A4.png"
if [ -f "$work/src/red_A4.png" ]; then
  got="$(convert "$work/src/red_A4.png" -crop 1x1+1200+1700 -depth 8 txt:- | grep -o '([0-9,]*' | head -1 | tr -d '(')"
  want="$(convert "$work/proof.png" -crop 1x1+8+8 -depth 8 txt:- | grep -o '([0-9,]*' | head -1 | tr -d '(')"
  close() {
    local IFS=,; read -r -a a <<<"$1"; read -r -a b <<<"$2"
    for i in 0 1 2; do d=$((a[i] - b[i])); [ "${d#-}" -le 3 ] || return 1; done
  }
  check "cmyk source in its printed colour ($got vs proof $want)" close "$got" "$want"
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
