#!/usr/bin/env bash
# Time per picture of two tracers on the bench pictures (made by run.sh in
# PICTURES_DIR), each preset in colour and bw: hyperfine medians, side by side.
#
#   bench/tracer/time.sh PICTURES_DIR OURS OTHER [runs]
set -euo pipefail
dir="$1" ours="$2" other="$3" runs="${4:-7}"
command -v hyperfine >/dev/null || { echo "missing: hyperfine" >&2; exit 1; }
json="$(mktemp)"
out="$(mktemp -d)"
trap 'rm -rf "$json" "$out"' EXIT
echo "load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores" >&2
printf '%-15s %-6s %-5s %9s %9s %6s\n' picture preset mode "ours ms" "other ms" ratio
for png in "$dir"/*.png; do
  name="$(basename "$png" .png)"
  case "$name" in *-src|*-x4|ours-*|before-*|*-color-*|*-bw-*) continue ;; esac
  for preset in "simple 4 12 40" "normal 6 6 20" "fine 7 2 10"; do
    set -- $preset
    for mode in color bw; do
      args="-i $png --mode spline --colormode $mode --color_precision $2 --filter_speckle $3 --gradient_step $4"
      hyperfine -N -w 1 -r "$runs" --export-json "$json" \
        "$ours $args -o $out/a.svg" "$other $args -o $out/b.svg" >/dev/null 2>&1
      read -r a b < <(python3 -c "import json,sys; r=json.load(open('$json'))['results']; print(*(x['median']*1000 for x in r))")
      printf '%-15s %-6s %-5s %9.1f %9.1f %6.2f\n' "$name" "$1" "$mode" "$a" "$b" "$(echo "$a / $b" | bc -l)"
    done
  done
done
