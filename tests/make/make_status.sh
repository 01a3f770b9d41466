#!/usr/bin/env bash
# velmora-make tells the truth: its exit status and its lines say what this
# run did, a tool that ends well but leaves the wrong file is a failure, and
# nothing but its own lines reaches the terminal.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/fake_bundle.sh"
# Not below the temporary folder, whose sources have their results put in
# Downloads.
work="$(mktemp -d "$HOME/.velmora-status-XXXXXX")"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

bundle="$work/app"
make_fake_bundle "$1" "$bundle"
make="$bundle/bin/velmora-make"
real_velink="$(readlink -f "$bundle/bin/velink")"
mkdir -p "$work/src" "$work/tmp"
convert -size 2480x3508 gradient:orange-navy "$work/src/photo.png"
convert -size 300x420 gradient:orange-navy "$work/src/small.png"
only_sources() { test -z "$(cd "$work/src" && ls -A | grep -v -x -e photo.png -e small.png)"; }
clean_results() { (cd "$work/src" && ls -A | grep -v -x -e photo.png -e small.png | xargs -r rm -f); }

# Only its own lines: Qt's notes about the session stay out of the terminal.
env -u XDG_RUNTIME_DIR TMPDIR="$work/tmp" "$make" --print A4 "$work/src/photo.png" >"$work/out" 2>"$work/err"
status=$?
check "quiet: status" test "$status" = 0
check "quiet: the result line" has "photo_A4.png · A4" "$(cat "$work/out")"
check "quiet: nothing else" test ! -s "$work/err"
[ -s "$work/err" ] && sed 's/^/  stderr: /' "$work/err" >&2
clean_results

# A proof that fails is a failure of the run, even though the print is made.
fake_tool "$bundle" velink "case \"\$1\" in
  proof) echo '오류: 미리보기 준비 실패: BadSignature' >&2; exit 1 ;;
  *) exec '$real_velink' \"\$@\" ;;
esac"
TMPDIR="$work/tmp" "$make" --print A4 --proof "$work/src/photo.png" >"$work/out" 2>"$work/err"
status=$?
check "failed proof: status 1" test "$status" = 1
check "failed proof: its message" has "오류: .*미리보기 준비 실패" "$(cat "$work/err")"
check "failed proof: the print is still made" has "photo_A4.png · A4" "$(cat "$work/out")"
clean_results

# Text blocks that are all blank make no PDF; a PDF of that name that was
# there before is not this run's.
rm -f "$bundle/bin/velink"; ln -s "$real_velink" "$bundle/bin/velink"
cat >"$work/blank.json" <<'JSON'
[{"id": "6F0C2D1E-3A4B-4C5D-8E9F-0A1B2C3D4E5F", "alignment": "center", "position": [0.5, 0.5],
  "scale": 1, "gap": 0.2,
  "items": [{"id": "7A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9", "text": "  \n ", "role": "title", "font": "jua",
             "relSize": 0.08, "color": {"r": 0, "g": 0, "b": 0, "a": 1}, "effect": "plain"}]}]
JSON
echo "someone else's" >"$work/src/photo_A4.pdf"
TMPDIR="$work/tmp" "$make" --print A4 --text "$work/blank.json" "$work/src/photo.png" >"$work/out" 2>"$work/err"
status=$?
check "blank text: status" test "$status" = 0
check "blank text: no PDF named" test "$(grep -c 'pdf' "$work/out")" = 0
check "blank text: the other PDF kept" test "$(cat "$work/src/photo_A4.pdf")" = "someone else's"
clean_results

# A tool that ends well but leaves the wrong file has failed, and nothing of
# it is left.
fake_tool "$bundle" velink "case \"\$1\" in
  cmyk) echo garbage > \"\$3\"; echo 'ok 2516x3543 cmyk' ;;
  *) exec '$real_velink' \"\$@\" ;;
esac"
TMPDIR="$work/tmp" "$make" --print A4 --format tiff "$work/src/photo.png" >"$work/out" 2>"$work/err"
status=$?
check "garbage from velink: status 1" test "$status" = 1
check "garbage from velink: the tool's message" has "색 변환 처리 중 문제가 생겼어요." "$(cat "$work/err")"
check "garbage from velink: no result line" test ! -s "$work/out"
check "garbage from velink: nothing left" only_sources
clean_results

# A tool that floods a stream without ever ending a line costs no more than
# the line limit: 400 MB of NUL bytes leave velmora-make far below that.
fake_tool "$bundle" velink "case \"\$1\" in
  cmyk) head -c 400000000 /dev/zero >&2; exit 1 ;;
  *) exec '$real_velink' \"\$@\" ;;
esac"
TMPDIR="$work/tmp" /usr/bin/time -f %M -o "$work/peak" "$make" --print A4 --no-bleed --format tiff \
  "$work/src/photo.png" >"$work/out" 2>"$work/err"
status=$?
check "flood: status 1" test "$status" = 1
check "flood: the tool's message" has "색 변환 처리 중 문제가 생겼어요." "$(cat "$work/err")"
check "flood: memory stays bounded" test "$(tail -1 "$work/peak")" -lt 400000
clean_results

fake_tool "$bundle" velmora-upscale 'out=""
while [ $# -gt 0 ]; do [ "$1" = -o ] && out="$2"; shift; done
head -c 100 /dev/urandom > "$out"'
TMPDIR="$work/tmp" VELMORA_UPSCALER=cpu "$make" --enlarge 2 "$work/src/small.png" >"$work/out" 2>"$work/err"
status=$?
check "garbage from the upscaler: status 1" test "$status" = 1
check "garbage from the upscaler: the tool's message" has "Real-ESRGAN 처리 중 문제가 생겼어요." "$(cat "$work/err")"
check "garbage from the upscaler: nothing left" only_sources
check "no working folder left" test -z "$(ls -A "$work/tmp/Velmora" 2>/dev/null)"

echo "$passes passed, $failures failed"
test "$failures" = 0
