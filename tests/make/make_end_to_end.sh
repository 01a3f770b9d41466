#!/usr/bin/env bash
# velmora-make from the outside: what it writes, where, and how it fails.
set -uo pipefail
make_bin="$1"
work="$(mktemp -d "$HOME/.velmora-make-e2e-XXXXXX")"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

mkdir -p "$work/src" "$work/home"
convert -size 2480x3508 gradient:orange-navy "$work/src/photo.png"
convert -size 2600x2600 xc:white -fill black -draw "rectangle 650,650 1950,1950" "$work/src/logo.png"

# A4 PNG with its print resolution.
out="$("$make_bin" --print A4 "$work/src/photo.png" 2>/dev/null)"
check "a4 png line" has "photo_A4.png · A4 · 2516 × 3543px · 300dpi" "$out"
check "a4 png size" test "$(identify -format '%wx%h' "$work/src/photo_A4.png")" = "2516x3543"
check "a4 png dpi" test "$(identify -units PixelsPerInch -format '%x' "$work/src/photo_A4.png" | cut -d. -f1)" = "300"
# A second run beside the first.
out="$("$make_bin" --print A4 "$work/src/photo.png" 2>/dev/null)"
check "second run" has "photo_A4 2.png" "$out"

# A4 CMYK TIFF with a price list and its PDF.
out="$("$make_bin" --print A4 --format tiff --text-preset titlePrice "$work/src/photo.png" 2>/dev/null)"
check "tiff line" has "photo_A4.tif + $work/src/photo_A4.pdf" "$out"
info="$(tiffinfo "$work/src/photo_A4.tif" 2>/dev/null)"
check "tiff cmyk" has "separated" "$info"
check "tiff lzw" has "LZW" "$info"
check "tiff dpi" has "Resolution: 300, 300 pixels/inch" "$info"
check "tiff profile" has "ICC Profile: <present>" "$info"
pdf="$work/src/photo_A4.pdf"
check "pdf valid" bash -c "qpdf --check '$pdf' >/dev/null"
boxes="$(pdfinfo -box "$pdf")"
check "media box" has "MediaBox: *0.00 *0.00 *603.78 *850.39" "$boxes"
check "bleed box" has "BleedBox: *0.00 *0.00 *603.78 *850.39" "$boxes"
check "trim box" has "TrimBox: *4.25 *4.25 *599.53 *846.14" "$boxes"
check "cmyk background" grep -Eq '^ +1 +0 +image +2516 +3543 +icc +4 ' <(pdfimages -list "$pdf")
check "fonts embedded" bash -c "pdffonts '$pdf' | tail -n +3 | awk '{ if (\$(NF-4) != \"yes\") exit 1 }'"
check "korean text" has "냉면 출시" "$(pdftotext "$pdf" -)"

# Fit mode with a cutout keeps transparent bands.
out="$("$make_bin" --print A4 --fit fit --remove-background --no-bleed "$work/src/logo.png" 2>/dev/null)"
check "cutout print" has "logo_누끼_A4.png" "$out"
check "transparent band" test "$(convert "$work/src/logo_누끼_A4.png" -format '%[fx:p{10,10}.a]' info:)" = "0"

# Cutout and SVG.
out="$("$make_bin" --cutout "$work/src/logo.png" 2>/dev/null)"
check "cutout" has "logo_누끼.png · 투명 배경 PNG" "$out"
out="$("$make_bin" --svg --bw "$work/src/logo.png" 2>/dev/null)"
check "svg" has "logo.svg · SVG · 조각 " "$out"
check "svg paths" test "$(grep -o '<path' "$work/src/logo.svg" | wc -l)" -ge 1

# A source name as long as the file system takes: the result's name is
# shortened between characters so that it fits, and the job succeeds.
long="$(printf '한%.0s' $(seq 83))"
cp "$work/src/logo.png" "$work/src/$long.png"
out="$("$make_bin" --svg --bw "$work/src/$long.png" 2>/dev/null)"
short="$(printf '한%.0s' $(seq 81))"
check "long name" test -f "$work/src/$short.svg"
check "long name line" has "$short.svg · SVG" "$out"

# A source in a temporary folder writes to Downloads.
tmpsrc="$(mktemp -d /tmp/velmora-e2e-XXXXXX)"
cp "$work/src/logo.png" "$tmpsrc/"
out="$(HOME="$work/home" XDG_DOWNLOAD_DIR="$work/home/Downloads" "$make_bin" --print A4 --no-bleed --fit fit "$tmpsrc/logo.png" 2>/dev/null)"
check "downloads" test -f "$work/home/Downloads/logo_A4.png"
rm -rf "$tmpsrc"

# Failures: a bad option before any work, an unreadable file, the exit status.
"$make_bin" --print A5 "$work/src/logo.png" >/dev/null 2>"$work/err"; status=$?
check "bad option status" test "$status" = 2
check "bad option message" has "오류: " "$(cat "$work/err")"
echo "not a picture" >"$work/src/broken.png"
"$make_bin" --cutout "$work/src/broken.png" "$work/src/logo.png" >"$work/out" 2>"$work/err"; status=$?
check "partial failure status" test "$status" = 1
check "failure line" has "이미지를 열 수 없어요." "$(cat "$work/err")"
check "others still made" has "logo_누끼 2.png" "$(cat "$work/out")"

echo "$passes passed, $failures failed"
test "$failures" = 0
