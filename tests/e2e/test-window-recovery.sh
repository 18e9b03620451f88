#!/usr/bin/env bash
# The real window when its web content process dies, started as a user starts it on a stored
# workspace. Killed, the page is reloaded (one line on standard error) and shows the saved
# workspace again; killed again well after that reload, it is reloaded again. Killed at once
# after a reload, the window gives up reloading and shows a native message (one line on
# standard error); its Reload button brings the page back.
# Screenshots stay under the build folder (recovery-*.png).
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
start_window_script
shots="$build/screenshots/recovery"
mkdir -p "$build/screenshots"
export XDG_DATA_HOME="$work/data"
seed_workspace "$build" "$XDG_DATA_HOME" en

# Waits (up to 60 s) until standard error holds COUNT lines matching PATTERN.
wait_for_lines() {
  local pattern=$1 count=$2
  for _ in $(seq 600); do
    (($(grep -c -- "$pattern" "$work/run.err" || true) >= count)) && return 0
    sleep 0.1
  done
  fail "no $count line(s) '$pattern' on standard error: $(cat "$work/run.err")"
}

start_plain "$build/mirabont" >/dev/null 2>"$work/run.err" &
app=$!
window=$(find_window Mirabont) || fail "no window titled Mirabont"
wait_for_page "$window" "$shots-before.png"
first=$(wait_for_descendant "$app" WebKitWebProces) || fail "no web process under the program"

# One crash: the page comes back on a new web process, with the stored workspace.
kill -KILL "$first"
wait_for_lines "web process crashed; reloading the page" 1
reloaded_at=$SECONDS
second=$(wait_for_descendant "$app" WebKitWebProces "$first") || fail "no new web process after the reload"
wait_for_page "$window" "$shots-reloaded.png"
# The stored events fill tens of thousands of pixels of the week; the clock line a few hundred.
difference=$(body_difference "$shots-before.png" "$shots-reloaded.png")
((difference < 3000)) || fail "the reloaded page does not show the stored workspace ($difference pixels differ)"

# A crash again once the quick-end time (10 s) has passed since that reload: a new crash,
# reloaded again. Then the third process is killed as soon as it appears, before its page
# can reach the bridge: the window gives up.
while ((SECONDS - reloaded_at <= 11)); do sleep 0.5; done
kill -KILL "$second"
wait_for_lines "web process crashed; reloading the page" 2
third=$(wait_for_descendant "$app" WebKitWebProces "$second") || fail "no web process after the second reload"
kill -KILL "$third"
wait_for_lines "crashed again right after a reload; showing a message instead" 1
# The native message: the window's own background around a few lines of text, none of the page.
deadline=$((SECONDS + PAINT_DEADLINE)) shown=false
while ((SECONDS < deadline)); do
  if import -window "$window" "$shots-message.png" 2>/dev/null; then
    colours=$(identify -format %k "$shots-message.png")
    dominant=$(region_dominant "$shots-message.png" 1320x860+0+0)
    if ((colours > 2 && ${dominant%% *} >= 90)) && ! page_shown "$shots-message.png"; then shown=true; break; fi
  fi
  sleep 0.5
done
$shown || fail "the window does not show the native message ($colours colours, commonest ${dominant:-none} %)"
[[ -n $(descendant_named "$app" mirabont) ]] || fail "the program ended: $(cat "$work/run.err")"
(($(grep -c "reloading the page$" "$work/run.err") == 2)) || fail "reloaded after giving up: $(cat "$work/run.err")"

# The message's Reload button has the keyboard focus.
xdotool windowfocus --sync "$window" key Return
wait_for_lines "reloading the page as asked" 1
wait_for_page "$window" "$shots-after-message.png"
difference=$(body_difference "$shots-before.png" "$shots-after-message.png")
((difference < 3000)) || fail "the page after the message does not show the stored workspace ($difference pixels differ)"
echo "recovery checks passed"
