#!/usr/bin/env bash
# Runs every benchmark against a built tree and prints a summary: the calendar store on a
# real file, the page's commits, occurrences, views, attachments and inputs, then under a private X
# display and session bus the bridge round trips, the views in the real window, and the
# start-up (to the first answered call and to the first painted frame), memory and idle CPU
# comparison with a bare WebKitGTK window, both on the rendering path the program chooses here
# and, for reference, on WebKit's default one.
# Full outputs are kept in BUILD_DIR/bench/results. Each run starts from an empty home, data
# and cache folder.
#
# bench/run-all.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: bench/run-all.sh BUILD_DIR}" && pwd)
bin=$build/bench
for program in store_bench update_hash_bench bridge_probe views_probe startup_probe bare_window bare_window_dot \
  startup_driver; do
  [[ -x $bin/$program ]] || { echo "run-all: $bin/$program is missing; build first" >&2; exit 1; }
done
results=$bin/results
mkdir -p "$results"
# shellcheck source=../tests/e2e/lib.sh
source "$here/../tests/e2e/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work/tmp
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Other work on the machine moves every figure; the load average goes into the summary.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

echo "== store (Google Benchmark) =="
# Three repetitions and their median: the machine may be shared, and single runs wander.
"$bin/store_bench" --benchmark_min_time="${STORE_MIN_TIME:-0.5}" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_out="$results/store.json" \
  --benchmark_out_format=json 2>/dev/null | tee "$results/store.txt"

echo "== update image check =="
"$bin/update_hash_bench" "${HASH_ROUNDS:-7}" | tee "$results/update-hash.txt"

# The page's own benches (Vitest; the views in headless Chromium): commits, occurrences, views
# and attachments, each row the page beside its anchor, taking turns; then every input of the
# page at 10,000 records beside 100, against the bridge console (INPUT_ROUNDS samples each).
echo "== page =="
: >"$results/page.txt"
(cd "$here/../app/web" && PAGE_BENCH_OUT="$results/page.txt" npx vitest run --config bench/vitest.config.ts \
  >"$results/page.log" 2>&1) || { cat "$results/page.log" >&2; exit 1; }
cat "$results/page.txt"

start_display
trap 'kill $XVFB_PID 2>/dev/null || true; rm -rf "$work"' EXIT

# The accessibility registry that the session bus starts prints a greeting on standard output.
quiet() { grep -v '^SpiRegistry daemon' || true; }

echo "== bridge =="
mkdir -p "$work/bridge-data"
with_bus "$bin/bridge_probe" "$work/bridge-data" "${BRIDGE_SMALL_CALLS:-2000}" "${BRIDGE_SAVES:-20}" \
  2>"$results/bridge.log" | quiet | tee "$results/bridge.txt"

# Both window programs choose their rendering path as the program does; a value set here
# would override that choice.
unset WEBKIT_DISABLE_DMABUF_RENDERER WEBKIT_DISABLE_COMPOSITING_MODE
echo "== views in the real window =="
mkdir -p "$work/views-data"
with_bus "$bin/views_probe" "$work/views-data" "${VIEW_ROUNDS:-40}" 10000 "${TASK_ROUNDS:-11}" 2>"$results/views.log" | quiet | tee "$results/views.txt"

echo "== start-up and memory =="
# The idle rows: PSS after 3 s, then CPU over the next 10 s (the display server's beside it),
# then 10 s more with the keyboard focus taken from the window (at rest). The bare window with
# one dot changing 8 times a second (bare-dot) shows what a single tiny move costs there.
with_bus "$bin/startup_driver" --runs "${STARTUP_RUNS:-12}" --warmup 1 --memory-runs 3 --idle-ms 3000 \
  --cpu-ms "${IDLE_CPU_MS:-10000}" --rest-ms "${IDLE_CPU_MS:-10000}" --display-pid "$XVFB_PID" \
  mirabont="$bin/startup_probe" bare="$bin/bare_window" bare-dot="$bin/bare_window_dot" \
  2>"$results/startup.log" | quiet | tee "$results/startup.txt"

