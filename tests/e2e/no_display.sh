#!/usr/bin/env bash
# Without an X display the real program says so in one line on standard error and ends with a
# non-zero status before it reads, writes or deletes anything: a damaged setup.xml stays as it
# is, and a storage folder that does not exist yet is not made. Both with DISPLAY unset and
# with a DISPLAY that nothing answers on.
#
#   no_display.sh <tarnwick executable>
set -uo pipefail
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

fail() {
  echo "no_display: $*" >&2
  failed=1
}

for display in "" ":7731"; do
  for storage_there in yes no; do
    data=$work/data
    rm -rf "$data"
    mkdir -p "$data"
    if [ $storage_there = yes ]; then
      mkdir -p "$data/Quillon/Tarnwick"
      printf '<Setup><Screen>' > "$data/Quillon/Tarnwick/setup.xml"
    fi
    before=$(cd "$data" && find . -printf '%p %s\n' | sort)
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ${display:+DISPLAY=$display} \
      XDG_DATA_HOME="$data" HOME="$data" "$game" > "$work/out" 2> "$work/err" || status=$?
    case="DISPLAY='$display', storage folder there: $storage_there"
    [ $status -ne 0 ] || fail "$case: exit status 0"
    lines=$(wc -l < "$work/err")
    [ "$lines" -eq 1 ] || fail "$case: $lines lines on standard error: $(cat "$work/err")"
    grep -q "X display" "$work/err" || fail "$case: the message does not name the display"
    [ -s "$work/out" ] && fail "$case: output on standard output: $(cat "$work/out")"
    after=$(cd "$data" && find . -printf '%p %s\n' | sort)
    [ "$before" = "$after" ] || fail "$case: the storage folder changed: $after"
    if [ $storage_there = yes ] && [ "$(cat "$data/Quillon/Tarnwick/setup.xml" 2>/dev/null)" != '<Setup><Screen>' ]; then
      fail "$case: setup.xml was changed or deleted"
    fi
  done
done
exit $failed
