#!/usr/bin/env bash
# Decoding speed of the side-format decoders on one 4000 × 3000 photo-like
# picture, beside ImageMagick decoding the same file to PPM in the same run.
# Our figure is the median of decode_image alone (file already in memory);
# ImageMagick's is the median wall time of `convert <file> ppm:- >/dev/null`,
# which also starts the process and reads the file, so the ratio flatters
# ImageMagick only slightly for files this size.
#
#   bench/codecs/bench_side_decoders.sh [path/to/codecs_decode_file] [runs] [format ...]
# (formats as in the first column of the table; all when none are named)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
decode="$(realpath "${1:-$here/../../build/release/bench/codecs/codecs_decode_file}")"
runs="${2:-3}"
shift $(( $# < 2 ? $# : 2 ))
only=" $* "
convert=/usr/bin/convert
for tool in "$decode" "$convert" qoiconv heif-enc /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "generating a 4000 x 3000 picture and its side formats in $work" >&2
"$convert" -seed 7 -size 4000x3000 plasma:fractal -depth 8 -type TrueColor PNG24:src.png
"$convert" src.png ppm.ppm
pil() { /usr/bin/python3 -c "from PIL import Image; $1"; }
make=(
  "qoi|qoiconv src.png x.qoi"
  "tga-rle|$(printf '%s' "pil \"Image.open('src.png').save('x.tga', compression='tga_rle')\"")"
  "ppm|cp ppm.ppm x.ppm"
  "pam|$convert src.png x.pam"
  "pcx|$convert src.png x.pcx"
  "dds-none|$convert src.png -define dds:compression=none x.dds"
  "dds-bc1|$convert src.png -define dds:compression=dxt1 -define dds:mipmaps=0 x.dds"
  "dds-bc3|$convert src.png -define dds:compression=dxt5 -define dds:mipmaps=0 x.dds"
  "hdr|$convert src.png x.hdr"
  "dpx-10bit|$convert src.png -depth 10 x.dpx"
  "cineon|$convert src.png -depth 10 x.cin"
  "fits|$convert src.png -depth 8 x.fits"
  "xpm-256|$convert src.png -colors 256 x.xpm"
  # Fast encoder presets: only decoding is measured.
  "heic|heif-enc -q 80 -p preset=ultrafast src.png -o x.heic"
  "avif|heif-enc -A -q 80 -p speed=9 src.png -o x.avif"
  "exr-half|$decode --exr-from-ppm ppm.ppm x.exr"
)

median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

echo "machine load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %10s %12s %12s %8s\n' format "file MB" "ours ms" "convert ms" ratio
for entry in "${make[@]}"; do
  label="${entry%%|*}"
  [ "$only" = "  " ] || [[ "$only" == *" $label "* ]] || continue
  rm -f x.*
  eval "${entry#*|}" >/dev/null 2>&1 || { echo "$label: could not write the file" >&2; continue; }
  file=$(ls x.* | head -1)
  size=$(echo "scale=1; $(stat -c %s "$file") / 1048576" | bc)
  ours=$("$decode" "$file" "$runs" 2>/dev/null || echo failed)
  theirs=()
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    if ! "$convert" "$file" ppm:- >/dev/null 2>&1; then theirs=(); break; fi
    theirs+=($(( ($(date +%s%N) - start) / 1000000 )))
  done
  if [ ${#theirs[@]} -eq 0 ]; then
    printf '%-10s %10s %12s %12s %8s\n' "$label" "$size" "$ours" "n/a" "-"
  else
    im=$(printf '%s\n' "${theirs[@]}" | median)
    ratio=-
    [ "$ours" != failed ] && ratio=$(echo "scale=2; $im / $ours" | bc)
    printf '%-10s %10s %12s %12s %8s\n' "$label" "$size" "$ours" "$im" "$ratio"
  fi
done
echo "machine load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
