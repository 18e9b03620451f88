#!/usr/bin/env bash
# The real program under Xvfb: the smoke run exits 0 with its verdict line; a normal start
# creates calendar.sqlite in the XDG data home and shows the window, of which a screenshot
# is kept under the build folder; a store that is not a database ends the start with 101.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
start_display
work=$(mktemp -d)
trap 'kill $XVFB_PID 2>/dev/null || true; rm -rf "$work"' EXIT

# Smoke run.
set +e
out=$(XDG_DATA_HOME="$work/smoke-data" timeout 300 dbus-run-session -- "$build/mirabont" --smoke-test 2>"$work/smoke.err")
code=$?
set -e
[[ $code -eq 0 ]] || { cat "$work/smoke.err" >&2; fail "smoke run exited $code"; }
grep -qx 'MIRABONT_WEBVIEW_SMOKE=true' <<<"$out" || fail "no verdict line in: $out"
[[ ! -e "$work/smoke-data/com.mirabont.desktop" ]] || fail "the smoke run created the store on disk"

# Normal start.
export XDG_DATA_HOME="$work/data"
dbus-run-session -- "$build/mirabont" >"$work/run.out" 2>"$work/run.err" &
app=$!
for _ in $(seq 600); do [[ -e "$XDG_DATA_HOME/com.mirabont.desktop/calendar.sqlite" ]] && break; sleep 0.1; done
[[ -e "$XDG_DATA_HOME/com.mirabont.desktop/calendar.sqlite" ]] || fail "no calendar.sqlite after start"
[[ $(stat -c %a "$XDG_DATA_HOME/com.mirabont.desktop") == 700 ]] || fail "data directory is not 0700"
window=$(wait_for_window "$app") || fail "no window titled Mirabont: $(tail -c 2000 "$work/run.err")"
geometry=$(xwininfo -id "$window" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[[ $geometry == 1320x860 ]] || fail "window is $geometry, not 1320x860"
sleep 2  # let the page paint before the picture is taken
import -window root "$build/e2e-window.png"
kill "$app"; wait "$app" 2>/dev/null || true

# A store that is not a database: the window opens, then setup fails with exit code 101.
mkdir -p "$work/bad/com.mirabont.desktop"
echo "not a database at all, just text long enough to fill a header page" >"$work/bad/com.mirabont.desktop/calendar.sqlite"
set +e
XDG_DATA_HOME="$work/bad" timeout 300 dbus-run-session -- "$build/mirabont" >/dev/null 2>"$work/bad.err"
code=$?
set -e
[[ $code -eq 101 ]] || fail "a broken store exited $code, not 101"
grep -q 'calendar.sqlite' "$work/bad.err" || fail "the failure does not name the store: $(cat "$work/bad.err")"
echo "window checks passed"
