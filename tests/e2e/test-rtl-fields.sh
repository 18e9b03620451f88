#!/usr/bin/env bash
# The real window under Xvfb in Arabic: the item editor's date-time, date and reminder fields
# read left to right (WebKitGTK lays a right-to-left date-time field out from the right, so
# 10:00 would read 00:10), while the title keeps the page's right-to-left direction.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
start_window_script
export XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$HOME"
seed_workspace "$build" "$XDG_DATA_HOME" ar

result=$(run_page_script "$build" "$here/rtl-fields.js")
[[ $result == '{"dateTime":"ltr","reminders":"ltr","date":"ltr","title":"rtl"}' ]] || fail "field directions: $result"
echo "right-to-left field checks passed"
