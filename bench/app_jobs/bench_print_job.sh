#!/usr/bin/env bash
# The A4 CMYK TIFF job with one text block (velmora-make, a 2480 × 3508
# source, no upscale) beside `velink cmyk` alone on a canvas of the same size,
# in the same run. Medians of wall time and peak memory.
#   bench/app_jobs/bench_print_job.sh [bundle] [runs]
set -uo pipefail
bundle="${1:-build/release/app}"
runs="${2:-5}"
make_bin="$bundle/bin/velmora-make"
velink="$bundle/bin/velink"
work="$(mktemp -d "$HOME/.velmora-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# 8-bit like the pictures people bring (ImageMagick would write 16 bits, which
# velink refuses).
convert -size 2480x3508 plasma:fractal -seed 7 -depth 8 "$work/source.png" 2>/dev/null \
  || convert -size 2480x3508 gradient:orange-navy -depth 8 "$work/source.png"
convert "$work/source.png" -resize 2516x3543! -depth 8 "$work/canvas.png"

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
measure() {  # measure COMMAND... -> "seconds peak-KiB" of one run; a failed run ends the bench
  local log
  log="$(mktemp)"
  if ! /usr/bin/time -o "$log" -f '%e %M' "$@" >/dev/null 2>&1; then
    echo "failed: $*" >&2
    exit 1
  fi
  tail -1 "$log"
  rm -f "$log"
}

job_times=(); job_mem=(); velink_times=(); velink_mem=()
for ((i = 0; i < runs; i++)); do
  rm -rf "$work/out" && mkdir "$work/out"
  r="$(measure "$make_bin" --print A4 --format tiff --text-preset titlePrice --out "$work/out" "$work/source.png")" || exit 1
  read -r t m <<< "$r"
  job_times+=("$t"); job_mem+=("$m")
  r="$(measure "$velink" cmyk "$work/canvas.png" "$work/out/velink.tif" --dpi 300)" || exit 1
  read -r t m <<< "$r"
  velink_times+=("$t"); velink_mem+=("$m")
done
jt="$(printf '%s\n' "${job_times[@]}" | median)"
vt="$(printf '%s\n' "${velink_times[@]}" | median)"
jm="$(printf '%s\n' "${job_mem[@]}" | median)"
vm="$(printf '%s\n' "${velink_mem[@]}" | median)"
echo "runs: $runs"
echo "A4 CMYK TIFF job with text (velmora-make): ${jt} s, peak ${jm} KiB"
echo "velink cmyk alone on 2516x3543:            ${vt} s, peak ${vm} KiB"
awk -v j="$jt" -v v="$vt" 'BEGIN { printf "ratio job / velink: %.2f\n", j / v }'