echo "== WebKit's default renderer (WEBKIT_DISABLE_DMABUF_RENDERER=0), for reference =="
WEBKIT_DISABLE_DMABUF_RENDERER=0 with_bus "$bin/startup_driver" --runs "${DEFAULT_PATH_RUNS:-5}" --warmup 1 \
  --memory-runs 3 --idle-ms 3000 --cpu-ms "${IDLE_CPU_MS:-10000}" --display-pid "$XVFB_PID" \
  mirabont="$bin/startup_probe" bare="$bin/bare_window" 2>>"$results/startup.log" |
  quiet | tee "$results/startup-default-renderer.txt"

# The summary: one line per store size, then the other sections as they were printed.
ms() { awk -v name="$1" '$1 == name { print $2 " " $3; exit }' "$results/store.txt"; }
{
  echo
  echo "== summary =="
  echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "WebKitGTK $(pkg-config --modversion webkit2gtk-4.1), SQLite $(pkg-config --modversion sqlite3)"
  echo "store (real file, WAL, synchronous=FULL), wall time per call, median of 3 repetitions:"
  printf '  %-8s %-12s %-12s %-12s %-12s %-10s\n' records save "raw UPDATE" load "raw SELECT" "payload MB"
  for n in 100 10000 50000; do
    mb=$(awk -v name="BM_StoreSave/$n/real_time_median" '$1 == name { for (i = 1; i <= NF; i++) if ($i ~ /^payload_MB=/) { sub("payload_MB=", "", $i); printf "%.2f", $i } }' "$results/store.txt")
    printf '  %-8s %-12s %-12s %-12s %-12s %-10s\n' "$n" "$(ms "BM_StoreSave/$n/real_time_median")" \
      "$(ms "BM_RawUpdate/$n/real_time_median")" "$(ms "BM_StoreLoad/$n/real_time_median")" \
      "$(ms "BM_RawSelect/$n/real_time_median")" "$mb"
  done
  echo "JSON work alone (nlohmann::json), same workspaces:"
  printf '  %-8s %-12s %-12s %-12s %-12s\n' records "write text" parse "deep copy" "free tree"
  for n in 100 10000 50000; do
    printf '  %-8s %-12s %-12s %-12s %-12s\n' "$n" "$(ms "BM_PayloadText/$n/real_time_median")" \
      "$(ms "BM_PayloadParse/$n/real_time_median")" "$(ms "BM_WorkspaceCopy/$n/real_time_median")" \
      "$(ms "BM_WorkspaceFree/$n/real_time_median")"
  done
  echo "10,000 records, \`save\` through the bridge path (the page's message text to reply text), turns with the raw UPDATE:"
  awk '$1 == "BM_RecordsSave/iterations:30/manual_time_median" {
    line = sprintf("  save  %s %s", $2, $3)
    for (i = 1; i <= NF; i++) if ($i ~ /^(raw_ms|ratio|payload_MB)=/) line = line "  " $i
    print line }' "$results/store.txt"
  echo "20 attachments of 8 MiB as base64 in one workspace, bridge path (message text to reply text), turns with the raw statement:"
  for op in Save Load; do
    awk -v name="BM_Attachments$op/iterations:3/manual_time_median" '$1 == name {
      line = sprintf("  %-5s %s %s", tolower(substr(name, 15, 4)), $2, $3)
      for (i = 1; i <= NF; i++) if ($i ~ /^(raw_ms|ratio|payload_MB)=/) line = line "  " $i
      print line }' "$results/store.txt"
  done
  cat "$results/update-hash.txt" "$results/page.txt" "$results/bridge.txt" "$results/views.txt"
  echo "rendering path chosen: $(grep -m1 '^Mirabont: ' "$results/startup.log" || echo "WebKit's default (no fallback needed)")"
  cat "$results/startup.txt"
  echo "on WebKit's default renderer (WEBKIT_DISABLE_DMABUF_RENDERER=0):"
  sed 's/^/  /' "$results/startup-default-renderer.txt"
} | tee "$results/summary.txt"
