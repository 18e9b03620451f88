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
