#!/usr/bin/env bash
# velmora-make stopped by a signal while it works: during velink (a slow
# stand-in that has begun its output, and the real one), during the AI
# upscale (a slow stand-in: the real upscaler takes minutes on a CPU) and
# while the PDF is made. Each run must end with the shell's status for that
# signal and leave no child, no working folder, no hidden or partial file
# and no result, with the source untouched. A SIGKILL cannot clean up, but
# the child must still go with velmora-make.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/fake_bundle.sh"
# Not below the temporary folder, whose sources have their results put in
# Downloads.
work="$(mktemp -d "$HOME/.velmora-interrupt-XXXXXX")"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

bundle="$work/app"
make_fake_bundle "$1" "$bundle"
real_velink="$(readlink -f "$bundle/bin/velink")"
mkdir -p "$work/src" "$work/tmp"
convert -size 2480x3508 plasma:orange-navy -depth 8 "$work/src/photo.png"
convert -size 300x420 gradient:orange-navy "$work/src/small.png"
sums="$(cd "$work/src" && sha256sum photo.png small.png)"

pidfile="$work/child.pid"
slow_velink="echo \$\$ > '$pidfile'
case \"\$1\" in
  cmyk) printf partial > \"\$3\"; exec sleep 60 ;;
  *) exec '$real_velink' \"\$@\" ;;
esac"
slow_upscaler="echo \$\$ > '$pidfile'
exec sleep 60"

# Nothing may stay: no result or hidden file beside the source, no working
# folder, the source as it was.
left_clean() {  # left_clean CASE
  local extra folders
  extra="$(cd "$work/src" && ls -A | grep -v -x -e photo.png -e small.png)"
  folders="$(ls -A "$work/tmp/Velmora" 2>/dev/null)"
  check "$1: no result or hidden file" test -z "$extra"
  check "$1: no working folder" test -z "$folders"
  check "$1: source untouched" test "$(cd "$work/src" && sha256sum photo.png small.png)" = "$sums"
  [ -z "$extra$folders" ] || echo "  left: $extra $folders" >&2
  rm -rf "$work/tmp/Velmora" "$pidfile"
  (cd "$work/src" && ls -A | grep -v -x -e photo.png -e small.png | xargs -r rm -rf)
}

# run_and_stop CASE SIGNAL STATUS READY_TEST ARGS...: starts velmora-make,
# sends SIGNAL once READY_TEST succeeds, and checks what is left.
run_and_stop() {
  local name="$1" signal="$2" expected="$3" ready="$4"; shift 4
  rm -f "$pidfile"
  # A background job of a script starts with SIGINT ignored, and a program
  # keeps a signal ignored that it was given ignored.
  TMPDIR="$work/tmp" VELMORA_UPSCALER=cpu env --default-signal=INT "$bundle/bin/velmora-make" "$@" \
    >"$work/out" 2>"$work/err" &
  local make=$!
  if ! wait_for 120 "$ready" "$make"; then
    check "$name: reached the step" false
    kill -KILL "$make"; wait "$make"
    return
  fi
  local children
  children="$(children_of "$make")"
  kill -s "$signal" "$make"
  wait "$make"; local status=$?
  check "$name: exit status $expected" test "$status" = "$expected"
  check "$name: prints no result" test ! -s "$work/out"
  local child
  for child in $children; do
    check "$name: child $child ended" wait_for 5 process_ended "$child"
  done
  left_clean "$name"
}

child_started() { [ -s "$pidfile" ]; }
velink_running() {
  local child
  for child in $(children_of "$1"); do
    [ "$(readlink -f "/proc/$child/exe" 2>/dev/null)" = "$real_velink" ] && return 0
  done
  return 1
}
# Print and PDF are written under hidden names and placed together at the end.
pdf_under_way() { ls -A "$work/src" | grep -q '^\.velmora-'; }

fake_tool "$bundle" velink "$slow_velink"
run_and_stop "slow velink, SIGINT" INT 130 child_started --print A4 --format tiff "$work/src/photo.png"
run_and_stop "slow velink with text, SIGHUP" HUP 129 child_started \
  --print A4 --format jpeg --text-preset titlePrice "$work/src/photo.png"

fake_tool "$bundle" velmora-upscale "$slow_upscaler"
run_and_stop "upscaler, SIGTERM" TERM 143 child_started --print A4 "$work/src/small.png"
run_and_stop "upscaler for an enlargement, SIGINT" INT 130 child_started --enlarge 2 "$work/src/small.png"

rm -f "$bundle/bin/velink"; ln -s "$real_velink" "$bundle/bin/velink"
run_and_stop "real velink, SIGTERM" TERM 143 velink_running --print A4 --format tiff "$work/src/photo.png"

run_and_stop "while the PDF is made, SIGINT" INT 130 pdf_under_way \
  --print A4 --text-preset titlePrice "$work/src/photo.png"

# SIGKILL: nothing can be cleaned up by velmora-make, but its child dies.
fake_tool "$bundle" velink "$slow_velink"
TMPDIR="$work/tmp" "$bundle/bin/velmora-make" --print A4 --format tiff "$work/src/photo.png" >/dev/null 2>&1 &
make=$!
if wait_for 120 child_started; then
  child="$(cat "$pidfile")"
  kill -KILL "$make"; wait "$make"
  check "SIGKILL: the child goes with velmora-make" wait_for 5 process_ended "$child"
  process_ended "$child" || kill -KILL "$child"
else
  check "SIGKILL: velink started" false
  kill -KILL "$make"; wait "$make"
fi

echo "$passes passed, $failures failed"
test "$failures" = 0
