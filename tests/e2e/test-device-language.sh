#!/usr/bin/env bash
# The real window following the device's language, started with the locale variables a user
# may have: a POSIX locale with a modifier ("de_DE@euro", which the window reports as
# "de-DE@euro") gives German, and the C locales (reported as "C" or "en-US") give English
# rather than keys or a failure. The locales are built into a private folder.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
start_window_script
export XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$HOME" "$work/locales"
seed_workspace "$build" "$XDG_DATA_HOME" ""
localedef -i de_DE@euro -f ISO-8859-15 "$work/locales/de_DE@euro" ||
  fail "could not build the de_DE@euro locale (the locales package holds its source)"

# LANG value, then the page language and the new-event button's text it must show.
cases=(
  "de_DE@euro|de|Neuer Termin"
  "C.UTF-8|en|New event"
  "C|en|New event"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r lang want_page want_add <<<"$entry"
  result=$(run_page_script "$build" "$here/device-language.js" \
    -u LC_ALL -u LC_MESSAGES -u LC_CTYPE -u LANGUAGE LOCPATH="$work/locales" LANG="$lang") ||
    fail "LANG=$lang: no result"
  page=$(node -e 'process.stdout.write(JSON.parse(process.argv[1]).page)' "$result")
  add=$(node -e 'process.stdout.write(JSON.parse(process.argv[1]).add)' "$result")
  [[ $page == "$want_page" && $add == "$want_add" ]] || fail "LANG=$lang: $result"
done
echo "device language checks passed"
