#!/usr/bin/env bash
# End to end under a real window manager (openbox on the private Xvfb): the message boxes and
# the setup dialog's window.
# - A damaged setup.xml brings up its box: it shows one button, "OK" (the box log names the
#   buttons the box on the screen shows), and Esc closes it; at the next start Enter does.
# - The dialog asks for a fixed border with moving and the close box only: its Motif hints,
#   its window type and its fixed size, and what the window manager then allows.
# - Minimising the dialog keeps the program: restored, it starts the game, which reaches the
#   main menu and quits with status 0.
#
#   dialog_window.sh <tarnwick executable> [folder for the screenshots]
set -euo pipefail
game=$1
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
. "$(dirname "$0")/session.sh"
start_session
start_window_manager
boxes=$shots/boxes.log
rm -f "$boxes" "$shots"/*.png
export TARNWICK_BOX_LOG=$boxes

# Polls for up to $1 seconds until the rest of the line, a command, succeeds.
within() {
  local limit=$1 _
  shift
  for _ in $(seq 1 $((limit * 5))); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for: $*"
    sleep 0.2
  done
  return 1
}
dialog_window() { xdotool search --name '^Tarnwick - Setup$' 2>/dev/null | head -1; }
dialog_shows() { [ -n "$(dialog_window)" ]; }
box_gone() { [ -z "$(xdotool search --name '^Error$' 2>/dev/null)" ]; }
wm_state() { xprop -id "$dialog" WM_STATE 2>/dev/null | grep -q "window state: $1"; }

# Starts the game on a damaged setup.xml and waits for its box; $1 is the key that closes it.
damaged_start_closed_with() {
  mkdir -p "$storage"
  printf '<Setup><Screen>' > "$storage/setup.xml"
  rm -f "$boxes"
  "$game" > "$shots/game-$1.log" 2>&1 &
  pid=$!
  within 60 grep -q 'setup.xml file is corrupted' "$boxes" 2>/dev/null ||
    fail "no box for the damaged setup.xml"
  local line
  line=$(cat "$boxes")
  [ "$line" = "Error: setup.xml file is corrupted [OK]" ] ||
    fail "the box does not show one OK button: $line"
  local box
  box=$(xdotool search --name '^Error$' | head -1) || fail "no box window"
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  import -window root "$shots/box-$1.png"
  press "$1"
  within 30 box_gone || fail "$1 did not close the box"
  within 60 dialog_shows || fail "no setup dialog after the box"
}

damaged_start_closed_with Escape
dialog=$(dialog_window)
sleep 1
import -window root "$shots/1-setup.png"
eval "$(xdotool getwindowgeometry --shell "$dialog")"

# The frame asked for: Motif functions move and close only (no "all" bit), decorations border,
# title and menu; a dialog window; minimum and maximum size the client area, 318 by 370.
props=$(xprop -id "$dialog" _MOTIF_WM_HINTS _NET_WM_WINDOW_TYPE WM_NORMAL_HINTS)
echo "$props" > "$shots/dialog-properties.txt"
grep -q '^_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24, 0x1a, 0x0, 0x0$' <<< "$props" ||
  fail "Motif hints: $props"
grep -q '^_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG$' <<< "$props" ||
  fail "window type: $props"
grep -q 'minimum size: 318 by 370' <<< "$props" || fail "minimum size: $props"
grep -q 'maximum size: 318 by 370' <<< "$props" || fail "maximum size: $props"
[ "$WIDTH" = 318 ] && [ "$HEIGHT" = 370 ] || fail "the dialog is ${WIDTH}x$HEIGHT"
# The window manager: moving and closing, no resizing and no maximising.
allowed=$(xprop -id "$dialog" _NET_WM_ALLOWED_ACTIONS)
echo "$allowed" >> "$shots/dialog-properties.txt"
for action in MOVE CLOSE; do
  grep -q "_NET_WM_ACTION_$action\b" <<< "$allowed" || fail "no $action: $allowed"
done
for action in RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
  grep -q "_NET_WM_ACTION_$action\b" <<< "$allowed" && fail "$action allowed: $allowed"
done

# Minimised, the program goes on; restored, its start button starts the game.
xdotool windowminimize "$dialog"
within 30 wm_state Iconic || fail "the dialog was not minimised"
import -window root "$shots/2-minimised.png"
# The loop used to end at once here; give it time to do so.
sleep 2
kill -0 "$pid" 2>/dev/null || fail "minimising the dialog ended the program"
xdotool windowactivate "$dialog"
within 30 wm_state Normal || fail "the dialog was not restored"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$dialog")"
start_to_menu
import -window root "$shots/3-menu.png"
quit_with_escape

# At the next start Enter closes the box.
damaged_start_closed_with Return
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "e2e: boxes and the setup dialog under a window manager; screenshots in $shots"
