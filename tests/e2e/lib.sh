# Shared helpers of the end-to-end scripts: a private X display and session bus.
# start_display sets DISPLAY; the display is stopped when the script exits.
start_display() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
  XVFB_PID=$!
  local number
  read -r -t 20 number <"$fifo" || { echo "Xvfb did not start" >&2; rm -f "$fifo"; return 1; }
  rm -f "$fifo"
  export DISPLAY=":$number"
  trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
}

# Runs a command on its own session bus so that no daemon outlives it.
with_bus() { dbus-run-session -- "$@"; }

fail() { echo "FAIL: $*" >&2; exit 1; }

# Prints the id of the visible window titled Mirabont once the program of PID shows it. Gives
# up when that program has ended, or after two minutes by the clock (each look takes a while
# on a loaded machine, so counting looks would not bound the wait).
wait_for_window() {
  local pid=$1 window deadline=$((SECONDS + 120))
  while ((SECONDS < deadline)); do
    window=$(xdotool search --onlyvisible --name '^Mirabont$' 2>/dev/null | head -1) || true
    [[ -n $window ]] && { echo "$window"; return 0; }
    kill -0 "$pid" 2>/dev/null || { echo "the program ended" >&2; return 1; }
    sleep 0.1
  done
  echo "still no window after 120 s" >&2
  return 1
}
