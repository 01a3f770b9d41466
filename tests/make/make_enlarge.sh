#!/usr/bin/env bash
# velmora-make --enlarge 2 with the real AI upscaler on a tiny picture.
set -euo pipefail
make_bin="$1"
work="$(mktemp -d "$HOME/.velmora-make-enlarge-XXXXXX")"
trap 'rm -rf "$work"' EXIT
convert -size 24x16 gradient:red-blue "$work/tiny.png"
out="$("$make_bin" --enlarge 2 "$work/tiny.png" 2>"$work/err")"
grep -q "tiny_2x.png · 48 × 32px" <<<"$out" || { echo "unexpected: $out $(cat "$work/err")"; exit 1; }
test "$(identify -format '%wx%h' "$work/tiny_2x.png")" = "48x32"
# The upscale reports its progress on standard error.
grep -q "AI 업스케일 중 [0-9]*%" "$work/err" || { echo "no progress line"; exit 1; }
echo "1 passed, 0 failed"
