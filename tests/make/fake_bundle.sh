# Sourced by the velmora-make scripts: a throw-away bundle around a copy of
# velmora-make (it finds its tools beside itself), with the real bundle's
# resources and tools linked in; a test replaces a tool with a script.
#   make_fake_bundle REAL_VELMORA_MAKE DIR   -> DIR/bin/velmora-make
make_fake_bundle() {
  local real_bin real_bundle dir="$2"
  real_bin="$(dirname "$(readlink -f "$1")")"
  real_bundle="$(dirname "$real_bin")"
  mkdir -p "$dir/bin"
  for entry in "$real_bundle"/*; do
    [ "$(basename "$entry")" = bin ] || ln -s "$entry" "$dir/"
  done
  for entry in "$real_bin"/*; do
    [ "$(basename "$entry")" = velmora-make ] || ln -s "$entry" "$dir/bin/"
  done
  cp "$real_bin/velmora-make" "$dir/bin/velmora-make"
}

# fake_tool DIR NAME BODY: bin/NAME becomes a shell script.
fake_tool() {
  rm -f "$1/bin/$2"
  printf '#!/bin/sh\n%s\n' "$3" >"$1/bin/$2"
  chmod 755 "$1/bin/$2"
}

# True when the process is gone or only waits to be reaped by someone else.
process_ended() {
  local state
  state="$(sed -n 's/^[0-9]* (.*) \([A-Z]\).*/\1/p' "/proc/$1/stat" 2>/dev/null)"
  [ -z "$state" ] || [ "$state" = Z ]
}

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.02
  done
}

# The direct children of a process, on every thread.
children_of() {
  cat /proc/"$1"/task/*/children 2>/dev/null | tr ' ' '\n' | sed '/^$/d'
}
