#!/usr/bin/env bash
# A session with the real window on an X server (Xvfb): start Velmora with a
# picture on the command line, run the A4 PNG job with Return, close the
# window as a window manager would, and expect the print beside nothing
# else, exit status 0 and no warning from Qt or the QML engine.
#   real_window_session.sh VELMORA CLOSE_WINDOW
set -euo pipefail
velmora="$1"
close_window="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Results of a picture in a temporary folder go to Downloads: this one's.
mkdir -p "$work/.config" "$work/Downloads"
echo "XDG_DOWNLOAD_DIR=\"$work/Downloads\"" >"$work/.config/user-dirs.dirs"
export XDG_CONFIG_HOME="$work/.config"
# No session bus: another Velmora must not take the picture over.
unset DBUS_SESSION_BUS_ADDRESS
# A real X11 window, even when the test run as a whole is offscreen.
export QT_QPA_PLATFORM=xcb
# Large enough for A4 without the upscaler.
convert -size 2600x3700 gradient:orange-teal "PNG24:$work/poster.png"

session() {
  "$velmora" "$work/poster.png" 2>"$work/stderr.txt" &
  local pid=$!
  local window
  window="$(timeout 30 xdotool search --sync --onlyvisible --name 'poster\.png .* Velmora$' | head -1)"
  # Without a window manager focus may never be confirmed: bounded.
  timeout 20 xdotool windowfocus --sync "$window" || true
  sleep 1
  xdotool key Return
  for _ in $(seq 300); do
    [ -s "$work/Downloads/poster_A4.png" ] && break
    sleep 0.2
  done
  sleep 1
  "$close_window" "$window"
  for _ in $(seq 150); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "Velmora did not quit after its window was closed" >&2
    kill "$pid"
  fi
  local status=0
  wait "$pid" || status=$?
  echo "exit status $status"
  return "$status"
}
# xvfb-run is a POSIX shell script, which drops exported bash functions.
export velmora close_window work
xvfb-run -a -s "-screen 0 1280x900x24" bash -c "$(declare -f session); session"

ls "$work/Downloads"
[ -s "$work/Downloads/poster_A4.png" ] || { echo "no A4 print was made" >&2; exit 1; }
# Mesa's notes about the missing GPU are not the window's.
warnings="$(grep -v -e '^QStandardPaths: XDG_RUNTIME_DIR' -e '^MESA' -e '^libEGL' "$work/stderr.txt" || true)"
if [ -n "$warnings" ]; then
  echo "warnings on standard error:" >&2
  echo "$warnings" >&2
  exit 1
fi
echo "real window session: passed"
