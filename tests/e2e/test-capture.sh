#!/usr/bin/env bash
# Voice capture through the real audio stack: a private PulseAudio daemon (user mode, its
# own runtime and home folders) whose default source plays a 440 Hz tone, recorded through
# `capture` on the bridge console. Then the source is unloaded during a recording, and with no
# source left `capture` answers the device error. The daemon is stopped by its own PID.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
build=$(cd "$1" && pwd)
console="$build/bridge-console"

work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
unset PULSE_SERVER PULSE_COOKIE DISPLAY
PA_PID=
cleanup() {
  if [[ -n $PA_PID ]]; then kill "$PA_PID" 2>/dev/null || true; wait "$PA_PID" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/ci.pa" <<'PA'
load-module module-native-protocol-unix auth-anonymous=1
load-module module-sine-source source_name=ci_sine rate=48000 frequency=440
set-default-source ci_sine
PA
pulseaudio -n -F "$work/ci.pa" --daemonize=no --exit-idle-time=-1 --log-target=file:"$work/pulse.log" &
PA_PID=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || fail "the PulseAudio daemon did not start"

# Waits (bounded) until a recording stream is connected to the source.
wait_for_recording() {
  for _ in $(seq 200); do
    [[ -n $(pactl list short source-outputs) ]] && return 0
    sleep 0.05
  done
  fail "no recording stream appeared"
}

# 1. Record the tone for a while, then stop it.
{
  echo '{"id":1,"cmd":"capture","args":{}}'
  wait_for_recording
  sleep 0.6
  echo '{"id":2,"cmd":"stop_capture","args":{}}'
} | timeout 60 "$console" --data-dir "$work/data" >"$work/tone.out"
grep -qx '{"id":2,"ok":null}' "$work/tone.out" || fail "stop_capture did not answer null: $(cut -c1-200 "$work/tone.out")"
grep '"id":1' "$work/tone.out" | node -e '
  const line = JSON.parse(require("fs").readFileSync(0, "utf8"));
  if (typeof line.ok !== "string") { console.error("capture failed: " + JSON.stringify(line)); process.exit(1); }
  const text = line.ok;
  if (!/^[A-Za-z0-9+\/]*={0,2}$/.test(text) || text.length % 4) { console.error("not padded base64"); process.exit(1); }
  const bytes = Buffer.from(text, "base64");
  if (bytes.length % 2) { console.error("odd byte count " + bytes.length); process.exit(1); }
  const n = bytes.length / 2;
  if (n < 2400 || n > 480000) { console.error("sample count out of range: " + n); process.exit(1); }
  // Skip the first 10 ms (the source may start mid-period), then measure the tone.
  let crossings = 0, squares = 0, count = 0, previous = null;
  for (let i = 160; i < n; ++i) {
    const x = bytes.readInt16LE(2 * i);
    squares += x * x; ++count;
    const sign = x >= 0;
    if (previous !== null && sign !== previous) ++crossings;
    previous = sign;
  }
  const hz = crossings / 2 / (count / 16000);
  const rms = Math.sqrt(squares / count) / 32768;
  console.log(`samples ${n}, tone ${hz.toFixed(1)} Hz, rms ${rms.toFixed(3)}`);
  if (Math.abs(hz - 440) > 10) { console.error("the tone is not 440 Hz"); process.exit(1); }
  if (rms < 0.05) { console.error("the recording is silent"); process.exit(1); }
' || fail "the recording is not the source's tone"

# 2. The source goes away during a recording.
{
  echo '{"id":3,"cmd":"capture","args":{}}'
  wait_for_recording
  pactl unload-module module-sine-source
} | timeout 60 "$console" --data-dir "$work/data" >"$work/unplug.out"
grep -qx '{"err":"microphone_disconnected","id":3}' "$work/unplug.out" ||
  fail "unplugging answered $(cat "$work/unplug.out")"

# 3. No source at all.
[[ -z $(pactl list short sources) ]] || fail "a source is still loaded"
echo '{"id":4,"cmd":"capture","args":{}}' | timeout 60 "$console" --data-dir "$work/data" >"$work/none.out"
grep -qx '{"err":"no_microphone","id":4}' "$work/none.out" || fail "with no source: $(cat "$work/none.out")"
echo "capture e2e passed"
