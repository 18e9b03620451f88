#!/usr/bin/env bash
# The real window under Xvfb with the item editor's date-time, date and reminder fields. The
# engine writes a date or time field in the device's locale, so the field reads in that
# locale's direction, whatever the page's language: right to left under an Arabic locale
# (forced left to right, its digits and separators come out garbled), left to right under a C
# locale also on an Arabic page (WebKitGTK lays a right-to-left field out from the right, so
# 10:00 would read 00:10). The reminder minutes read left to right and the title keeps the
# page's direction. The Arabic locale is built into a private folder.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
start_window_script
export XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$HOME" "$work/locales"
localedef -i ar_EG -f UTF-8 "$work/locales/ar_EG.UTF-8" ||
  fail "could not build the ar_EG.UTF-8 locale (the locales package holds its source)"

# LANG value, the page's language, then the directions the fields must have.
cases=(
  'C|ar|{"device":"en-US","dateTime":"ltr","reminders":"ltr","date":"ltr","title":"rtl"}'
  'ar_EG.UTF-8|ar|{"device":"ar-EG","dateTime":"rtl","reminders":"ltr","date":"rtl","title":"rtl"}'
  'ar_EG.UTF-8|en|{"device":"ar-EG","dateTime":"rtl","reminders":"ltr","date":"rtl","title":"ltr"}'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r lang page want <<<"$entry"
  rm -rf "$XDG_DATA_HOME"
  seed_workspace "$build" "$XDG_DATA_HOME" "$page"
  result=$(run_page_script "$build" "$here/rtl-fields.js" \
    -u LC_ALL -u LC_MESSAGES -u LC_CTYPE -u LC_TIME -u LANGUAGE LOCPATH="$work/locales" LANG="$lang")
  [[ $result == "$want" ]] || fail "LANG=$lang, page $page: field directions $result, not $want"
done
echo "right-to-left field checks passed"
