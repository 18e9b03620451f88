// What the input benches put into the page before it loads: a watch on the main thread and on
// the native calls in flight, and `measure`, which times one input in the page itself.
// frame: from the input to the first painted frame after the DOM showed its change (a frame,
// then a task). idle: from the input until the main thread has had no gap over 16 ms for the
// quiet window, with no native call in flight, the quiet window itself left out.
// Timers of 10 s and more are held instead of scheduled: the page's clock ticks only when the
// bench says so (`tick`), and never in the middle of another input's sample.
import type { Page } from 'playwright-core';

export interface Sample {
  frame: number;
  idle: number;
}

// The names the page sees on `window.__probe`.
export interface Probe {
  measure(act: () => unknown, shown: () => boolean, label: string): Promise<Sample>;
  quiet(): Promise<boolean>;
  // When the last busy stretch after `shownAt` ended (page time), once the page has rested.
  restEnd(shownAt: number): Promise<number>;
  tick(): number;
  pending(): number;
}

export const QUIET_MS = 300;
const GAP_MS = 16;
// A change that never shows ends the sample with an error. A page that has not rested 5 s
// after its frame gives an idle time of Infinity ("no rest"): the page's own animations may
// keep every frame over 16 ms. Before an input the bench waits up to 3 s for the page to rest.
const SHOWN_LIMIT_MS = 120_000;
const IDLE_LIMIT_MS = 5_000;
const QUIET_LIMIT_MS = 3_000;
// A native call that never answers (a capture that waits for its stop) stops counting then.
const CALL_LIMIT_MS = 20_000;

interface Limits {
  quietMs: number;
  gapMs: number;
  shownLimit: number;
  idleLimit: number;
  quietLimit: number;
  callLimit: number;
}

function install({ quietMs, gapMs, shownLimit, idleLimit, quietLimit, callLimit }: Limits) {
  const w = window as unknown as Record<string, unknown>;
  // Long timers, held: id to the callback and its delay.
  const held = new Map<number, { run: () => void; delay: number; repeat: boolean }>();
  let heldId = 1_000_000_000;
  const setTimeoutNative = window.setTimeout.bind(window);
  const setIntervalNative = window.setInterval.bind(window);
  const clearTimeoutNative = window.clearTimeout.bind(window);
  const clearIntervalNative = window.clearInterval.bind(window);
  const holding = (repeat: boolean, native: typeof setTimeoutNative) =>
    ((handler: TimerHandler, delay?: number, ...args: unknown[]) => {
      if (typeof handler !== 'function' || (delay ?? 0) < 10_000) return native(handler, delay, ...args);
      const id = ++heldId;
      held.set(id, { run: () => (handler as (...a: unknown[]) => void)(...args), delay: delay ?? 0, repeat });
      return id;
    }) as typeof setTimeoutNative;
  window.setTimeout = holding(false, setTimeoutNative);
  window.setInterval = holding(true, setIntervalNative as typeof setTimeoutNative) as typeof setInterval;
  window.clearTimeout = ((id?: number) => (held.delete(id ?? -1) ? undefined : clearTimeoutNative(id))) as typeof clearTimeout;
  window.clearInterval = ((id?: number) => (held.delete(id ?? -1) ? undefined : clearIntervalNative(id))) as typeof clearInterval;

  // Native calls in flight (the stand-in bridge is in place already: it is set up first).
  const calls = new Map<number, number>();
  let callId = 0;
  let lastAnswer = 0;
  const handlers = (w.webkit as { messageHandlers: { mirabont: { postMessage: (text: string) => Promise<unknown> } } }).messageHandlers;
  const post = handlers.mirabont.postMessage;
  handlers.mirabont.postMessage = (text: string) => {
    const id = ++callId;
    calls.set(id, performance.now());
    return Promise.resolve(post(text)).finally(() => {
      calls.delete(id);
      lastAnswer = performance.now();
    });
  };
  const inFlight = () => {
    const now = performance.now();
    let count = 0;
    for (const since of calls.values()) if (now - since < callLimit) count += 1;
    return count;
  };

  // Waits until the main thread has rested for the quiet window since `ready()` (the time the
  // change was shown, null until then) and since the last native answer, with nothing in
  // flight; answers when the last busy stretch ended, or Infinity where the page did not rest
  // within `limit` after `ready()`. A change not shown within the shown limit is an error.
  const rest = (from: number, ready: () => number | null, limit: number) =>
    new Promise<number>((resolve, reject) => {
      let previous = performance.now();
      let busyEnd = from;
      const loop = () => {
        const now = performance.now();
        if (now - previous > gapMs) busyEnd = now;
        previous = now;
        const shownAt = ready();
        if (shownAt !== null) {
          const end = Math.max(busyEnd, shownAt, lastAnswer > from ? lastAnswer : from);
          if (inFlight() === 0 && now - end >= quietMs) return resolve(end);
          if (now - shownAt > limit) return resolve(Infinity);
        } else if (now - from > shownLimit) return reject(new Error('the change did not show'));
        setTimeoutNative(loop, 0);
      };
      setTimeoutNative(loop, 0);
    });

  const probe = {
    pending: inFlight,
    // Whether the page came to rest within the quiet limit.
    quiet() {
      const start = performance.now();
      return rest(start, () => start, quietLimit).then((end) => end !== Infinity);
    },
    restEnd: (shownAt: number) => rest(0, () => shownAt, idleLimit),
    // Runs the held timers of the page's clock (10 s to 60 s), as their time had come.
    tick() {
      let ran = 0;
      for (const [id, timer] of [...held]) {
        if (timer.delay > 60_000) continue;
        if (!timer.repeat) held.delete(id);
        timer.run();
        ran += 1;
      }
      return ran;
    },
    measure(act: () => unknown, shown: () => boolean, label: string) {
      const start = performance.now();
      let frameAt: number | null = null;
      let seen = false;
      const check = () => {
        if (seen || !shown()) return;
        seen = true;
        observer.disconnect();
        requestAnimationFrame(() => setTimeoutNative(() => (frameAt = performance.now()), 0));
      };
      const observer = new MutationObserver(check);
      observer.observe(document.documentElement, { subtree: true, childList: true, attributes: true, characterData: true });
      try {
        act();
      } catch (error) {
        observer.disconnect();
        return Promise.reject(error);
      }
      void Promise.resolve().then(check);
      return rest(start, () => frameAt, idleLimit).then(
        (end) => ({ frame: frameAt! - start, idle: end - start }),
        (error: Error) => {
          observer.disconnect();
          throw new Error(`${label}: ${error.message}`);
        },
      );
    },
  };
  w.__probe = probe;
}

// For `openPage`'s `prepare`.
export const probePage = (page: Page) =>
  page.addInitScript(install, {
    quietMs: QUIET_MS,
    gapMs: GAP_MS,
    shownLimit: SHOWN_LIMIT_MS,
    idleLimit: IDLE_LIMIT_MS,
    quietLimit: QUIET_LIMIT_MS,
    callLimit: CALL_LIMIT_MS,
  } satisfies Limits);
