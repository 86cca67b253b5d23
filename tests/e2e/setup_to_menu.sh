#!/usr/bin/env bash
# End to end: the real game under Xvfb, driven with xdotool. Start it, look at the setup
# dialog, press its start button, skip the intro, look at the main menu, quit with Esc, and
# check that the quit wrote players.dat and setup.xml into a fresh XDG_DATA_HOME. The boxes
# the game shows are read from the log it keeps when TARNWICK_BOX_LOG names one (with a
# display they go to the screen, not to standard error).
#
#   setup_to_menu.sh <tarnwick executable> [folder for the screenshots]
set -euo pipefail
game=$1
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
. "$(dirname "$0")/session.sh"
start_session
boxes=$shots/boxes.log
rm -f "$boxes"
export TARNWICK_BOX_LOG=$boxes

start_to_setup
start_to_menu
sleep 1
import -window root "$shots/2-menu.png"
press Down
sleep 1
import -window root "$shots/3-highscores.png"

# Play leads to the choose-player screen; Esc there comes back to the main menu.
press Up
press Return
sleep 1
import -window root "$shots/4-choose-player.png"
press Escape
sleep 1
kill -0 "$pid" 2>/dev/null || fail "Esc on the choose-player screen ended the game"
import -window root "$shots/5-back-in-menu.png"

# Quit with Esc: the saved files are written and the program ends.
quit_with_escape

[ -f "$storage/players.dat" ] || fail "players.dat not written"
[ -f "$storage/setup.xml" ] || fail "setup.xml not written"
[ -f "$storage/highscore.dat" ] || fail "highscore.dat not written"
grep -q '<Setup>' "$storage/setup.xml" || fail "setup.xml holds no settings"
[ -s "$boxes" ] && fail "a box showed in the run: $(cat "$boxes")"

# A second start reads them back: the dialog comes up, and no box tells of a damaged file.
"$game" > "$shots/game2.log" 2>&1 &
pid=$!
timeout 60 xdotool search --sync --name '^Tarnwick - Setup$' > /dev/null || fail "no dialog at the second start"
sleep 1
import -window root "$shots/6-second-start.png"
# SDL turns SIGTERM into an event that nobody reads while the dialog waits: KILL it.
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=
if grep -q corrupted "$boxes" 2>/dev/null; then fail "setup.xml was read as damaged"; fi
[ -f "$storage/setup.xml" ] || fail "setup.xml went at the second start"

# The log does see a box: a damaged setup.xml at a third start is told of. This start is on
# an X server that ends when its last client goes: the game must hold one connection from its
# check for a display to the box, or the box cannot come up.
printf '<Setup><Screen>' > "$storage/setup.xml"
start_xserver "$data/xserver-terminate" --terminate
"$game" > "$shots/game3.log" 2>&1 &
pid=$!
told=
for _ in $(seq 1 60); do
  if grep -q 'setup.xml file is corrupted' "$boxes" 2>/dev/null; then
    told=1
    break
  fi
  sleep 0.5
done
[ -n "$told" ] || fail "no box for a damaged setup.xml in the log: $(cat "$shots/game3.log")"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the game ended at the box: $(cat "$shots/game3.log")"
grep -q "open display" "$shots/game3.log" && fail "$(cat "$shots/game3.log")"
import -window root "$shots/7-damaged-setup.png"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "e2e: setup dialog -> main menu -> quit; screenshots in $shots"
