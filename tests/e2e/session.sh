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
#   start_xserver <folder for the server's files>   sets DISPLAY, or ends the script
#   stop_xserver                                    safe to call more than once

xserver_pid=

start_xserver() {
  local dir=$1 number="" _
  mkdir -p "$dir"
  : > "$dir/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$dir/display" \
    > "$dir/xvfb.log" 2>&1 &
  xserver_pid=$!
  # Xvfb writes its display number once it listens; then a client must get through.
  for _ in $(seq 1 200); do
    if [ -z "$number" ]; then
      number=$(tr -dc '0-9' < "$dir/display")
    fi
    if [ -n "$number" ] && DISPLAY=:$number xdotool getdisplaygeometry > /dev/null 2>&1; then
      export DISPLAY=:$number
      unset XAUTHORITY
      return 0
    fi
    if ! kill -0 "$xserver_pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  echo "e2e: Xvfb did not answer (display '${number}'):" >&2
  sed 's/^/  Xvfb: /' "$dir/xvfb.log" >&2 || true
  stop_xserver
  exit 1
}

stop_xserver() {
  if [ -n "$xserver_pid" ]; then
    kill "$xserver_pid" 2>/dev/null || true
    wait "$xserver_pid" 2>/dev/null || true
    xserver_pid=
  fi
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
