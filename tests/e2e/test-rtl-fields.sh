#!/usr/bin/env bash
# The real window under Xvfb in Arabic: the item editor's date-time, date and reminder fields
# read left to right (WebKitGTK lays a right-to-left date-time field out from the right, so
# 10:00 would read 00:10), while the title keeps the page's right-to-left direction.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
start_display
work=$(mktemp -d)
trap 'kill $XVFB_PID 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$HOME"
seed_workspace "$build" "$XDG_DATA_HOME" ar

set +e
timeout 180 "${PLAIN_ENV[@]}" dbus-run-session -- "$build/page-script" "$here/rtl-fields.js" >"$work/out" 2>"$work/err"
code=$?
set -e
[[ $code -eq 0 ]] || fail "page-script exited $code: $(tail -5 "$work/err")"
# The last line: the session bus's accessibility registry may print a greeting first.
result=$(tail -1 "$work/out")
[[ $result == '{"dateTime":"ltr","reminders":"ltr","date":"ltr","title":"rtl"}' ]] || fail "field directions: $result"
echo "right-to-left field checks passed"
