import { describe, expect, it } from 'vitest';
import { dropMinute, grabOf, pointerMinute, scrollOffset } from '../../src/views/snapping';

describe('drop minute on a day column', () => {
  // A block at 10:10 taken 20 minutes below its start.
  const grab = grabOf(10 + 10 / 60, 630);

  it('takes the start and the offset from the block', () => {
    expect(grab).toEqual({ minute: 610, offset: 20 });
  });

  it.each<[string, number, number | null]>([
    ['same height keeps the start exactly', 630, 610],
    ['7 minutes away still keeps it', 637, 610],
    ['7.5 minutes away snaps', 637.5, 615],
    ['half an hour lower snaps to the quarter', 660, 645],
    ['a half quarter rounds upwards', 672.5, 660],
    ['far above the day clamps to 00:00', 5, 0],
    ['the last minutes clamp to 23:45', 1439, 1425],
    ['above the column is no target', -0.1, null],
    ['below the column is no target', 1440, null],
  ])('%s', (_name, pointer, minute) => {
    expect(dropMinute(pointer, grab)).toBe(minute);
  });

  it.each<[number, number | null]>([
    [0, 0],
    [7.4, 0],
    [7.5, 15],
    [22.5, 30],
    [1432, 1425],
    [Number.NaN, null],
  ])('without a grab %d snaps to %s', (pointer, minute) => {
    expect(dropMinute(pointer)).toBe(minute);
  });

  it('reads the pointer in slot heights', () => {
    expect(pointerMinute(250, 100, 60)).toBe(150);
    expect(pointerMinute(100 + 80 * 10.5, 100, 80)).toBe(630);
  });
});

describe('scroll offset of the day and week views', () => {
  it.each<[string, number | undefined, number]>([
    ['2025-03-04T14:20', 100, 1235],
    ['', 100, 835],
    ['', undefined, 70 * 8.35],
    ['2025-03-04T01:00', 80, 0],
  ])('focus %j with hour rows of %s px scrolls to %d', (focus, height, offset) => {
    expect(scrollOffset(focus, height)).toBeCloseTo(offset, 6);
  });
});
