#!/usr/bin/env bash
# The bridge console in smoke mode: smoke_finish with passed false ends the process with
# exit code 2, the verdict on standard output and the failure on standard error; an unknown
# command gets the shell's rejection; a run that never finishes is ended by the watchdog (3).
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

set +e
printf '%s\n' '{"id":1,"cmd":"Load","args":{}}' '{"id":2,"cmd":"load","args":{}}' \
  '{"id":3,"cmd":"smoke_finish","args":{"passed":false,"failure":"Calendar step failed"}}' |
  "$build/bridge-console" --smoke >"$work/out" 2>"$work/err"
code=$?
set -e
[[ $code -eq 2 ]] || fail "exit code $code, not 2"
grep -qx 'MIRABONT_WEBVIEW_SMOKE=false' "$work/out" || fail "no verdict line: $(cat "$work/out")"
grep -qx 'Calendar step failed' "$work/err" || fail "no failure text: $(cat "$work/err")"
grep -q '"id":1,"err":"command Load not found"' "$work/out" || fail "unknown command: $(cat "$work/out")"
grep -q '"smoke":true' "$work/out" || fail "load in smoke mode: $(cat "$work/out")"

# Watchdog: input stays open (this script holds the pipe's writing end) and nothing finishes the run.
mkfifo "$work/in"
set +e
timeout 120 "$build/bridge-console" --smoke --watchdog-ms 300 <"$work/in" >/dev/null 2>&1 &
console=$!
exec 7>"$work/in"
wait "$console"
code=$?
exec 7>&-
set -e
[[ $code -eq 3 ]] || fail "watchdog exit code $code, not 3"

# Outside smoke mode smoke_finish changes nothing and the console ends with its input.
printf '%s\n' '{"id":1,"cmd":"smoke_finish","args":{"passed":false,"failure":"x"}}' |
  "$build/bridge-console" --data-dir "$work/data" >"$work/out2" 2>"$work/err2"
grep -q '"id":1,"ok":null' "$work/out2" || fail "smoke_finish outside smoke mode: $(cat "$work/out2")"
! grep -q MIRABONT_WEBVIEW_SMOKE "$work/out2" || fail "printed a verdict outside smoke mode"
echo "console checks passed"
