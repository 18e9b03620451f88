#!/usr/bin/env bash
# The smoke run: `mirabont --smoke-test` in the real window under Xvfb, started as a user starts
# it (no rendering variables). Its driver works every screen in ten steps and must pass: exit
# code 0 and the verdict line, with the store kept in memory only. The program's own watchdog
# ends a run that takes over 45 s (exit code 3), so this test runs alone (RUN_SERIAL in
# tests/CMakeLists.txt); the time the run took is printed, to compare runs on loaded machines.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
start_window_script

set +e
started=$SECONDS
out=$(XDG_DATA_HOME="$work/smoke-data" timeout 120 "${PLAIN_ENV[@]}" dbus-run-session -- "$build/mirabont" --smoke-test 2>"$work/smoke.err")
code=$?
set -e
echo "smoke run: exit $code after $((SECONDS - started)) s"
[[ $code -eq 0 ]] || { cat "$work/smoke.err" >&2; fail "smoke run exited $code"; }
grep -qx 'MIRABONT_WEBVIEW_SMOKE=true' <<<"$out" || fail "no verdict line in: $out"
[[ ! -e "$work/smoke-data/com.mirabont.desktop" ]] || fail "the smoke run created the store on disk"
echo "smoke run passed"
