#!/usr/bin/env bash
# Time per picture of two tracers on the bench pictures (made by run.sh in
# PICTURES_DIR), each preset in colour and bw. The two run alternately, so a
# shared machine's load falls on both alike; medians of wall time and of CPU
# time (user + system) per run, side by side, and their ratios.
#
#   bench/tracer/time.sh PICTURES_DIR OURS OTHER [runs]
set -euo pipefail
dir="$1" ours="$2" other="$3" runs="${4:-9}"
echo "load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores" >&2
exec python3 - "$dir" "$ours" "$other" "$runs" <<'PY'
import glob, math, os, re, statistics, subprocess, sys, tempfile, time

folder, ours, other, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
out = tempfile.mkdtemp()
skip = re.compile(r'(-src|-x4)$|^(ours|before|peer)-|-(color|bw)-')
pictures = sorted(p for p in glob.glob(os.path.join(folder, '*.png'))
                  if not skip.search(os.path.basename(p)[:-4]))

def once(tracer, args, svg):
    start = time.perf_counter()
    proc = subprocess.Popen([tracer] + args + ['-o', svg], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f'{tracer} failed on {args}')
    return wall * 1000, (usage.ru_utime + usage.ru_stime) * 1000

print(f"{'picture':15} {'preset':6} {'mode':5} {'ours ms':>8} {'other ms':>8} {'ratio':>6} {'ours cpu':>8} {'other cpu':>9} {'ratio':>6}")
wall_ratios, cpu_ratios = [], []
for png in pictures:
    name = os.path.basename(png)[:-4]
    for preset, precision, speckle, step in (('simple', 4, 12, 40), ('normal', 6, 6, 20), ('fine', 7, 2, 10)):
        for mode in ('color', 'bw'):
            args = ['-i', png, '--mode', 'spline', '--colormode', mode, '--color_precision', str(precision),
                    '--filter_speckle', str(speckle), '--gradient_step', str(step)]
            once(ours, args, f'{out}/a.svg'), once(other, args, f'{out}/b.svg')  # warm-up
            a, b = [], []
            for _ in range(runs):
                a.append(once(ours, args, f'{out}/a.svg'))
                b.append(once(other, args, f'{out}/b.svg'))
            aw, bw = statistics.median(x[0] for x in a), statistics.median(x[0] for x in b)
            ac, bc = statistics.median(x[1] for x in a), statistics.median(x[1] for x in b)
            wall_ratios.append(aw / bw)
            cpu_ratios.append(ac / bc)
            print(f'{name:15} {preset:6} {mode:5} {aw:8.1f} {bw:8.1f} {aw / bw:6.2f} {ac:8.1f} {bc:9.1f} {ac / bc:6.2f}', flush=True)
geo = lambda r: math.exp(sum(map(math.log, r)) / len(r))
print(f'geometric mean of ratios: wall {geo(wall_ratios):.2f}, cpu {geo(cpu_ratios):.2f}; '
      f'worst wall {max(wall_ratios):.2f}, worst cpu {max(cpu_ratios):.2f}')
PY
