import { describe, expect, it } from 'vitest';
import {
  BEAT_FPS,
  beatsPerMove,
  paceEndlessAnimations,
  placeAt,
  REST_AFTER_MS,
  restingBeatsPerMove,
  stillAt,
  stillStretches,
  type Timing,
} from '../../src/theme/scene/pacer';

// The meteor's keyframes as the engine lists them: still until 10 %, moving to 23 %, still after.
const meteor = [
  { computedOffset: 0, transform: 'a', opacity: '0' },
  { computedOffset: 0.1, transform: 'a', opacity: '0' },
  { computedOffset: 0.12, opacity: '1' },
  { computedOffset: 0.21, opacity: '0.9' },
  { computedOffset: 0.23, transform: 'b', opacity: '0' },
  { computedOffset: 1, transform: 'b', opacity: '0', easing: 'linear' },
];

describe('still stretches of keyframes', () => {
  it.each([
    ['the meteor between its runs', meteor, [{ from: 0, to: 0.1 }, { from: 0.23, to: 1 }]],
    ['a glint, always moving', [{ computedOffset: 0, opacity: '0.1' }, { computedOffset: 0.5, opacity: '0.9' }, { computedOffset: 1, opacity: '0.1' }], []],
    ['keyframes that differ only in easing', [{ computedOffset: 0, opacity: '1', easing: 'ease' }, { computedOffset: 1, opacity: '1', easing: 'linear' }], [{ from: 0, to: 1 }]],
    ['two keyframes at one offset', [{ computedOffset: 0.5, opacity: '1' }, { computedOffset: 0.5, opacity: '1' }], []],
  ])('%s', (_name, keyframes, expected) => {
    expect(stillStretches(keyframes)).toEqual(expected);
  });
});

describe('where an endless animation is', () => {
  const timing = (direction: PlaybackDirection, delay = 0): Timing => ({ delay, duration: 1000, direction });
  it.each([
    ['normal, first iteration', timing('normal'), 250, { progress: 0.25, forwards: true }],
    ['normal, third iteration', timing('normal'), 2250, { progress: 0.25, forwards: true }],
    ['alternate, second iteration runs back', timing('alternate'), 1250, { progress: 0.75, forwards: false }],
    ['alternate-reverse, first iteration runs back', timing('alternate-reverse'), 250, { progress: 0.75, forwards: false }],
    ['reverse', timing('reverse'), 100, { progress: 0.9, forwards: false }],
    ['a negative delay starts part-way', timing('normal', -7470), 0, { progress: 0.47, forwards: true }],
    ['before a positive delay', timing('normal', 2100), 2000, null],
  ])('%s', (_name, t, time, expected) => {
    const place = placeAt(t, time);
    if (expected === null) return expect(place).toBeNull();
    expect(place?.forwards).toBe(expected.forwards);
    expect(place?.progress).toBeCloseTo(expected.progress, 9);
  });

  it('tells how long a still stretch has left, in either direction', () => {
    const stretches = [{ from: 0.23, to: 1 }];
    expect(stillAt(timing('normal'), stretches, 500)?.leftMs).toBeCloseTo(500, 6);
    expect(stillAt(timing('alternate'), stretches, 1500)?.leftMs).toBeCloseTo(270, 6);
    expect(stillAt(timing('normal'), stretches, 150)).toBeNull();
    // On the edge it is about to move (or just moved): painted, not skipped.
    expect(stillAt(timing('normal'), stretches, 230)).toBeNull();
  });

  it.each([
    [24, 1],
    [60, 1],
    [8, 3],
    [6, 4],
    [3, 8],
    [5, 5],
    [0, BEAT_FPS / 8],
    [Number.NaN, BEAT_FPS / 8],
  ])('a pace of %s fps moves every %s beats', (fps, beats) => {
    expect(beatsPerMove(fps)).toBe(beats);
  });

  it.each([
    [3, 24],
    [6, 24],
    [8, 24],
    [12, 4],
    [24, 4],
    [60, 4],
  ])('at rest, a pace of %s fps moves every %s beats', (fps, beats) => {
    expect(restingBeatsPerMove(fps)).toBe(beats);
  });
});

