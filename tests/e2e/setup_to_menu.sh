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

# The game reads the keyboard's state 35 times a second: a key is held long enough to be seen.
press() {
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
}

fail() {
  echo "e2e: $*" >&2
  import -window root "$shots/failure.png" 2>/dev/null || true
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  exit 1
}

"$game" > "$shots/game.log" 2>&1 &
pid=$!

# The setup dialog.
dialog=$(timeout 60 xdotool search --sync --name '^Tarnwick - Setup$' | head -1) ||
  fail "no setup dialog"
sleep 1
import -window root "$shots/1-setup.png"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# The start button: left 160, top 320, 145 x 41 in the dialog's client area.
xdotool mousemove $((X + 232)) $((Y + 340)) click 1

# The intro: any key ends it ("a" means nothing in the menu); then the loading screen. The main
# menu is there once its first help row (orange, bottom left) shows.
menu_shown() {
  import -window root "$shots/probe.png"
  local orange
  orange=$(convert "$shots/probe.png" -crop 280x14+30+678 +repage -fuzz 15% -fill white \
    -opaque '#F07000' -fill black +opaque white -format '%[fx:mean]' info:)
  awk -v f="$orange" 'BEGIN { exit !(f > 0.05) }'
}
shown=
for _ in $(seq 1 90); do
  kill -0 "$pid" 2>/dev/null || fail "the game ended before the main menu"
  xdotool mousemove 512 384
  press a
  if menu_shown; then
    shown=1
    break
  fi
  sleep 0.7
done
[ -n "$shown" ] || fail "no main menu after 90 s"
rm -f "$shots/probe.png"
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
press Escape
for _ in $(seq 1 30); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 1
done
kill -0 "$pid" 2>/dev/null && fail "the game did not end after Esc"
wait "$pid" || fail "the game exited with status $?"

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

# The log does see a box: a damaged setup.xml at a third start is told of.
printf '<Setup><Screen>' > "$storage/setup.xml"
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
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=
[ -n "$told" ] || fail "no box for a damaged setup.xml in the log"
echo "e2e: setup dialog -> main menu -> quit; screenshots in $shots"
