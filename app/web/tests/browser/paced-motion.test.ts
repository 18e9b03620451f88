// The scene's endless motions on a page told that its window paints in software: each one's
// picture changes only a few times a second (at most its `--paced-fps`), never stands frozen,
// keeps time with the clock as the unpaced animation would, stops while the page is hidden and
// takes up where the time is when it shows again, slows to its resting pace while the window
// does not have the focus and takes up its own pace when it comes back. On any other page they
// run untouched.
// Watched in Chromium on the real page, sampling every frame.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DEFAULT_FPS, REST_FAST_FPS, REST_SLOW_FPS } from '../../src/theme/scene/pacer';
import { memoryStore, openPage, startHarness, stopHarness } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

interface Track {
  name: string;
  pace: number; // --paced-fps, 0 when none is declared
  pictures: number; // distinct pictures over the sample
  advanced: number; // ms the animation's own clock moved on
  elapsed: number; // ms the timeline moved on
  playState: string;
}

// Samples every endless animation's computed look on each frame for `ms`.
function sample(page: Page, ms: number): Promise<Track[]> {
  return page.evaluate(
    (ms) =>
      new Promise<Track[]>((resolve) => {
        const endless = document.getAnimations().filter((a) => a.effect?.getComputedTiming().iterations === Infinity);
        const look = (a: Animation) => {
          const target = (a.effect as KeyframeEffect).target as Element;
          const style = getComputedStyle(target);
          return `${style.opacity}|${style.transform}|${style.strokeDashoffset}`;
        };
        const seen = endless.map((a) => new Set([look(a)]));
        const clock = (a: Animation) => Number(a.currentTime);
        const first = endless.map(clock);
        const began = Number(document.timeline.currentTime);
        const frame = () => {
          endless.forEach((a, i) => seen[i]!.add(look(a)));
          if (Number(document.timeline.currentTime) - began < ms) return void requestAnimationFrame(frame);
          const elapsed = Number(document.timeline.currentTime) - began;
          resolve(
            endless.map((a, i) => {
              const target = (a.effect as KeyframeEffect).target as Element;
              return {
                name: `${target.getAttribute('class')} ${(a as CSSAnimation).animationName ?? ''}`,
                pace: Number(getComputedStyle(target).getPropertyValue('--paced-fps').trim() || 0),
                pictures: seen[i]!.size,
                advanced: clock(a) - first[i]!,
                elapsed,
                playState: a.playState,
              };
            }),
          );
        };
        requestAnimationFrame(frame);
      }),
    ms,
  );
}

// The page once every endless motion has started and, paced, been taken over.
async function scenePage(query?: string) {
  const run = await openPage(memoryStore().handler, undefined, { reducedMotion: 'no-preference', query });
  await run.page.waitForSelector('.scene .glint');
  await run.page.waitForFunction((state) => {
    const endless = document.getAnimations().filter((a) => a.effect?.getComputedTiming().iterations === Infinity);
    return endless.length >= 5 && endless.every((a) => a.playState === state);
  }, query ? 'paused' : 'running');
  return run;
}

const setHidden = (page: Page, hidden: boolean) =>
  page.evaluate((hidden) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);

// Leaves the window (it loses the focus) or comes back to it.
const setFocus = (page: Page, focused: boolean) =>
  page.evaluate((focused) => {
    if (focused) delete (document as { hasFocus?: unknown }).hasFocus;
    else Object.defineProperty(document, 'hasFocus', { configurable: true, value: () => false });
    window.dispatchEvent(new FocusEvent(focused ? 'focus' : 'blur'));
  }, focused);

// The pace of a motion while the window rests: the slow ones all alike, the fast ones slowed.
const restingPace = (pace: number) => (pace <= DEFAULT_FPS ? REST_SLOW_FPS : Math.min(pace, REST_FAST_FPS));

// The meteor stands still for most of its run; every other motion moves all the time.
const alwaysMoving = (track: Track) => !/meteor/.test(track.name);

describe('endless motion on a window painted in software', () => {
  it('moves each motion at most at its pace, never frozen, in step with the clock', async () => {
    const run = await scenePage('paint=software');
    const SAMPLE_MS = 3000;
    const tracks = await sample(run.page, SAMPLE_MS);
    expect(tracks.length).toBeGreaterThanOrEqual(5);
    for (const track of tracks) {
      expect(track.pace, track.name).toBeGreaterThan(0);
      // A picture per move, and one more for the one shown at the start.
      expect(track.pictures, track.name).toBeLessThanOrEqual(Math.ceil((track.pace * track.elapsed) / 1000) + 2);
      if (!alwaysMoving(track)) continue;
      expect(track.pictures, track.name).toBeGreaterThanOrEqual(2);
      // Its clock keeps the timeline's time: behind by one move at most (and a slow machine's
      // late timers), never ahead.
      expect(track.advanced, track.name).toBeLessThanOrEqual(track.elapsed + 1000 / track.pace + 50);
      expect(track.advanced, track.name).toBeGreaterThanOrEqual(track.elapsed - 1000 / track.pace - 1500);
    }
    await run.close();
  });

  it('holds still while the page is hidden and goes on from the clock when it shows again', async () => {
    const run = await scenePage('paint=software');
    await setHidden(run.page, true);
    const hidden = await sample(run.page, 2000);
    for (const track of hidden) expect(track.pictures, track.name).toBe(1);
    await setHidden(run.page, false);
    const shown = await sample(run.page, 2000);
    for (const track of shown.filter(alwaysMoving)) {
      expect(track.pictures, track.name).toBeGreaterThanOrEqual(2);
      expect(track.advanced, track.name).toBeLessThanOrEqual(track.elapsed + 1000 / track.pace + 50);
    }
    await run.close();
  });

  it('rests while the window does not have the focus and takes up its pace when it comes back', async () => {
    const run = await scenePage('paint=software');
    await setFocus(run.page, false);
    const resting = await sample(run.page, 3000);
    for (const track of resting) {
      expect(track.pictures, track.name).toBeLessThanOrEqual(Math.ceil((restingPace(track.pace) * track.elapsed) / 1000) + 2);
      if (alwaysMoving(track)) expect(track.pictures, track.name).toBeGreaterThanOrEqual(2);
    }
    await setFocus(run.page, true);
    const back = await sample(run.page, 2000);
    // Faster than resting allows: the glints and ripples move six times a second again.
    const quicker = back.filter((t) => t.pictures > Math.ceil((restingPace(t.pace) * t.elapsed) / 1000) + 2);
    expect(quicker.length, JSON.stringify(back)).toBeGreaterThanOrEqual(1);
    await run.close();
  });

  it('leaves the motions to the engine on a page not told so', async () => {
    const run = await scenePage();
    const tracks = await sample(run.page, 1000);
    for (const track of tracks) expect(track.playState, track.name).toBe('running');
    await run.close();
  });
});
