#!/usr/bin/env bash
# The planner in the real window under Xvfb, in English and in Arabic: a stored workspace with
# a few events and tasks, screenshots of the week, month and task views kept under the build
# folder (views-<language>-<view>.png) for a person to look at, and the program still running.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
start_display
work=$(mktemp -d)
trap 'kill $XVFB_PID 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$build/screenshots"

# A workspace as the page stores it: records keyed by id, each with its base and value.
workspace() {
  node -e '
    const [lang] = process.argv.slice(1);
    const today = new Date(); today.setUTCHours(0, 0, 0, 0);
    const at = (days, hour) => today.getTime() + days * 864e5 + hour * 36e5;
    const id = (n) => `00000000-0000-4000-8000-${String(n + 1000).padStart(12, "0")}`;
    const item = (kind, title, when, group, done = false) => ({
      kind, title, at: when, hasTime: when !== null, day: null, done, group, recurrence: "none",
      createdAt: at(-3, 9), reminders: null, subtasks: [], manualOrder: null, calendarOrder: null, listId: null,
    });
    const records = [
      item("event", "Design review", at(0, 10), "work"),
      item("event", "Lunch with Ana", at(1, 12), "personal"),
      item("event", "Physio", at(-1, 15), "health"),
      item("event", "Course: Korean", at(2, 18), "study"),
      item("todo", "Send the invoice", at(0, 9), "work"),
      item("todo", "Book flights", null, "personal"),
      item("todo", "Renew passport", null, "personal", true),
    ];
    const plans = {};
    records.forEach((value, n) => (plans[id(n + 1)] = { rev: 0, base: null, value, pending: id(100 + n) }));
    plans["00000000-0000-4000-8000-000000000001"] = { rev: 0, base: null, value: { kind: "settings", uiLanguage: lang }, pending: id(99) };
    process.stdout.write(JSON.stringify({ plans, cursor: 0, enabled: false, notes: [], flight: [], schema: 2 }));
  ' "$1"
}

shoot() {  # language: start the window on a stored workspace, take the three views
  local lang=$1 data="$work/$1"
  export XDG_DATA_HOME="$data"
  printf '{"id":1,"cmd":"save","args":{"owner":"local","version":0,"data":%s}}\n' "$(workspace "$lang")" |
    "$build/bridge-console" --data-dir "$data/com.mirabont.desktop" >"$work/seed.out"
  grep -q '"ok":1' "$work/seed.out" || fail "could not seed the store: $(cat "$work/seed.out")"
  dbus-run-session -- "$build/mirabont" >/dev/null 2>"$work/$lang.err" &
  local app=$! window=""
  window=$(wait_for_window "$app") || fail "no window in $lang: $(tail -c 2000 "$work/$lang.err")"
  sleep 3
  import -window root "$build/screenshots/views-$lang-week.png"
  # Window-relative places of the "Month" toolbar button and the "Tasks" tab; mirrored in Arabic.
  local month_x=1100 tasks_x=69
  if [[ $lang == ar ]]; then month_x=$((1320 - month_x)); tasks_x=$((1320 - tasks_x)); fi
  local x y
  read -r x y < <(xdotool getwindowgeometry "$window" | awk '/Position/{split($2, p, ","); print p[1], p[2]}')
  xdotool mousemove "$((x + month_x))" "$((y + 242))" click 1
  sleep 1
  import -window root "$build/screenshots/views-$lang-month.png"
  xdotool mousemove "$((x + tasks_x))" "$((y + 181))" click 1
  sleep 1
  import -window root "$build/screenshots/views-$lang-tasks.png"
  kill -0 "$app" 2>/dev/null || fail "the program ended in $lang: $(cat "$work/$lang.err")"
  kill "$app"; wait "$app" 2>/dev/null || true
}

shoot en
shoot ar
echo "screenshots in $build/screenshots"
