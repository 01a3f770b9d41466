#!/usr/bin/env bash
# The companion PDF as a print shop receives it, from velmora-make: PNG,
# CMYK TIFF and CMYK JPEG prints, with and without text, with the built-in
# profile and a shop's own, each PDF put through pdfx_check.py.
set -uo pipefail
make_bin="$1"
checker="$(dirname "$0")/pdfx_check.py"
shop_profile=/usr/share/color/icc/ghostscript/ps_cmyk.icc
work="$(mktemp -d "$HOME/.velmora-pdfx-XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

convert -size 2480x3508 gradient:orange-navy "$work/photo.png"

# name | velmora-make options | print extension | profile for the checker | words in the PDF (";"-separated)
cases=(
  "png-text|--text-preset titlePrice|png|builtin|냉면 출시;9,900원"
  "png-bare|--pdf|png|builtin|"
  "tiff-text|--format tiff --text-preset titlePrice --text-preset bottom|tif|builtin|냉면 출시;9,900원"
  "tiff-shop|--format tiff --profile $shop_profile --text-preset titleSubPrice|tif|$shop_profile|"
  "tiff-bare|--format tiff --pdf|tif|builtin|"
  "jpeg-text|--format jpeg --text-preset titlePrice|jpg|builtin|냉면 출시"
  "jpeg-shop-bare|--format jpeg --pdf --profile $shop_profile|jpg|$shop_profile|"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name options ext profile words <<<"$entry"
  mkdir -p "$work/$name"
  cp "$work/photo.png" "$work/$name/"
  # shellcheck disable=SC2086
  out="$("$make_bin" --print A4 $options "$work/$name/photo.png" 2>"$work/$name/err")" || {
    fail "$name: velmora-make: $(cat "$work/$name/err")"
    continue
  }
  pdf="$work/$name/photo_A4.pdf"
  print="$work/$name/photo_A4.$ext"
  grep -q -- " + $pdf" <<<"$out" || fail "$name: the PDF is not named in \"$out\""
  [[ -f "$print" && -f "$pdf" ]] || { fail "$name: print or PDF missing"; continue; }
  args=("$pdf" "$print" --profile "$profile")
  IFS=';' read -r -a texts <<<"$words"
  for text in "${texts[@]}"; do args+=(--text "$text"); done
  /usr/bin/python3 "$checker" --verbose "${args[@]}" || fail "$name: the PDF breaks the rules above"
done

# Without text and without --pdf a print stays alone.
mkdir -p "$work/alone"
cp "$work/photo.png" "$work/alone/"
"$make_bin" --print A4 --format tiff "$work/alone/photo.png" >/dev/null 2>&1 || fail "alone: velmora-make"
[[ -f "$work/alone/photo_A4.tif" && ! -e "$work/alone/photo_A4.pdf" ]] || fail "alone: a PDF without text or --pdf"

echo "$failures failed"
test "$failures" = 0
