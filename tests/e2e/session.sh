# Sourced by the end-to-end scripts: each runs the game in a fresh data folder on a private
# Xvfb.
#
# Xvfb chooses a free display number itself (-displayfd), so two servers never race for one
# number, and the script waits until a client can really connect before it starts the game.
# When the script ends, the server is stopped and waited for: the next script never meets a
# server that is still going away, nor the socket it removes on its way out.
#
#   start_session   sets data (removed at exit), storage, XDG_DATA_HOME and DISPLAY, and
#                   sends the game's sound to SDL's dummy device
#   start_xserver <folder for the server's files> [--terminate]
#                   sets DISPLAY to a new server, or ends the script; with --terminate the
#                   server ends when its last client goes
#   start_window_manager
#                   runs openbox on DISPLAY (its files in data) and waits until it manages
#                   windows; it is stopped with the servers
#   stop_xserver    stops every window manager and server started; safe to call more than once
#
# Driving the game (these need game and shots set; the game's process id is kept in pid):
#   fail <why>          screenshot, kill the game, end the script
#   press <key>         one key press, held long enough for the game to see it
#   shows <WxH+X+Y> <colour>   the fraction (0..1) of that screen rectangle in that colour
#   more_than <a> <b>   true when a > b
#   start_to_setup      starts the game, waits for its setup dialog, screenshots it to
#                       1-setup.png and sets X and Y to the dialog's client origin
#   start_to_menu       presses the dialog's start button and skips the intro until the main
#                       menu shows
#   quit_with_escape    Esc, then the game must end, with status 0, within 30 s

xserver_pids=()
wm_pids=()

start_xserver() {
  local dir=$1 mode=${2:-} number="" pid _
  # Like a desktop's server, one that does not reset whenever its last client goes: a client
  # connecting during a reset is turned away.
  local options=(-noreset)
  [ "$mode" = --terminate ] && options=(-terminate)
  mkdir -p "$dir"
  : > "$dir/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "${options[@]}" 3> "$dir/display" \
    > "$dir/xvfb.log" 2>&1 &
  pid=$!
  xserver_pids+=("$pid")
  # Xvfb writes its display number once it listens; then a client must get through (except
  # to a server that ends with its last client, which the probe itself would end).
  for _ in $(seq 1 200); do
    if [ -z "$number" ]; then
      number=$(tr -dc '0-9' < "$dir/display")
    fi
    if [ -n "$number" ] && { [ "$mode" = --terminate ] ||
         DISPLAY=:$number xdotool getdisplaygeometry > /dev/null 2>&1; }; then
      export DISPLAY=:$number
      unset XAUTHORITY
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  echo "e2e: Xvfb did not answer (display '${number}'):" >&2
  sed 's/^/  Xvfb: /' "$dir/xvfb.log" >&2 || true
  exit 1
}

start_window_manager() {
  local _
  mkdir -p "$data/openbox"
  XDG_CONFIG_HOME=$data/openbox XDG_CACHE_HOME=$data/openbox XDG_DATA_HOME=$data/openbox \
    openbox --sm-disable > "$data/openbox/log" 2>&1 &
  wm_pids+=("$!")
  # A window manager says so on the root window once it has taken over.
  for _ in $(seq 1 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      return 0
    fi
    sleep 0.1
  done
  echo "e2e: openbox did not start:" >&2
  sed 's/^/  openbox: /' "$data/openbox/log" >&2 || true
  exit 1
}

stop_xserver() {
  local pid
  for pid in "${wm_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  wm_pids=()
  for pid in "${xserver_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  xserver_pids=()
wm_pids=()
}

start_session() {
  data=$(mktemp -d)
  trap 'stop_xserver; rm -rf "$data"' EXIT
  start_xserver "$data/xserver"
  export XDG_DATA_HOME=$data
  unset SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  storage=$data/Quillon/Tarnwick
}

fail() {
  echo "e2e: $*" >&2
  import -window root "$shots/failure.png" 2>/dev/null || true
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null || true
  exit 1
}

# The game reads the keyboard's state 35 times a second: a key is held long enough to be seen.
press() {
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
  sleep 0.3
}

# Colours match within 15 %.
shows() {
  import -window root "$shots/probe.png"
  convert "$shots/probe.png" -crop "$1" +repage -fuzz 15% -fill white -opaque "$2" \
    -fill black +opaque white -format '%[fx:mean]' info:
}
more_than() { awk -v f="$1" -v l="$2" 'BEGIN { exit !(f > l) }'; }

start_to_setup() {
  "$game" > "$shots/game.log" 2>&1 &
  pid=$!
  local dialog
  dialog=$(timeout 60 xdotool search --sync --name '^Tarnwick - Setup$' | head -1) ||
    fail "no setup dialog"
  sleep 1
  import -window root "$shots/1-setup.png"
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
}

start_to_menu() {
  # The start button: left 160, top 320, 145 x 41 in the dialog's client area.
  xdotool mousemove $((X + 232)) $((Y + 340)) click 1
  # The intro: any key ends it ("a" means nothing in the menu); then the loading screen. The
  # main menu is there once its first help row (orange, bottom left) shows.
  local _
  for _ in $(seq 1 90); do
    kill -0 "$pid" 2>/dev/null || fail "the game ended before the main menu"
    xdotool mousemove 512 384
    press a
    if more_than "$(shows 280x14+30+678 '#F07000')" 0.05; then
      rm -f "$shots/probe.png"
      return 0
    fi
    sleep 0.4
  done
  fail "no main menu after 90 s"
}

quit_with_escape() {
  press Escape
  local _ status=0
  for _ in $(seq 1 30); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 1
  done
  kill -0 "$pid" 2>/dev/null && fail "the game did not end after Esc"
  wait "$pid" || status=$?
  pid=
  [ "$status" = 0 ] || fail "the game exited with status $status"
}
