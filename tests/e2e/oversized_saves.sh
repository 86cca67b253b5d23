#!/usr/bin/env bash
# Start-up with saved files far larger than memory: players.dat and setup.xml made 64 GB
# (sparse, so they cost no disk). The game must not crash: players.dat reads as damaged (empty
# slots, silently), and setup.xml, which cannot be read, ends the program with an error box
# and a line on standard error that name the file. Nothing is deleted or written.
#
#   oversized_saves.sh <tarnwick executable>
set -euo pipefail
game=$1
. "$(dirname "$0")/session.sh"
start_session
mkdir -p "$storage"
truncate -s 64G "$storage/players.dat" "$storage/setup.xml"

fail() {
  echo "oversized_saves: $*" >&2
  sed 's/^/  game: /' "$data/game.log" >&2 || true
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  exit 1
}

"$game" > "$data/game.log" 2>&1 &
pid=$!
# Close the error box (caption "Error") with Enter; give up after 60 s.
for _ in $(seq 1 120); do
  kill -0 "$pid" 2>/dev/null || break
  box=$(xdotool search --name '^Error$' 2>/dev/null | head -1 || true)
  if [ -n "$box" ]; then
    xdotool key --window "$box" Return 2>/dev/null || true
  fi
  sleep 0.5
done
kill -0 "$pid" 2>/dev/null && fail "still running after 60 s"
status=0
wait "$pid" || status=$?

[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
grep -q "bad_alloc" "$data/game.log" && fail "out of memory"
grep -q "setup.xml" "$data/game.log" || fail "no message names setup.xml"
grep -q "players.dat" "$data/game.log" && fail "players.dat was reported"
for f in players.dat setup.xml; do
  [ "$(stat -c %s "$storage/$f")" = 68719476736 ] || fail "$f was changed"
done
[ -z "$(ls "$storage" | grep -v -x -e players.dat -e setup.xml -e lvl -e customlvl)" ] ||
  fail "files were written: $(ls -A "$storage")"
echo "oversized_saves: the game ended with status 1 and named setup.xml"
