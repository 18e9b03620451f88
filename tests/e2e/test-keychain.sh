#!/usr/bin/env bash
# The credential store for real: each phase runs on a private session bus with DISPLAY
# unset (so no unlock prompt can appear), then runs the live Secret Service tests.
#  1. gnome-keyring unlocked non-interactively: store, read, replace, delete; a sign-in kept
#     across a restart.
#  2. the same keyring locked: calls give up instead of hanging on the prompt.
#  3. a bus with no Secret Service at all: nothing is kept, the session lasts one run.
set -euo pipefail
build=${1:?usage: test-keychain.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
tests=$build/tests/unit_tests
[[ -x $tests ]] || fail "no unit test binary at $tests"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/phase.sh" <<'PHASE'
set -euo pipefail
mode=$1 tests=$2
export XDG_DATA_HOME=$(mktemp -d) XDG_RUNTIME_DIR=$(mktemp -d) HOME=$(mktemp -d)
unset DISPLAY WAYLAND_DISPLAY
bus() { gdbus call --session "$@"; }
if [[ $mode != absent ]]; then
  # The password goes in as exact bytes, with no line end.
  printf %s ci-pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  for _ in $(seq 300); do
    [[ $(bus -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets) == "(true,)" ]] && break
    sleep 0.1
  done
  [[ $(bus -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets) == "(true,)" ]] \
    || { echo "the keyring did not come up" >&2; exit 1; }
fi
case $mode in
  unlocked) MIRABONT_LIVE_SECRET_SERVICE=1 "$tests" --gtest_filter='SecretServiceLive*' ;;
  locked)
    bus -d org.freedesktop.secrets -o /org/freedesktop/secrets -m org.freedesktop.Secret.Service.Lock \
      "['/org/freedesktop/secrets/collection/login']" >/dev/null
    MIRABONT_LIVE_SECRET_SERVICE=1 MIRABONT_LOCKED_KEYRING=1 "$tests" --gtest_filter='SecretServiceLocked*' ;;
  absent) MIRABONT_NO_SECRET_SERVICE=1 "$tests" --gtest_filter='SecretServiceAbsent*' ;;
esac
PHASE

# A session bus that activates nothing, so no keyring can start on demand.
cat >"$work/bare-bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

check() {  # the phase must have run its tests, not skipped them
  local name=$1 log=$work/$1.log
  shift
  "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "phase $name"; }
  grep -q '\[  PASSED  \]' "$log" || { cat "$log" >&2; fail "phase $name passed nothing"; }
  if grep -q '\[  SKIPPED \]' "$log"; then cat "$log" >&2; fail "phase $name skipped its tests"; fi
  echo "phase $name: ok"
}
check unlocked with_bus bash "$work/phase.sh" unlocked "$tests"
check locked with_bus bash "$work/phase.sh" locked "$tests"
check absent dbus-run-session --config-file="$work/bare-bus.conf" -- bash "$work/phase.sh" absent "$tests"
