#!/usr/bin/env bash
# The real program under Xvfb, started as a user starts it (no rendering variables; the smoke
# run is test-smoke.sh): a normal start creates calendar.sqlite in the XDG data home and shows
# the page in its window, judged by the screenshot's pixels (kept under the build folder); the
# rendering path is chosen before WebKit starts, with its one line on standard error, and a
# value the user set wins; a store that is not a database ends the start with 101.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
start_window_script
notice="WebKit's DMA-BUF renderer is off (WEBKIT_DISABLE_DMABUF_RENDERER=1)"
# Without a render node the program must take the fallback; with one, the choice depends on
# the GL renderer, which the unit tests cover.
no_render_node=false
compgen -G '/dev/dri/renderD*' >/dev/null || no_render_node=true

# Normal start.
export XDG_DATA_HOME="$work/data"
start_plain "$build/mirabont" >"$work/run.out" 2>"$work/run.err" &
app=$!
for _ in $(seq 600); do [[ -e "$XDG_DATA_HOME/com.mirabont.desktop/calendar.sqlite" ]] && break; sleep 0.1; done
[[ -e "$XDG_DATA_HOME/com.mirabont.desktop/calendar.sqlite" ]] || fail "no calendar.sqlite after start"
[[ $(stat -c %a "$XDG_DATA_HOME/com.mirabont.desktop") == 700 ]] || fail "data directory is not 0700"
window=$(find_window Mirabont) || fail "no window titled Mirabont"
geometry=$(xwininfo -id "$window" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[[ $geometry == 1320x860 ]] || fail "window is $geometry, not 1320x860"
wait_for_page "$window" "$build/e2e-window.png"
web=$(wait_for_descendant "$app" WebKitWebProces) || fail "no web process under the program"
if $no_render_node; then
  [[ $(grep -c "DMA-BUF renderer is off" "$work/run.err") == 1 ]] || fail "no single line naming the fallback: $(cat "$work/run.err")"
  grep -q "no GPU render node, so $notice" "$work/run.err" || fail "the fallback line does not say why: $(cat "$work/run.err")"
  tr '\0' '\n' <"/proc/$web/environ" | grep -qx 'WEBKIT_DISABLE_DMABUF_RENDERER=1' ||
    fail "the web process was started without the fallback"
fi
stop_tree "$app"; app=""

# The user's own value wins: nothing is changed and nothing is said.
env -u WEBKIT_DISABLE_COMPOSITING_MODE WEBKIT_DISABLE_DMABUF_RENDERER=0 dbus-run-session -- "$build/mirabont" >/dev/null 2>"$work/user.err" &
app=$!
window=$(find_window Mirabont) || fail "no window with the user's rendering value"
web=$(wait_for_descendant "$app" WebKitWebProces) || fail "no web process with the user's rendering value"
tr '\0' '\n' <"/proc/$web/environ" | grep -qx 'WEBKIT_DISABLE_DMABUF_RENDERER=0' || fail "the user's value was replaced"
! grep -q "^Mirabont: " "$work/user.err" || fail "a fallback was announced over the user's value: $(cat "$work/user.err")"
stop_tree "$app"; app=""

# A store that is not a database: the window opens, then setup fails with exit code 101.
mkdir -p "$work/bad/com.mirabont.desktop"
echo "not a database at all, just text long enough to fill a header page" >"$work/bad/com.mirabont.desktop/calendar.sqlite"
set +e
XDG_DATA_HOME="$work/bad" timeout 120 "${PLAIN_ENV[@]}" dbus-run-session -- "$build/mirabont" >/dev/null 2>"$work/bad.err"
code=$?
set -e
[[ $code -eq 101 ]] || fail "a broken store exited $code, not 101"
grep -q 'calendar.sqlite' "$work/bad.err" || fail "the failure does not name the store: $(cat "$work/bad.err")"
echo "window checks passed"
