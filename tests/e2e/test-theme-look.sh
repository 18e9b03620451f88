#!/usr/bin/env bash
# The theme on the real page in headless Chromium: day and night, English, Korean and Arabic,
# week, day, month, tasks, the sound panel, the burst and forced colours, each without a page
# error, with the scene picture and the font loaded, motion only where allowed, the board's
# blocks and now line at their times and nothing cut off; the screenshots stay under the build
# folder (theme-look/) for a person to look at.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
command -v chromium >/dev/null || fail "chromium is not installed"
cd "$(dirname "$0")/../../app/web"
node tests/theme/look/look.mjs "$build/theme-look" || fail "the theme look run reported problems"
for shot in day-1320 night-rtl-1320 day-820 ko-820 day-mode-rtl-820 sounds-820 month-1320 tasks-820 burst forced-1320; do
  [[ -s "$build/theme-look/$shot.png" ]] || fail "no screenshot $shot.png"
done
echo "theme look checks passed"
