#!/usr/bin/env bash
# velink against libvips, runs alternating pair by pair:
#  - cmyk: an A4 print picture (2516 × 3543, photo-like plasma) into an LZW
#    TIFF with horizontal predictor through ghostscript's default_cmyk.icc,
#    relative colorimetric, beside `vips icc_transform` doing the same;
#  - proof: velink proof with its mask on a 1600 × 1131 picture beside the
#    libvips round trip RGB → CMYK → RGB written as PNG (no mask).
# Reports medians of wall and CPU time, the median of the pair ratios, peak
# memory and the load average, which says how far the figures can be trusted.
#
#   bench/velink/bench_cmyk.sh [path/to/velink] [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
velink="${1:-$here/../../build/release/app/bin/velink}"
runs="${2:-9}"
profile=/usr/share/color/icc/ghostscript/default_cmyk.icc
convert=/usr/bin/convert  # ImageMagick itself
for tool in "$velink" vips "$convert" /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "generating pictures in $work" >&2
"$convert" -seed 7 -size 2516x3543 plasma:fractal -depth 8 -type TrueColor "PNG24:$work/a4.png"
"$convert" -seed 11 -size 1600x1131 plasma:fractal -depth 8 -type TrueColor "PNG24:$work/proof.png"

# run <label> <command...>: appends "wall-seconds peak-kilobytes cpu-seconds"
# to $work/<label>
run() {
  local label="$1"; shift
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M %U %S" -o "$work/one" "$@" >/dev/null 2>"$work/stderr" ||
    { cat "$work/stderr" >&2; exit 1; }
  end=$(date +%s.%N)
  read -r kb user sys <"$work/one"
  echo "$(echo "$end - $start" | bc -l) $kb $(echo "$user + $sys" | bc -l)" >>"$work/$label"
}
median() { cut -d' ' -f"$2" "$work/$1" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
# Median of the ratios of field 1 taken pair by pair: drifts of the
# machine's speed between pairs then cancel.
pair_ratio() {
  paste -d' ' <(cut -d' ' -f1 "$work/$1") <(cut -d' ' -f1 "$work/$2") | awk '{print $1 / $2}' >"$work/ratio"
  sort -g "$work/ratio" | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'
}

velink_cmyk() { run velink "$velink" cmyk "$work/a4.png" "$work/velink.tif" --profile "$profile"; }
vips_cmyk() {
  run vips vips icc_transform "$work/a4.png" "$work/vips.tif[compression=lzw,predictor=horizontal]" "$profile" \
    --intent relative
}
velink_proof() { run proof "$velink" proof "$work/proof.png" "$work/proof-out.png" --mask "$work/mask.png"; }
vips_round_trip() {
  run round_trip sh -c "vips icc_transform '$work/proof.png' '$work/cmyk.v' '$profile' --intent relative &&
    vips icc_transform '$work/cmyk.v' '$work/round-trip.png' srgb --intent relative"
}

load="$(cut -d' ' -f1-3 /proc/loadavg)"
# One warm-up each (page cache), not counted.
velink_cmyk; vips_cmyk; velink_proof; vips_round_trip
rm -f "$work"/velink "$work"/vips "$work"/proof "$work"/round_trip
for ((i = 0; i < runs; i++)); do
  velink_cmyk; vips_cmyk
  velink_proof; vips_round_trip
done
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

pixels=$((2516 * 3543))
encoded=$(stat -c %s "$work/velink.tif")
budget_kb=$(( (pixels * 3 + pixels * 4 + encoded) * 12 / 10 / 1024 ))
echo "load average before / after the runs: $load / $load_after (2 processors)"
printf '%-30s %10s %10s %12s\n' "run ($runs each, median)" "wall s" "cpu s" "peak RSS MiB"
for label in velink vips proof round_trip; do
  case $label in
    velink) name="velink cmyk A4" ;; vips) name="vips icc_transform A4" ;;
    proof) name="velink proof 1600x1131 +mask" ;; round_trip) name="vips round trip 1600x1131" ;;
  esac
  printf '%-30s %10.3f %10.3f %12.1f\n' "$name" "$(median $label 1)" "$(median $label 3)" \
    "$(echo "$(median $label 2) / 1024" | bc -l)"
done
echo "cmyk / vips wall time, median of pairs: $(pair_ratio velink vips)   (target <= 0.30)"
echo "proof / vips round trip wall time, median of pairs: $(pair_ratio proof round_trip)   (target <= 0.35)"
echo "velink cmyk peak memory budget (RGB + CMYK + TIFF of $encoded bytes, +20 %): $((budget_kb / 1024)) MiB" \
  "(velink: $(($(median velink 2) / 1024)) MiB)"
