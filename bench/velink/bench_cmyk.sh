#!/usr/bin/env bash
# velink cmyk against libvips on an A4 print picture (2516 × 3543, photo-like
# plasma), both into an LZW TIFF with horizontal predictor through ghostscript's
# default_cmyk.icc, relative colorimetric; then velink proof on a 1600 × 1131
# picture. Runs alternate; reports median wall time, the ratio and peak memory.
#
#   bench/velink/bench_cmyk.sh [path/to/velink] [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
velink="${1:-$here/../../build/release/app/bin/velink}"
runs="${2:-7}"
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

load="$(cut -d' ' -f1-3 /proc/loadavg)"
# One warm-up each (page cache, built-in tables), not counted.
"$velink" cmyk "$work/a4.png" "$work/velink.tif" --profile "$profile" >/dev/null
vips icc_transform "$work/a4.png" "$work/vips.tif[compression=lzw,predictor=horizontal]" "$profile" --intent relative
for ((i = 0; i < runs; i++)); do
  run velink "$velink" cmyk "$work/a4.png" "$work/velink.tif" --profile "$profile"
  run vips vips icc_transform "$work/a4.png" "$work/vips.tif[compression=lzw,predictor=horizontal]" "$profile" --intent relative
done
"$velink" proof "$work/proof.png" "$work/proof-out.png" --mask "$work/mask.png" >/dev/null
for ((i = 0; i < runs; i++)); do
  run proof "$velink" proof "$work/proof.png" "$work/proof-out.png" --mask "$work/mask.png"
done

pixels=$((2516 * 3543))
encoded=$(stat -c %s "$work/velink.tif")
budget_kb=$(( (pixels * 3 + pixels * 4 + encoded) * 12 / 10 / 1024 ))
v_time=$(median velink 1); x_time=$(median vips 1); p_time=$(median proof 1)
v_mem=$(median velink 2); x_mem=$(median vips 2); p_mem=$(median proof 2)
v_cpu=$(median velink 3); x_cpu=$(median vips 3); p_cpu=$(median proof 3)
echo "load average before the runs: $load"
printf '%-28s %10s %10s %12s\n' "run ($runs each, median)" "wall s" "cpu s" "peak RSS MiB"
printf '%-28s %10.3f %10.3f %12.1f\n' "velink cmyk A4" "$v_time" "$v_cpu" "$(echo "$v_mem / 1024" | bc -l)"
printf '%-28s %10.3f %10.3f %12.1f\n' "vips icc_transform A4" "$x_time" "$x_cpu" "$(echo "$x_mem / 1024" | bc -l)"
printf '%-28s %10.3f %10.3f %12.1f\n' "velink proof 1600x1131" "$p_time" "$p_cpu" "$(echo "$p_mem / 1024" | bc -l)"
echo "velink / vips wall time: $(echo "scale=3; $v_time / $x_time" | bc -l)   (target <= 0.5)"
echo "velink peak memory budget (RGB + CMYK + TIFF of $encoded bytes, +20 %): $((budget_kb / 1024)) MiB   (velink: $((v_mem / 1024)) MiB)"
echo "proof target: < 0.15 s"