// A page with a timeline, a clock, timers, the focus and input under the test's control.
function fakePage(paces: Record<string, string>) {
  let time = 0;
  let focused = true;
  const timers: { at: number; run: () => void; id: number }[] = [];
  let nextId = 1;
  const listeners = new Map<string, Set<() => void>>();
  const on = (name: string, f: () => void) => listeners.set(name, (listeners.get(name) ?? new Set()).add(f));
  const off = (name: string, f: () => void) => listeners.get(name)?.delete(f);
  const fire = (name: string) => listeners.get(name)?.forEach((f) => f());
  const doc = {
    visibilityState: 'visible' as DocumentVisibilityState,
    timeline: { get currentTime() { return time; } },
    animations: [] as FakeAnimation[],
    getAnimations() { return this.animations; },
    hasFocus: () => focused,
    addEventListener: on,
    removeEventListener: off,
  };
  const win = {
    performance: { now: () => time },
    getComputedStyle: (target: { name: string }) => ({ getPropertyValue: () => paces[target.name] ?? '' }),
    setTimeout: (run: () => void, ms: number) => {
      timers.push({ at: time + ms, run, id: nextId });
      return nextId++;
    },
    clearTimeout: (id: number) => {
      const at = timers.findIndex((t) => t.id === id);
      if (at >= 0) timers.splice(at, 1);
    },
    // The window's own events, kept apart from the document's.
    addEventListener: (name: string, f: () => void) => on(`window:${name}`, f),
    removeEventListener: (name: string, f: () => void) => off(`window:${name}`, f),
  };
  // Runs every timer due up to `until`, in time order.
  const advance = (until: number) => {
    for (;;) {
      timers.sort((a, b) => a.at - b.at);
      const next = timers[0];
      if (!next || next.at > until) break;
      timers.shift();
      time = next.at;
      next.run();
    }
    time = until;
  };
  const setVisibility = (state: DocumentVisibilityState) => {
    doc.visibilityState = state;
    fire('visibilitychange');
  };
  const setFocus = (has: boolean) => {
    focused = has;
    fire(has ? 'window:focus' : 'window:blur');
  };
  const listening = () => [...listeners.values()].reduce((n, set) => n + set.size, 0);
  return { doc, win, advance, setVisibility, setFocus, fire, pending: () => timers.length, listening };
}

class FakeAnimation {
  paused = false;
  sets: number[] = [];
  constructor(
    readonly target: { name: string },
    readonly startTime: number | null,
    readonly timing: { iterations: number; delay: number; duration: number; direction: PlaybackDirection },
    readonly keyframes: object[] = [],
  ) {}
  get effect() {
    return {
      target: this.target,
      getComputedTiming: () => this.timing,
      getTiming: () => this.timing,
      getKeyframes: () => this.keyframes,
    };
  }
  set currentTime(value: number) {
    this.sets.push(value);
  }
  pause() {
    this.paused = true;
  }
  play() {
    this.paused = false;
  }
}

const endless = (duration: number, direction: PlaybackDirection = 'normal') => ({
  iterations: Infinity,
  delay: 0,
  duration,
  direction,
});

