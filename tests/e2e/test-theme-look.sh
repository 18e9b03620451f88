#!/usr/bin/env bash
# The theme in headless Chromium: the look page renders day and night, both directions, the
# sound panel, month, tasks and forced colours without a page error, with the scene picture
# and the font loaded and motion only where allowed; the screenshots stay under the build
# folder (theme-look/) for a person to look at.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
command -v chromium >/dev/null || fail "chromium is not installed"
cd "$(dirname "$0")/../../app/web"
node tests/theme/look/look.mjs "$build/theme-look" || fail "the theme look run reported problems"
for shot in day-1320 night-rtl-1320 day-820 sounds-820 month-1320 tasks-820 forced-1320; do
  [[ -s "$build/theme-look/$shot.png" ]] || fail "no screenshot $shot.png"
done
echo "theme look checks passed"
