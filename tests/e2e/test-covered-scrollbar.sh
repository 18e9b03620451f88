#!/usr/bin/env bash
# The real window under Xvfb at 820 x 620, started as a user starts it: the account panel's
# overlay scroll bar, shown by the pointer's wheel over it, is not drawn across the plans
# dialog opened over the panel (WebKitGTK paints a covered scroller's overlay bar above a
# modal dialog on top of it). Judged by the pixels of the plans dialog where the panel's
# right edge runs under it, in every screenshot taken while the dialog shows.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
start_window_script
export XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$HOME"
seed_workspace "$build" "$XDG_DATA_HOME" en
start_plain "$build/page-script" "$here/covered-scrollbar.js" >"$work/page.out" 2>"$work/page.err" &
app=$!
window=$(find_window Mirabont) || fail "no window titled Mirabont"
xdotool windowsize "$window" 820 620
read -r x y < <(xdotool getwindowgeometry "$window" | awk '/Position/{split($2, p, ","); print p[1], p[2]}')
shot="$work/shot.png"
# The plans dialog (520 px wide, centred) reaches 33 px further left than the panel (455 px):
# its body's colour fills that strip once it shows.
plans_shown() { [[ $(region_dominant "$shot" "15x100+153+100") == "100 (27,28,43)" ]]; }
# Wheel over the panel (down, then back up) until the page has opened the plans dialog.
deadline=$((SECONDS + PAINT_DEADLINE))
until timeout 20 import -window "$window" "$shot" 2>/dev/null && plans_shown; do
  ((SECONDS < deadline)) || { cp "$shot" "$build/e2e-covered-scrollbar.png" 2>/dev/null || true
    fail "the plans dialog did not show within ${PAINT_DEADLINE} s (last picture: $build/e2e-covered-scrollbar.png): $(tail -1 "$work/page.err")"; }
  xdotool mousemove "$((x + 400))" "$((y + 300))" click 5 click 4
  sleep 0.2
done
# Where the panel's scroll bar runs under the dialog (its right edge at x 637), the dialog
# shows nothing but its own colour: no line across it, in any of these pictures.
checked=0
for n in $(seq 12); do
  timeout 20 import -window "$window" "$shot" 2>/dev/null || continue
  plans_shown || continue
  checked=$((checked + 1))
  cp "$shot" "$build/e2e-covered-scrollbar.png"
  read -r share colour < <(region_dominant "$shot" "40x120+605+390")
  [[ $colour == "(27,28,43)" ]] && ((share >= 97)) ||
    fail "a scroll bar is drawn across the plans dialog (its colour covers $share % there; see $build/e2e-covered-scrollbar.png)"
done
((checked > 0)) || fail "no picture showed the plans dialog after it first appeared"
echo "covered scroll bar checks passed ($checked pictures)"
