#!/usr/bin/env bash
# The planner in the real window under Xvfb, started as a user starts it, in English and in
# Arabic: a stored workspace with a few events and tasks; the week, month and task views, each
# waited for until its screenshot shows the page (mirrored in Arabic) and, after a click, a
# different view standing still; the screenshots stay under the build folder
# (views-<language>-<view>.png) for a person to look at; the program still running.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
start_window_script
mkdir -p "$build/screenshots"

shoot() {  # language: start the window on a stored workspace, take the three views
  local lang=$1 data="$work/$1" direction=ltr shots="$build/screenshots/views-$1"
  [[ $lang == ar ]] && direction=rtl
  export XDG_DATA_HOME="$data"
  seed_workspace "$build" "$data" "$lang"
  start_plain "$build/mirabont" >/dev/null 2>"$work/$lang.err" &
  app=$!
  local window
  window=$(find_window Mirabont) || fail "no window in $lang"
  wait_for_page "$window" "$shots-week.png" "$direction"
  # Window-relative places of the "Month" toolbar button and the "Tasks" tab; mirrored in Arabic.
  local month_x=1100 tasks_x=69
  if [[ $lang == ar ]]; then month_x=$((1320 - month_x)); tasks_x=$((1320 - tasks_x)); fi
  local x y
  read -r x y < <(xdotool getwindowgeometry "$window" | awk '/Position/{split($2, p, ","); print p[1], p[2]}')
  xdotool mousemove "$((x + month_x))" "$((y + 242))" click 1
  wait_for_page "$window" "$shots-month.png" "$direction" "$shots-week.png"
  xdotool mousemove "$((x + tasks_x))" "$((y + 181))" click 1
  wait_for_page "$window" "$shots-tasks.png" "$direction" "$shots-month.png"
  [[ -n $(descendant_named "$app" mirabont) ]] || fail "the program ended in $lang: $(cat "$work/$lang.err")"
  stop_tree "$app"; app=""
}

shoot en
shoot ar
echo "screenshots in $build/screenshots"
