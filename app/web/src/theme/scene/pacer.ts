// Paced motion for a window that paints in software. There every frame that changes anything
// is painted again on the processor, so the page's endless animations (the scene's glow,
// ripples, meteor and glints, the voice line's sway and dash), left to run at the display's
// rate, keep a core busy. The pacer takes them over: it pauses each one and moves it on to the
// time it would have reached, a few times a second for slow motions and more often for fast
// ones, all on one beat so that the moves of one moment are painted together, and not at all
// while the motion stands still (the meteor between its runs) or the page is hidden. The
// style sheet still says what moves, how far and over what time; an element's
// `--paced-fps` says how often it is moved on (default `DEFAULT_FPS`).
// Each move costs a repaint of what lies under the moving pieces, whatever their size, so a
// window nobody is using rests: after `REST_AFTER_MS` without pointer or key input, or while
// the window does not have the focus, the slow motions move on one shared beat of
// `REST_SLOW_FPS` and the fast ones (the meteor) at most at `REST_FAST_FPS`. The first input
// or the focus coming back brings the usual pace back at once.

// The beat every pace is a divisor of, so that moves coincide.
export const BEAT_FPS = 24;
export const DEFAULT_FPS = 8;
// How often the page is looked at for animations that appeared, while it has none.
const RESCAN_MS = 1000;
// Resting: after this long without input, slow motions (paced at `DEFAULT_FPS` or less) all
// move at `REST_SLOW_FPS`, faster ones at no more than `REST_FAST_FPS`.
export const REST_AFTER_MS = 60_000;
export const REST_SLOW_FPS = 1;
export const REST_FAST_FPS = 6;
// What counts as someone using the window.
const INPUT_EVENTS = ['pointerdown', 'pointermove', 'keydown', 'wheel', 'touchstart'] as const;

type Keyframe = Record<string, unknown> & { offset?: number | null; computedOffset?: number };

export interface Stillness {
  from: number; // iteration progress, 0..1
  to: number;
}

// The stretches of an iteration in which an animation's keyframes hold the same values, so
// that the animation shows the same picture from start to end of each (whatever its easing).
export function stillStretches(keyframes: readonly Keyframe[]): Stillness[] {
  const skip = new Set(['offset', 'computedOffset', 'easing', 'composite']);
  const values = (k: Keyframe) =>
    JSON.stringify(
      Object.keys(k)
        .filter((name) => !skip.has(name))
        .sort()
        .map((name) => [name, k[name]]),
    );
  const stretches: Stillness[] = [];
  for (let i = 0; i + 1 < keyframes.length; i++) {
    const from = keyframes[i].computedOffset ?? keyframes[i].offset ?? 0;
    const to = keyframes[i + 1].computedOffset ?? keyframes[i + 1].offset ?? 1;
    if (to > from && values(keyframes[i]) === values(keyframes[i + 1])) stretches.push({ from, to });
  }
  return stretches;
}

export interface Timing {
  delay: number; // ms
  duration: number; // ms, one iteration
  direction: PlaybackDirection;
}

export interface Place {
  progress: number; // where in its iteration, 0..1, as the keyframes' offsets count it
  forwards: boolean; // whether progress grows with time in this iteration
}

// Where an endless animation is at `time` ms of its own clock; null before it starts.
export function placeAt(timing: Timing, time: number): Place | null {
  const active = time - timing.delay;
  if (active < 0 || !(timing.duration > 0)) return null;
  const iteration = Math.floor(active / timing.duration);
  const within = (active - iteration * timing.duration) / timing.duration;
  const reversed =
    timing.direction === 'reverse' ||
    (timing.direction === 'alternate' && iteration % 2 === 1) ||
    (timing.direction === 'alternate-reverse' && iteration % 2 === 0);
  return reversed ? { progress: 1 - within, forwards: false } : { progress: within, forwards: true };
}

// The still stretch that a place lies inside (not on its edges), and how many ms of the
// animation's clock are left before it moves again; null when it is moving.
export function stillAt(
  timing: Timing,
  stretches: readonly Stillness[],
  time: number,
): { stretch: Stillness; leftMs: number } | null {
  const place = placeAt(timing, time);
  if (!place) return null;
  const stretch = stretches.find((s) => place.progress > s.from && place.progress < s.to);
  if (!stretch) return null;
  const left = place.forwards ? stretch.to - place.progress : place.progress - stretch.from;
  return { stretch, leftMs: left * timing.duration };
}

// Beats between moves of an animation paced at `fps`: the pace rounded to a divisor of the beat.
export function beatsPerMove(fps: number): number {
  if (!(fps > 0)) return BEAT_FPS / DEFAULT_FPS;
  return Math.max(1, Math.round(BEAT_FPS / Math.min(fps, BEAT_FPS)));
}

// Beats between moves of a motion paced at `fps` while the window rests: every slow motion on
// the one resting beat, a fast one slowed to at most the fast resting pace.
export function restingBeatsPerMove(fps: number): number {
  const every = beatsPerMove(fps);
  if (every >= beatsPerMove(DEFAULT_FPS)) return beatsPerMove(REST_SLOW_FPS);
  return Math.max(every, beatsPerMove(REST_FAST_FPS));
}

interface Paced {
  animation: Animation;
  origin: number; // the timeline's time at which the animation's own clock read 0
  every: number; // beats between moves
  restEvery: number; // beats between moves while the window rests
  timing: Timing;
  stretches: Stillness[];
  shown: Stillness | null | undefined; // the still stretch last shown (undefined: nothing shown yet)
  due: number; // the beat of its next move
}

