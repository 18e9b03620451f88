import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { settled } from '../../src/shell/settled';

// The screen is waited for by the next frame, and by 50 ms when frames stall (a busy machine
// that paints seldom must not hold every step of a flow for a whole frame).
describe('settled', () => {
  let frames: FrameRequestCallback[] = [];
  beforeEach(() => {
    vi.useFakeTimers();
    frames = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  const state = (promise: Promise<void>) => {
    const seen = { done: false };
    void promise.then(() => (seen.done = true));
    return seen;
  };

  it.each([
    ['the next frame', () => frames.shift()?.(0), 0],
    ['50 ms without a frame', () => undefined, 50],
  ])('resolves after %s and the tasks queued until then', async (_, frame, wait) => {
    const seen = state(settled());
    frame();
    if (wait > 0) {
      await vi.advanceTimersByTimeAsync(wait - 1);
      expect(seen.done).toBe(false);
    }
    await vi.advanceTimersByTimeAsync(5);
    expect(seen.done).toBe(true);
  });

  it('resolves once when the frame comes after the time limit', async () => {
    const resolved = vi.fn();
    void settled().then(resolved);
    await vi.advanceTimersByTimeAsync(60);
    frames.shift()?.(0);
    await vi.advanceTimersByTimeAsync(10);
    expect(resolved).toHaveBeenCalledTimes(1);
  });
});
