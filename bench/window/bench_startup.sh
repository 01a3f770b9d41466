#!/usr/bin/env bash
# Start-up of the Velmora window, warm: the time from the process's start to
# its first frame on screen, and the memory of the idle window.
#   bench/window/bench_startup.sh [bundle] [runs]
# Under Xvfb (a real X11 window; without a GPU Qt Quick draws through Mesa's
# llvmpipe) and offscreen (the software scene graph). The first run of each
# warms the file cache and is not counted. Run it on an otherwise idle
# machine: the figures are wall-clock times.
set -euo pipefail
cd "$(dirname "$0")/../.."
bundle="${1:-build/release/app}"
runs="${2:-10}"
velmora="$bundle/Velmora"
[ -x "$velmora" ] || { echo "no $velmora: build the release tree first" >&2; exit 1; }
# No session bus: a running Velmora would take over the start.
unset DBUS_SESSION_BUS_ADDRESS

first_frames() {
  local label="$1"; shift
  local times=()
  for i in $(seq 0 "$runs"); do
    ms="$(VELMORA_EXIT_AFTER_FIRST_FRAME=1 "$@" "$velmora" 2>/dev/null | sed -n 's/^first frame after \([0-9]*\) ms$/\1/p')"
    [ "$i" -eq 0 ] && continue
    times+=("$ms")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" '
    { v[NR] = $1; sum += $1 }
    END { printf "%-34s median %5d ms  min %5d ms  max %5d ms  mean %5d ms  (%d runs)\n",
          label, v[int((NR + 1) / 2)], v[1], v[NR], sum / NR, NR }'
}

xvfb=(xvfb-run -a -s "-screen 0 1280x900x24")
first_frames "first frame, X11 window (Xvfb)" "${xvfb[@]}"
first_frames "first frame, offscreen (software)" env QT_QPA_PLATFORM=offscreen

# Idle memory: the resident size of the window a few seconds after it came up.
"${xvfb[@]}" bash -c '
  "$1" 2>/dev/null & pid=$!
  sleep 4
  rss=$(awk "/^VmRSS:/ { print \$2 }" /proc/$pid/status)
  pss=$(awk "/^Pss:/ { print \$2 }" /proc/$pid/smaps_rollup)
  kill $pid; wait $pid 2>/dev/null || true
  printf "idle window, X11 (Xvfb): resident %d MB, proportional %d MB\n" $((rss / 1024)) $((pss / 1024))
' _ "$velmora"
