#!/usr/bin/env bash
# Quality bench of the tracer: ten pictures, three presets, colour and bw,
# rendered back with rsvg-convert. Extra LABEL=TRACER pairs (a build of an
# older tracer, say) are measured beside ours; the public vtracer library runs
# as "peer=$PWD/bench/tracer/peer-vtracer" once bench/tracer/setup-peer.sh has
# installed it (PEER_TIME_LOG=FILE records its time without Node's start-up).
#
#   bench/tracer/run.sh [build-dir] [LABEL=TRACER ...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build/release}"
shift || true
bench="$build/bench/tracer/tracer_quality_bench"
ours="$(find "$build" -path '*/bin/vtracer' -type f | head -n1)"
for tool in "$bench" "$ours" rsvg-convert /usr/bin/convert; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (build tracer_quality_bench and vtracer)" >&2; exit 1; }
done
work="${TRACER_BENCH_DIR:-$(mktemp -d)}"
mkdir -p "$work"
echo "pictures and renderings in $work" >&2
# The Korean logos use the bundle's fonts.
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>$here/../../third_party/npm/fonts</dir>
  <cachedir>$work/fontcache</cachedir>
</fontconfig>
CONF
export FONTCONFIG_FILE="$work/fonts.conf"
echo "load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores" >&2
"$bench" "$work" "ours=$ours" "$@"