describe('the pacer', () => {
  const start = (page: ReturnType<typeof fakePage>) =>
    paceEndlessAnimations({ document: page.doc as unknown as Document, window: page.win as unknown as Window });

  it('takes over endless animations only, and moves each on at its own pace on one beat', () => {
    const page = fakePage({ glow: '3', glint: '6' });
    const glow = new FakeAnimation({ name: 'glow' }, 0, endless(6000, 'alternate'));
    const glint = new FakeAnimation({ name: 'glint' }, 0, endless(6200));
    const hover = new FakeAnimation({ name: 'hover' }, 0, { ...endless(160), iterations: 1 });
    page.doc.animations = [glow, glint, hover];
    const stop = start(page);
    page.advance(3000);
    expect(glow.paused && glint.paused).toBe(true);
    expect(hover.paused).toBe(false);
    expect(hover.sets).toEqual([]);
    // Adopted within the first second, then moved 3 and 6 times a second on the beat.
    const beatMs = 1000 / BEAT_FPS;
    const afterFirstSecond = (sets: number[]) => sets.filter((t) => t > 1000);
    expect(afterFirstSecond(glow.sets).length).toBeGreaterThanOrEqual(5);
    expect(afterFirstSecond(glow.sets).length).toBeLessThanOrEqual(7);
    expect(afterFirstSecond(glint.sets).length).toBeGreaterThanOrEqual(11);
    expect(afterFirstSecond(glint.sets).length).toBeLessThanOrEqual(13);
    for (const t of [...glow.sets, ...glint.sets]) expect(Math.abs(t / beatMs - Math.round(t / beatMs))).toBeLessThan(1e-6);
    // Every move of the slow one falls on a move of the fast one, so they are painted together.
    for (const t of afterFirstSecond(glow.sets)) expect(glint.sets).toContain(t);
    stop();
    expect(glow.paused || glint.paused).toBe(false);
    expect(page.pending()).toBe(0);
    expect(page.listening()).toBe(0);
  });

  it('moves the time on from the animation start, not from when it was adopted', () => {
    const page = fakePage({});
    const late = new FakeAnimation({ name: 'late' }, 400, endless(4200));
    page.doc.animations = [late];
    start(page);
    page.advance(2000);
    const beatMs = 1000 / BEAT_FPS;
    for (const t of late.sets) expect(Math.abs((t + 400) / beatMs - Math.round((t + 400) / beatMs))).toBeLessThan(1e-6);
    expect(late.sets.at(-1)).toBeGreaterThan(1000);
  });

  it('leaves a still stretch alone once shown, and moves on when it ends', () => {
    const page = fakePage({ meteor: '24' });
    const run = new FakeAnimation({ name: 'meteor' }, 0, endless(8000), meteor);
    page.doc.animations = [run];
    start(page);
    page.advance(16_000);
    const inFlight = (t: number) => {
      const p = (t % 8000) / 8000;
      return p >= 0.1 && p <= 0.23;
    };
    const still = run.sets.filter((t) => !inFlight(t));
    const flying = run.sets.filter(inFlight);
    // About 25 moves per run of 1.04 s at 24 fps, and a handful on the stretches' edges.
    expect(flying.length).toBeGreaterThanOrEqual(40);
    expect(still.length).toBeLessThanOrEqual(8);
  });

  it('does nothing while the page is hidden, and goes on where the time is when it shows again', () => {
    const page = fakePage({});
    const glint = new FakeAnimation({ name: 'glint' }, 0, endless(6200));
    page.doc.animations = [glint];
    start(page);
    page.advance(2000);
    page.setVisibility('hidden');
    const before = glint.sets.length;
    page.advance(60_000);
    expect(glint.sets.length).toBe(before);
    expect(page.pending()).toBe(0);
    page.setVisibility('visible');
    page.advance(61_000);
    expect(glint.sets.length).toBeGreaterThan(before);
    expect(glint.sets.at(-1)).toBeGreaterThan(60_000);
  });

  it('adopts animations that appear later and forgets those that end', () => {
    const page = fakePage({});
    start(page);
    page.advance(5000);
    const meteorLater = new FakeAnimation({ name: 'm' }, 5000, endless(8000));
    page.doc.animations = [meteorLater];
    page.advance(6500);
    expect(meteorLater.paused).toBe(true);
    expect(meteorLater.sets.length).toBeGreaterThan(0);
    page.doc.animations = [];
    page.advance(9000);
    const count = meteorLater.sets.length;
    page.advance(12_000);
    expect(meteorLater.sets.length).toBe(count);
  });

  it('adopts an animation at the next beat once it starts, not a second later', () => {
    const page = fakePage({});
    start(page);
    page.advance(100);
    const glint = new FakeAnimation({ name: 'g' }, 100, endless(6200));
    page.doc.animations = [glint];
    page.fire('animationstart');
    page.advance(100 + 1000 / BEAT_FPS);
    expect(glint.paused).toBe(true);
  });

  it('waits for a pending animation to get its start time', () => {
    const page = fakePage({});
    const pending = new FakeAnimation({ name: 'p' }, null, endless(1000));
    page.doc.animations = [pending];
    start(page);
    page.advance(5000);
    expect(pending.paused).toBe(false);
    expect(pending.sets).toEqual([]);
  });

  // A glow, a glint and the meteor; the sets of each within [from, to).
  const restingScene = () => {
    const page = fakePage({ glow: '3', glint: '6', meteor: '24' });
    const glow = new FakeAnimation({ name: 'glow' }, 0, endless(6000, 'alternate'));
    const glint = new FakeAnimation({ name: 'glint' }, 0, endless(6200));
    const run = new FakeAnimation({ name: 'meteor' }, 0, endless(8000), meteor);
    page.doc.animations = [glow, glint, run];
    start(page);
    const within = (a: FakeAnimation, from: number, to: number) => a.sets.filter((t) => t >= from && t < to);
    return { page, glow, glint, run, within };
  };

  it.each([
    ['a minute without input', (_page: ReturnType<typeof fakePage>) => {}, REST_AFTER_MS + 2000],
    ['the window without the focus', (page: ReturnType<typeof fakePage>) => page.setFocus(false), 5000],
  ])('rests after %s: the slow motions on one beat once a second, the meteor at 6 a second', (_name, leave, from) => {
    const { page, glow, glint, run, within } = restingScene();
    page.advance(4000);
    leave(page);
    const to = from + 16_000; // two meteor runs
    page.advance(to);
    // About one move a second each (not the 3 and 6 of the usual pace), at the same times.
    for (const slow of [glow, glint]) {
      expect(within(slow, from, to).length).toBeGreaterThanOrEqual(15);
      expect(within(slow, from, to).length).toBeLessThanOrEqual(18);
    }
    expect(within(glow, from, to)).toEqual(within(glint, from, to));
    // Each run of 1.04 s in about 6 moves rather than 25, and still never frozen.
    const flying = within(run, from, to).filter((t) => (t % 8000) / 8000 > 0.1 && (t % 8000) / 8000 < 0.23);
    expect(flying.length).toBeGreaterThanOrEqual(10);
    expect(flying.length).toBeLessThanOrEqual(15);
  });

  type Use = (page: ReturnType<typeof fakePage>) => void;
  const nothing: Use = () => {};
  it.each<[string, Use, Use]>([
    ['a pointer move', nothing, (page) => page.fire('pointermove')],
    ['a key', nothing, (page) => page.fire('keydown')],
    ['the focus coming back', (page) => page.setFocus(false), (page) => page.setFocus(true)],
  ])('takes up the usual pace at once on %s', (_name, leave, use) => {
    const { page, glint, within } = restingScene();
    leave(page);
    const at = REST_AFTER_MS + 10_001; // just after a resting move
    page.advance(at);
    use(page);
    // The glint's next move comes within its own usual step (1/6 s), then six a second.
    page.advance(at + 1000 / 6 + 1);
    expect(within(glint, at, at + 1000 / 6 + 1).length).toBeGreaterThanOrEqual(1);
    page.advance(at + 5000);
    expect(within(glint, at + 1000, at + 5000).length).toBeGreaterThanOrEqual(23);
  });

  it('keeps resting while the input that came is older than a minute', () => {
    const { page, glint, within } = restingScene();
    page.advance(30_000);
    page.fire('keydown');
    page.advance(30_000 + REST_AFTER_MS + 1000);
    const from = 30_000 + REST_AFTER_MS + 1000;
    page.advance(from + 10_000);
    expect(within(glint, from, from + 10_000).length).toBeLessThanOrEqual(12);
  });
});

