#!/usr/bin/env bash
# Two velmora-make runs started together on two sources of the same name,
# into one --out: each keeps a result of its own for every kind of result,
# and each reports the name its file was placed under.
set -uo pipefail
make_bin="$1"
real_bin="$(cd "$(dirname "$make_bin")" && pwd)"
work="$(mktemp -d "$HOME/.velmora-make-race-XXXXXX")"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# A bundle of its own: the build's tools, and an upscaler that enlarges four
# times by plain scaling (the real one has its own test).
bundle="$work/bundle"
mkdir -p "$bundle/bin"
cp "$make_bin" "$bundle/bin/velmora-make"
for tool in velink vtracer velmora-subject models; do ln -s "$real_bin/$tool" "$bundle/bin/$tool"; done
ln -s "$real_bin/../Fonts" "$bundle/Fonts"
for name in velmora-upscale realesrgan-ncnn-vulkan; do
  cat >"$bundle/bin/$name" <<'SCRIPT'
#!/bin/sh
while [ $# -gt 0 ]; do
  case "$1" in -i) in="$2"; shift ;; -o) out="$2"; shift ;; esac
  shift
done
exec convert "$in" -scale 400% "$out"
SCRIPT
  chmod +x "$bundle/bin/$name"
done

# Two different pictures under one name.
mkdir -p "$work/a" "$work/b"
convert -size 620x877 xc:white -fill black -draw "rectangle 150,200 470,680" "$work/a/pic.png"
convert -size 620x877 xc:white -fill navy -draw "circle 310,440 310,200" "$work/b/pic.png"

n=0
for options in "--print A4" "--print A4 --format tiff --text-preset titlePrice" "--print A4 --format jpeg" \
               "--enlarge 2" "--cutout" "--svg"; do
  n=$((n + 1))
  out="$work/out$n"
  mkdir -p "$out"
  # shellcheck disable=SC2086
  "$bundle/bin/velmora-make" $options --out "$out" "$work/a/pic.png" >"$out.a" 2>"$out.a.err" & a=$!
  # shellcheck disable=SC2086
  "$bundle/bin/velmora-make" $options --out "$out" "$work/b/pic.png" >"$out.b" 2>"$out.b.err" & b=$!
  wait "$a"; status_a=$?
  wait "$b"; status_b=$?
  check "$options: both succeed ($(cat "$out.a.err" "$out.b.err"))" test "$status_a$status_b" = 00
  # "PATH · summary" or "PATH + PDF · summary"
  file_a="$(sed 's/ · .*//; s/ + .*//' "$out.a")"
  file_b="$(sed 's/ · .*//; s/ + .*//' "$out.b")"
  check "$options: two names ($file_a, $file_b)" test -n "$file_a" -a -n "$file_b" -a "$file_a" != "$file_b"
  check "$options: both files there" test -f "$file_a" -a -f "$file_b"
  check "$options: each its own" bash -c "! cmp -s '$file_a' '$file_b'"
  results="$(find "$out" -type f ! -name '*.pdf' | wc -l)"
  check "$options: two results, nothing else ($(ls -A "$out" | tr '\n' '|'))" test "$results" = 2
  if [[ "$options" == *text-preset* ]]; then
    # Each print has its PDF under its own number.
    for file in "$file_a" "$file_b"; do
      check "$options: pdf beside $file" test -f "${file%.*}.pdf"
    done
    check "$options: two pdfs" test "$(find "$out" -name '*.pdf' | wc -l)" = 2
  fi
  check "$options: nothing hidden left" test -z "$(find "$out" -name '.*' -type f)"
done

echo "$passes passed, $failures failed"
test "$failures" = 0
