# The bookkeeping the velmora-make scripts share: `check NAME CONDITION...`
# counts a condition as passed or failed (naming the failure on standard
# error), `has TEXT IN` looks for a text in another.
failures=0
passes=0
check() {  # check NAME CONDITION...
  local name="$1"; shift
  if "$@"; then passes=$((passes + 1)); else echo "FAILED: $name" >&2; failures=$((failures + 1)); fi
}
has() { grep -q -- "$1" <<<"$2"; }
