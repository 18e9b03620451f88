#!/usr/bin/env bash
# Voice capture through the real audio stack: a private PulseAudio daemon (user mode, its
# own runtime and home folders). Recorded through `capture` on the bridge console: a 440 Hz
# sine source, then a tone played into null sinks whose monitors use the other convertible
# formats, rates and channel counts. Sources in formats without a conversion are refused, a
# source unloaded during a recording ends it with an error, and with no source at all
# `capture` answers the device error. Every process started here is stopped by its own PID.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
build=$(cd "$1" && pwd)
console="$build/bridge-console"

work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
unset PULSE_SERVER PULSE_COOKIE DISPLAY
PA_PID= KEEP_PID=
cleanup() {
  if [[ -n $KEEP_PID ]]; then kill "$KEEP_PID" 2>/dev/null || true; wait "$KEEP_PID" 2>/dev/null || true; fi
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
for _ in $(seq 300); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || fail "the PulseAudio daemon did not start"

# Waits (bounded) until the program's recording stream is connected.
wait_for_recording() {
  for _ in $(seq 600); do
    pactl list source-outputs | grep -q 'application.name = "Mirabont"' && return 0
    sleep 0.05
  done
  fail "no recording stream appeared"
}

# Records from the default source for a moment and prints the bridge console's answer line.
record_a_while() {
  {
    echo '{"id":1,"cmd":"capture","args":{}}'
    wait_for_recording
    sleep 1.5  # plenty above the 2400-sample floor, also on a loaded machine
    echo '{"id":2,"cmd":"stop_capture","args":{}}'
  } | timeout 60 "$console" --data-dir "$work/data" >"$work/answers"
  grep -qx '{"id":2,"ok":null}' "$work/answers" || fail "stop_capture did not answer null: $(cut -c1-200 "$work/answers")"
  grep '"id":1' "$work/answers"
}

# Checks that an answer line holds a 16 kHz recording of a 440 Hz tone.
check_tone() {
  node -e '
    const label = process.argv[1];
    const line = JSON.parse(require("fs").readFileSync(0, "utf8"));
    const die = (why) => { console.error(`${label}: ${why}`); process.exit(1); };
    if (typeof line.ok !== "string") die("capture failed: " + JSON.stringify(line));
    const text = line.ok;
    if (!/^[A-Za-z0-9+\/]*={0,2}$/.test(text) || text.length % 4) die("not padded base64");
    const bytes = Buffer.from(text, "base64");
    if (bytes.length % 2) die("odd byte count " + bytes.length);
    const n = bytes.length / 2;
    if (n < 2400 || n > 480000) die("sample count out of range: " + n);
    // Skip the first 10 ms (the signal may start mid-period), then measure the tone.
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
    console.log(`${label}: ${n} samples, tone ${hz.toFixed(1)} Hz, rms ${rms.toFixed(3)}`);
    if (Math.abs(hz - 440) > 10) die("the tone is not 440 Hz");
    if (rms < 0.05) die("the recording is silent");
  ' "$1" || fail "the recording is not the played tone"
}

# 1. The sine source: 32-bit float, 48 kHz, mono.
record_a_while | check_tone "float32le 48000 Hz mono"

# 2. A tone played into null sinks by the server itself; their monitors deliver it in the
# sink's format, rate and channel count. A null sink renders two seconds ahead until a
# low-latency reader is connected, so one is kept connected and has received sound first.
# Its file is made anew before it starts: the last sink's file would already count as sound.
for spec in "s16le 44100 2" "s32le 48000 1" "float32le 96000 2"; do
  read -r format rate channels <<<"$spec"
  sink=$(pactl load-module module-null-sink sink_name=ci_play format="$format" rate="$rate" channels="$channels")
  tone=$(pactl load-module module-sine sink=ci_play frequency=440)
  pactl set-default-source ci_play.monitor
  rm -f "$work/keep.raw"
  parec --raw --latency-msec=20 --device=ci_play.monitor >"$work/keep.raw" &
  KEEP_PID=$!
  for _ in $(seq 600); do [[ -s $work/keep.raw ]] && break; sleep 0.05; done
  [[ -s $work/keep.raw ]] || fail "the null sink's monitor carries no sound"
  record_a_while | check_tone "$format $rate Hz $channels channels"
  kill "$KEEP_PID"
  wait "$KEEP_PID" 2>/dev/null || true
  KEEP_PID=
  pactl unload-module "$tone"
  pactl unload-module "$sink"
done

# 3. Formats without a conversion are refused before any stream is built.
for format in u8 s24le s24-32le s16be s32be float32be alaw ulaw; do
  module=$(pactl load-module module-null-sink sink_name=ci_odd format="$format" rate=48000 channels=2)
  pactl set-default-source ci_odd.monitor
  echo '{"id":3,"cmd":"capture","args":{}}' | timeout 60 "$console" --data-dir "$work/data" >"$work/odd.out"
  grep -qx '{"id":3,"err":"unsupported_microphone"}' "$work/odd.out" || fail "$format answered $(cat "$work/odd.out")"
  pactl unload-module "$module"
done

# 4. The source goes away during a recording.
pactl set-default-source ci_sine
{
  echo '{"id":4,"cmd":"capture","args":{}}'
  wait_for_recording
  pactl unload-module module-sine-source
} | timeout 60 "$console" --data-dir "$work/data" >"$work/unplug.out"
grep -qx '{"id":4,"err":"microphone_disconnected"}' "$work/unplug.out" ||
  fail "unplugging answered $(cat "$work/unplug.out")"

# 5. No source at all.
[[ -z $(pactl list short sources) ]] || fail "a source is still loaded"
echo '{"id":5,"cmd":"capture","args":{}}' | timeout 60 "$console" --data-dir "$work/data" >"$work/none.out"
grep -qx '{"id":5,"err":"no_microphone"}' "$work/none.out" || fail "with no source: $(cat "$work/none.out")"
echo "capture e2e passed"
