#!/usr/bin/env bash
# The real window under Xvfb, sent what any script in its page could send: `save` and
# `request` messages nested 100,000 and 1,000,000 deep through the page's message handler.
# Each is answered as a malformed message, the program keeps running and answers the next
# call, and the stored workspace is the one it held before.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
start_display
work=$(mktemp -d)
trap 'kill $XVFB_PID 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"
store="$XDG_DATA_HOME/com.mirabont.desktop"

seed='{"plans":{},"cursor":0,"enabled":false,"notes":[],"flight":[],"schema":2}'
printf '{"id":1,"cmd":"save","args":{"owner":"local","version":0,"data":%s}}\n' "$seed" |
  "$build/bridge-console" --data-dir "$store" >"$work/seed.out"
grep -qx '{"id":1,"ok":1}' "$work/seed.out" || fail "could not seed the store: $(cat "$work/seed.out")"

set +e
timeout 180 dbus-run-session -- "$build/page-script" "$here/deep-messages.js" >"$work/out" 2>"$work/err"
code=$?
set -e
[[ $code -eq 0 ]] || fail "page-script exited $code: $(tail -5 "$work/err")"
refused='"malformed bridge message: nested deeper than 512 levels"'
node -e '
  // The last line: the session bus'"'"'s accessibility registry may print a greeting first.
  const result = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8").trim().split("\n").pop());
  const refused = JSON.stringify({ err: JSON.parse(process.argv[2]) });
  result.answers.forEach((a, i) => { if (a !== refused) throw new Error(`answer ${i}: ${a}`); });
  if (!result.unchanged || result.version !== 1) throw new Error(`the store changed: ${JSON.stringify(result)}`);
' "$work/out" "$refused" || fail "answers: $(cat "$work/out")"

printf '{"id":2,"cmd":"load","args":{}}\n' | "$build/bridge-console" --data-dir "$store" >"$work/after.out"
grep -q '"data":{"cursor":0,"enabled":false,"flight":\[\],"notes":\[\],"plans":{},"schema":2}' "$work/after.out" ||
  fail "the stored workspace changed: $(cat "$work/after.out")"
grep -q '"version":1}' "$work/after.out" || fail "the version changed: $(cat "$work/after.out")"
echo "deep message checks passed"
