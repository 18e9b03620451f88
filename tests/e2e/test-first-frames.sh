#!/usr/bin/env bash
# The real window from its first frame, started as a user starts it: every screenshot taken
# from the moment the window is mapped until it shows the page is dark (the page's floor
# colour fills it), never the light background of GTK's theme or of an empty web view.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
start_window_script
export XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$HOME"
start_plain "$build/mirabont" >/dev/null 2>"$work/run.err" &
app=$!
window=$(find_window Mirabont) || fail "no window titled Mirabont"
deadline=$((SECONDS + PAINT_DEADLINE)) shots=0
while ((SECONDS < deadline)); do
  shot="$work/frame-$shots.png"
  import -window "$window" "$shot" 2>/dev/null || { sleep 0.1; continue; }
  page_shown "$shot" && break
  # The commonest colour of a blank window, and its lightness (0-255).
  read -r share colour < <(region_dominant "$shot" "1320x860+0+0")
  light=$(convert "$shot" -colorspace Gray -format '%[fx:int(255*mean)]' info:)
  ((light < 60)) || { cp "$shot" "$build/e2e-first-frame.png"; fail "frame $shots is light ($colour over $share %, mean $light); kept as $build/e2e-first-frame.png"; }
  shots=$((shots + 1))
done
((SECONDS < deadline)) || fail "the window did not show the page within ${PAINT_DEADLINE} s"
echo "first frame checks passed ($shots blank frames, all dark)"
