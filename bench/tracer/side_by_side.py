#!/usr/bin/env python3
"""Merges the quality bench's output (run.sh) with time.sh medians into one
table per picture, preset and mode: paths, SVG bytes, uncovered pixels at 4x
and mean error for each tracer, then the time columns given.

  side_by_side.py QUALITY_OUTPUT [LABEL=TIME_OUTPUT[:column] ...] [peer-log=PEER_TIME_LOG]

A time.sh output gives its "ours" wall median under "ours" and its other
column under LABEL; a peer log gives the median in-process time under
"peer-in".
"""
import collections, os, statistics, sys

quality = collections.defaultdict(dict)
labels = []
for line in open(sys.argv[1]):
    f = line.split()
    if len(f) < 9 or f[0] == 'tracer' or f[4] == 'FAILED':
        continue
    label, pic, preset, mode = f[:4]
    if label not in labels:
        labels.append(label)
    quality[(pic, preset, mode)][label] = (f[4], f[5], f[8], f[9])

times = collections.defaultdict(dict)
time_labels = []
precision = {'4': 'simple', '6': 'normal', '7': 'fine'}
for arg in sys.argv[2:]:
    label, path = arg.split('=', 1)
    if label == 'peer-log':
        runs = collections.defaultdict(list)
        for line in open(path):
            png, mode, prec, ms = line.split()
            runs[(os.path.basename(png)[:-4], precision[prec], mode)].append(float(ms))
        for key, values in runs.items():
            times[key]['peer-in'] = statistics.median(values)
        time_labels.append('peer-in')
        continue
    for line in open(path):
        f = line.split()
        if len(f) == 9 and f[0] not in ('picture', 'geometric'):
            times[(f[0], f[1], f[2])]['ours'] = float(f[3])
            times[(f[0], f[1], f[2])][label] = float(f[4])
    for name in ('ours', label):
        if name not in time_labels:
            time_labels.append(name)

head = f"{'picture':15} {'preset':6} {'mode':5} " + ' '.join(f'{l:>27}' for l in labels)
head += ' ' + ' '.join(f'{l + " ms":>10}' for l in time_labels)
print(head)
print(f"{'':28}" + ' '.join(f"{'paths bytes uncov error':>27}" for _ in labels))
for key in sorted(quality, key=lambda k: (k[0], ['simple', 'normal', 'fine'].index(k[1]), k[2])):
    row = f'{key[0]:15} {key[1]:6} {key[2]:5} '
    for l in labels:
        q = quality[key].get(l)
        row += ' ' + (f'{q[0]:>5} {q[1]:>8} {q[2]:>6} {q[3]:>5}' if q else f"{'-':>27}")
    for l in time_labels:
        t = times.get(key, {}).get(l)
        row += ' ' + (f'{t:10.1f}' if t is not None else f"{'-':>10}")
    print(row)
