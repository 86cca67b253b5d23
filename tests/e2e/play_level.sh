#!/usr/bin/env bash
# End to end: the real game under Xvfb, driven with xdotool, plays one user level. A straight
# corridor from the start to the goal with a treasure on the way lies in the storage folder's
# customlvl/; a new player walks it by holding one key, and the saved files must book it: the
# level passed and its money in players.dat, the player in both top-10 tables of highscore.dat,
# and the player's time in the level's fastest-times file. On the way the setup dialog's labels
# are looked at: each starts at the left edge of the lists below it.
#
#   play_level.sh <tarnwick executable> <e2e_files helper> [folder for the screenshots]
set -euo pipefail
game=$1
files=$2
shots=${3:-$(mktemp -d)}
mkdir -p "$shots"
. "$(dirname "$0")/session.sh"
start_session
id=31415926535897932384626

# The level, written with the game's own level writer and scrambler.
mkdir -p "$storage/customlvl"
cat > "$data/corridor.txt" <<'EOF'
title: Straight Run
intent: One corridor from the start to the goal, with a treasure on the way.
map:
###########
#S...$...G#
###########
EOF
"$files" level "$data/corridor.txt" "$storage/customlvl/corridor.dat" "$id" ||
  fail "cannot write the level"

# The setup dialog. Each label's text starts at client x 8 (the lists' left edge), give or
# take its first letter's side bearing.
start_to_setup
for top in 128 176 224 272; do
  box=$(convert "$shots/1-setup.png" -crop "318x13+$X+$((Y + top))" +repage -threshold 40% \
    -negate -format '%@' info:)
  left=${box#*+}
  left=${left%%+*}
  [ "$left" -ge 8 ] && [ "$left" -le 9 ] || fail "the label at top $top starts at x $left"
done
start_to_menu
sleep 1
import -window root "$shots/2-menu.png"

# Play; on the choose-player screen slot 1 is empty: DELETE, type a name, Enter makes the
# player, Enter again chooses him.
press Return
sleep 1
press Delete
for k in e x p l o r e r; do press "$k"; done
press Return
sleep 0.5
import -window root "$shots/3-new-player.png"
press Return
sleep 1
# The shop opens on "Continue -->".
import -window root "$shots/4-shop.png"
press Return
sleep 1
# The level selection starts on the first level; Up goes to the last one, the user level.
press Up
sleep 0.5
import -window root "$shots/5-choose-level.png"
press Return

# The level: once its first frame is drawn (the screen title of the level selection, dark
# orange at the top left, has gone), walk right until the results show their title there.
title=250x24+0+62
level=
for _ in $(seq 1 60); do
  kill -0 "$pid" 2>/dev/null || fail "the game ended before the level"
  if ! more_than "$(shows $title '#B04000')" 0.01; then
    level=1
    break
  fi
  sleep 0.3
done
[ -n "$level" ] || fail "the level did not start"
import -window root "$shots/6-level.png"
xdotool keydown Right
results=
for _ in $(seq 1 120); do
  kill -0 "$pid" 2>/dev/null || { xdotool keyup Right; fail "the game ended in the level"; }
  if more_than "$(shows $title '#B04000')" 0.05; then
    results=1
    break
  fi
  sleep 0.5
done
xdotool keyup Right
[ -n "$results" ] || fail "no results screen after 60 s of walking"
sleep 1
import -window root "$shots/7-results.png"

# Esc leads from the results to the main menu, which shows the top-10 lists (the player
# entered them); Down shows the credits; Esc quits and writes the saved files.
press Escape
sleep 1
import -window root "$shots/8-menu-again.png"
press Down
sleep 0.5
import -window root "$shots/9-credits.png"
quit_with_escape
rm -f "$shots/probe.png"

# What the quit wrote, read back through the game's own unscrambler.
for f in players.dat highscore.dat "customlvl/$id.tim"; do
  [ -f "$storage/$f" ] || fail "$f not written"
done
players=$("$files" show "$storage/players.dat")
highscores=$("$files" show "$storage/highscore.dat")
times=$("$files" show "$storage/customlvl/$id.tim")
printf '%s\n' "$players" "$highscores" "$times" > "$shots/saved-files.txt"
# The new player in slot 1: the level passed, 300 for it and 5 for the treasure, 100 and 150
# points.
player=$(grep -o '<Players><HighestLevelPassed>0</HighestLevelPassed><Player>.*' <<<"$players" |
  sed 's#</Player>.*##')
grep -q '<Name>explorer</Name>' <<<"$player" || fail "slot 1 is not the new player: $player"
player_id=$(sed -n 's#.*<Id>\([0-9]*\)</Id>.*#\1#p' <<<"$player")
[ ${#player_id} = 17 ] || fail "the player's Id is not 17 digits: $player"
grep -q "<Score>250</Score><Lives>7</Lives>" <<<"$player" || fail "score or lives: $player"
grep -q "<Money>305</Money>" <<<"$player" || fail "the money: $player"
grep -q "<Levels><Name>$id</Name></Levels>" <<<"$player" || fail "the level is not passed: $player"
# The player heads both top-10 tables.
grep -q "<Score><Player><Name>explorer</Name><Id>$player_id</Id><Score>250</Score></Player>" \
  <<<"$highscores" || fail "the score table: $highscores"
grep -q "<Money><Player><Name>explorer</Name><Id>$player_id</Id><Money>305</Money></Player>" \
  <<<"$highscores" || fail "the money table: $highscores"
# The player's time is the level's fastest; the other four rows are empty.
time=$(sed -n 's#^<Level><Player><Name>explorer</Name><Time>\([0-9]*\)</Time></Player>.*#\1#p' \
  <<<"$times")
[ -n "$time" ] && [ "$time" -gt 0 ] || fail "no time of the player: $times"
empty='<Player><Name>NORESULT</Name><Time>-1</Time></Player>'
grep -q "</Player>$empty$empty$empty$empty</Level>\$" <<<"$times" || fail "the other rows: $times"
echo "e2e: a user level played and booked ($time ms); screenshots in $shots"
