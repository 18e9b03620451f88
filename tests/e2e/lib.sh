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

# The start of a window script: a private display, a work folder, and a trap that ends the
# program whose PID the script keeps in `app` (if any), the display and the folder.
start_window_script() {
  start_display
  work=$(mktemp -d)
  app=""
  trap '[[ -n $app ]] && stop_tree "$app"; kill $XVFB_PID 2>/dev/null || true; rm -rf "$work"' EXIT
}

# Runs a command on its own session bus so that no daemon outlives it.
with_bus() { dbus-run-session -- "$@"; }

fail() { echo "FAIL: $*" >&2; exit 1; }

# The program as a user starts it: the rendering variables as the program finds them, unset
# unless a test sets them on purpose, on its own session bus.
PLAIN_ENV=(env -u WEBKIT_DISABLE_DMABUF_RENDERER -u WEBKIT_DISABLE_COMPOSITING_MODE)

# Runs a script in the real window's page (build/page-script) as a user starts the program,
# with any environment assignments before it (`run_page_script BUILD SCRIPT [NAME=VALUE...]`),
# and prints the script's result: the last line, since the session bus's accessibility
# registry may print a greeting first. Fails with the end of its standard error otherwise.
run_page_script() {
  local build=$1 script=$2 code
  shift 2
  set +e
  timeout 180 env "$@" "${PLAIN_ENV[@]}" dbus-run-session -- "$build/page-script" "$script" >"$work/page.out" 2>"$work/page.err"
  code=$?
  set -e
  ((code == 0)) || fail "page-script $(basename "$script") exited $code: $(tail -5 "$work/page.err")"
  tail -1 "$work/page.out"
}
start_plain() { "${PLAIN_ENV[@]}" dbus-run-session -- "$@"; }

# Seconds a test waits for the window to show the page; a loaded machine needs many.
PAINT_DEADLINE=${PAINT_DEADLINE:-150}

# The visible window titled exactly TITLE on this display, within two minutes by the clock
# (each look takes a while on a loaded machine, so counting looks would not bound the wait);
# prints its id.
find_window() {
  local title=$1 window="" deadline=$((SECONDS + 120))
  while ((SECONDS < deadline)); do
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1) && [[ -n $window ]] && break
    sleep 0.1
  done
  [[ -n $window ]] && echo "$window"
}

# The first process below PID whose command name is exactly NAME (names are cut to 15
# characters); prints nothing when there is none.
descendant_named() {
  local child
  for child in $(pgrep -P "$1" || true); do
    if [[ $(cat "/proc/$child/comm" 2>/dev/null) == "$2" ]]; then echo "$child"; return 0; fi
    descendant_named "$child" "$2" && return 0
  done
  return 1
}

# Ends PID and every process below it, each by its own PID, so that no window of it stays on
# the display.
stop_tree() {
  local pids=("$1") i=0 child
  while ((i < ${#pids[@]})); do
    for child in $(pgrep -P "${pids[i]}" || true); do pids+=("$child"); done
    i=$((i + 1))
  done
  kill "${pids[@]}" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# Waits (up to 60 s) for a process below PID named NAME other than NOT; prints its PID.
wait_for_descendant() {
  local found
  for _ in $(seq 600); do
    found=$(descendant_named "$1" "$2" || true)
    [[ -n $found && $found != "${3:-}" ]] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

# Colours of a region (WxH+X+Y) of a picture, and the share (0-100) its commonest colour covers.
region_colours() { convert "$1" -crop "$2" +repage -format %k info:; }
region_dominant() {
  convert "$1" -crop "$2" +repage -format %c histogram:info:- |
    sort -rn | awk -v area="$(awk -F'[x+]' '{print $1 * $2}' <<<"$2")" 'NR == 1 { sub(":", "", $1); print int(100 * $1 / area), $2 }'
}

# Whether a screenshot of the 1320 x 860 window shows the planner, not a blank or unstyled
# view: several hundred colours in all, the scene's band across the top of the main column,
# and a sidebar whose own colour fills it beside a main column of another colour. Mirrored
# for DIRECTION rtl. On failure PAGE_PROBLEM says what is missing.
page_shown() {
  local file=$1 direction=${2:-ltr}
  local band_x=280 side_x=20 main_x=300
  if [[ $direction == rtl ]]; then band_x=40 side_x=1120 main_x=120; fi
  local total band side main
  total=$(identify -format %k "$file" 2>/dev/null) || total=0
  band=$(region_colours "$file" "1000x170+$band_x+10" 2>/dev/null) || band=0
  side=$(region_dominant "$file" "180x500+$side_x+300" 2>/dev/null) || side="0 none"
  main=$(region_dominant "$file" "900x500+$main_x+330" 2>/dev/null) || main="0 none"
  PAGE_PROBLEM=""
  if ((total <= 300)); then PAGE_PROBLEM="only $total colours"
  elif ((band <= 500)); then PAGE_PROBLEM="no scene band at the top ($band colours)"
  elif ((${side%% *} < 50)); then PAGE_PROBLEM="no sidebar of one colour (commonest $side %)"
  elif [[ ${side#* } == "${main#* }" ]]; then PAGE_PROBLEM="the sidebar has the main column's colour ${main#* }"
  fi
  [[ -z $PAGE_PROBLEM ]]
}

# The main column below the scene band, where the views are drawn (WxH+X+Y).
body_region() { if [[ ${1:-ltr} == rtl ]]; then echo 1080x650+0+210; else echo 1080x650+240+210; fi; }

# Pixels of the main column below the band that differ between two screenshots.
body_difference() {
  local count
  count=$(compare -metric AE -fuzz 3% -extract "$(body_region "${3:-ltr}")" "$1" "$2" null: 2>&1 || true)
  [[ $count =~ ^[0-9]+$ ]] && echo "$count" || echo 999999999
}

# Takes screenshots of WINDOW into FILE until it shows the page (page_shown), its views stand
# still between two pictures (fonts and pictures in, no transition running) and, given
# PREVIOUS, they differ from that picture; fails after the paint deadline with what is missing.
wait_for_page() {
  local window=$1 file=$2 direction=${3:-ltr} previous=${4:-} deadline=$((SECONDS + PAINT_DEADLINE))
  local poll="$file.poll.png" last="$file.last.png"
  rm -f "$last"
  while ((SECONDS < deadline)); do
    if import -window "$window" "$poll" 2>/dev/null; then
      if ! page_shown "$poll" "$direction"; then :
      elif [[ -n $previous ]] && (($(body_difference "$poll" "$previous" "$direction") < 10000)); then
        PAGE_PROBLEM="the view did not change"
      elif [[ ! -e $last ]] || (($(body_difference "$poll" "$last" "$direction") >= 50)); then
        PAGE_PROBLEM="the view was still changing"
      else
        mv "$poll" "$file"; rm -f "$last"; return 0
      fi
      mv "$poll" "$last"
    fi
    sleep 0.5
  done
  [[ -e $last ]] && mv "$last" "$file"
  fail "the window did not show the page within ${PAINT_DEADLINE} s: ${PAGE_PROBLEM:-no screenshot} (last picture: $file)"
}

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

# Stores that workspace in LANGUAGE under the XDG data home DATA through the bridge console
# of BUILD, as the page saves it.
seed_workspace() {
  local build=$1 data=$2 lang=$3 out
  out=$(printf '{"id":1,"cmd":"save","args":{"owner":"local","version":0,"data":%s}}\n' "$(workspace "$lang")" |
    "$build/bridge-console" --data-dir "$data/com.mirabont.desktop")
  grep -q '"ok":1' <<<"$out" || fail "could not seed the store: $out"
}
