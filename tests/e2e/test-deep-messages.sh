#!/usr/bin/env bash
# The real window under Xvfb, sent what any script in its page could send: `save` and
# `request` messages nested 100,000 and 1,000,000 deep through the page's message handler.
# Each is answered as a malformed message, the program keeps running and answers the next
# call, and the stored workspace is the one it held before.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
start_window_script
export XDG_DATA_HOME="$work/data"
store="$XDG_DATA_HOME/com.mirabont.desktop"

seed='{"plans":{},"cursor":0,"enabled":false,"notes":[],"flight":[],"schema":2}'
printf '{"id":1,"cmd":"save","args":{"owner":"local","version":0,"data":%s}}\n' "$seed" |
  "$build/bridge-console" --data-dir "$store" >"$work/seed.out"
grep -qx '{"id":1,"ok":1}' "$work/seed.out" || fail "could not seed the store: $(cat "$work/seed.out")"

result=$(run_page_script "$build" "$here/deep-messages.js")
refused='"malformed bridge message: nested deeper than 512 levels"'
node -e '
  const result = JSON.parse(process.argv[1]);
  const refused = JSON.stringify({ err: JSON.parse(process.argv[2]) });
  result.answers.forEach((a, i) => { if (a !== refused) throw new Error(`answer ${i}: ${a}`); });
  if (!result.unchanged || result.version !== 1) throw new Error(`the store changed: ${JSON.stringify(result)}`);
' "$result" "$refused" || fail "answers: $result"

printf '{"id":2,"cmd":"load","args":{}}\n' | "$build/bridge-console" --data-dir "$store" >"$work/after.out"
grep -q '"data":{"cursor":0,"enabled":false,"flight":\[\],"notes":\[\],"plans":{},"schema":2}' "$work/after.out" ||
  fail "the stored workspace changed: $(cat "$work/after.out")"
grep -q '"version":1}' "$work/after.out" || fail "the version changed: $(cat "$work/after.out")"
echo "deep message checks passed"