export interface PacerHost {
  document: Document;
  window: Window;
}

// Starts pacing the document's endless animations; returns a function that stops it and
// lets them run on their own again.
export function paceEndlessAnimations({ document, window }: PacerHost): () => void {
  const paced = new Map<Animation, Paced>();
  const beatMs = 1000 / BEAT_FPS;
  let timer: number | undefined;
  let timerAt = 0;
  let pendingStart = false;

  const now = () => Number(document.timeline.currentTime ?? window.performance.now());
  let lastInput = now();
  let resting = false;
  const restsAt = (time: number) => !document.hasFocus() || time - lastInput >= REST_AFTER_MS;

  const adopt = (animation: Animation, beat: number): Paced | null => {
    const effect = animation.effect as KeyframeEffect | null;
    const timing = effect?.getComputedTiming();
    if (!effect || !timing || timing.iterations !== Infinity || animation.startTime === null) return null;
    const target = effect.target;
    const declared = target ? window.getComputedStyle(target).getPropertyValue('--paced-fps').trim() : '';
    animation.pause();
    const fps = declared ? Number(declared) : DEFAULT_FPS;
    return {
      animation,
      origin: Number(animation.startTime),
      every: beatsPerMove(fps),
      restEvery: restingBeatsPerMove(fps),
      timing: {
        delay: Number(timing.delay ?? 0),
        duration: Number(timing.duration),
        direction: timing.direction ?? 'normal',
      },
      stretches: stillStretches(effect.getKeyframes() as Keyframe[]),
      shown: undefined,
      due: beat,
    };
  };

  // Moves on every animation that is due at this beat, all in one task so that they are
  // painted in one frame, and finds the next beat at which one is due.
  const beat = () => {
    timer = undefined;
    if (document.visibilityState === 'hidden') return;
    const time = now();
    const count = Math.round(time / beatMs);
    resting = restsAt(time);
    const seen = new Set<Animation>();
    for (const animation of document.getAnimations()) {
      let entry = paced.get(animation);
      if (!entry) {
        const adopted = adopt(animation, count);
        if (!adopted) continue;
        paced.set(animation, (entry = adopted));
      }
      seen.add(animation);
      if (entry.due > count) continue;
      const local = time - entry.origin;
      const still = stillAt(entry.timing, entry.stretches, local);
      if (!still || entry.shown !== still.stretch) animation.currentTime = local;
      entry.shown = still ? still.stretch : null;
      // Standing still, it is next due where the stretch ends; moving, after its own beats.
      const next = still ? Math.ceil((time + still.leftMs) / beatMs) : count + 1;
      const every = resting ? entry.restEvery : entry.every;
      entry.due = Math.ceil(next / every) * every;
    }
    for (const animation of paced.keys()) if (!seen.has(animation)) paced.delete(animation);
    schedule();
  };

  const schedule = () => {
    if (timer !== undefined || document.visibilityState === 'hidden') return;
    const time = now();
    let wait = RESCAN_MS;
    for (const entry of paced.values()) wait = Math.min(wait, entry.due * beatMs - time);
    if (pendingStart) wait = Math.min(wait, (Math.floor(time / beatMs) + 1) * beatMs - time);
    pendingStart = false;
    // Animations that appear meanwhile are adopted at the next beat, or when they start.
    timerAt = time + Math.max(0, wait);
    timer = window.setTimeout(beat, Math.max(0, wait));
  };

  // A new animation runs at the display's rate until it is adopted: adopt it at the next beat.
  const onStart = () => {
    if (timer === undefined || timerAt - now() <= beatMs) return;
    window.clearTimeout(timer);
    timer = undefined;
    pendingStart = true;
    schedule();
  };

  // Leaving rest: every motion that is moving is due again at its own next beat, not at the
  // resting one it was given.
  const wake = () => {
    const time = now();
    if (restsAt(time)) return;
    resting = false;
    const next = Math.floor(time / beatMs) + 1;
    for (const entry of paced.values()) {
      const soonest = Math.ceil(next / entry.every) * entry.every;
      if (entry.due > soonest && !entry.shown) entry.due = soonest;
    }
    if (timer !== undefined) window.clearTimeout(timer);
    timer = undefined;
    schedule();
  };
  // The focus coming back counts as input: someone turned to the window.
  const onInput = () => {
    lastInput = now();
    if (resting) wake();
  };

  const onVisibility = () => {
    if (document.visibilityState === 'hidden') {
      if (timer !== undefined) window.clearTimeout(timer);
      timer = undefined;
    } else {
      schedule();
    }
  };

  const listen = { capture: true, passive: true };
  document.addEventListener('visibilitychange', onVisibility);
  document.addEventListener('animationstart', onStart, true);
  for (const name of INPUT_EVENTS) document.addEventListener(name, onInput, listen);
  window.addEventListener('focus', onInput);
  schedule();
  return () => {
    document.removeEventListener('visibilitychange', onVisibility);
    document.removeEventListener('animationstart', onStart, true);
    for (const name of INPUT_EVENTS) document.removeEventListener(name, onInput, listen);
    window.removeEventListener('focus', onInput);
    if (timer !== undefined) window.clearTimeout(timer);
    timer = undefined;
    for (const { animation } of paced.values()) animation.play();
    paced.clear();
  };
}
