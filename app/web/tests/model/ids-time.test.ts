import { afterEach, describe, expect, it, vi } from 'vitest';
import { dateOf, isDate, isRecordId, isTimeValue, newId, utcMidnight } from '../../src/model';

describe('newId', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    [0x00, '00000000-0000-4000-8000-000000000000'],
    [0xff, 'ffffffff-ffff-4fff-bfff-ffffffffffff'],
  ])('sets the version and variant bits over random bytes %i', (byte, expected) => {
    vi.spyOn(crypto, 'getRandomValues').mockImplementation((array) => {
      new Uint8Array(array.buffer, array.byteOffset, array.byteLength).fill(byte);
      return array;
    });
    expect(newId()).toBe(expected);
  });

  it('draws fresh ids from the random source', () => {
    const ids = new Set(Array.from({ length: 200 }, newId));
    expect(ids.size).toBe(200);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });
});

describe('isRecordId', () => {
  it.each([
    ['00000000-0000-0000-0000-000000000000', true], // any version nibble
    ['0f1e2d3c-4b5a-1968-8776-a5b4c3d2e1f0', true],
    ['0F1E2D3C-4B5A-1968-8776-A5B4C3D2E1F0', false], // uppercase
    ['0f1e2d3c4b5a19688776a5b4c3d2e1f0', false],
    ['0f1e2d3c-4b5a-1968-8776-a5b4c3d2e1f', false],
    ['0f1e2d3c-4b5a-1968-8776-a5b4c3d2e1f0 ', false],
    ['g0000000-0000-0000-0000-000000000000', false],
    [42, false],
  ])('%s → %s', (value, expected) => {
    expect(isRecordId(value)).toBe(expected);
  });
});

describe('time values', () => {
  it.each([
    [-62135596800000, true],
    [-62135596800001, false],
    [253402300799999, true],
    [253402300800000, false],
    [0, true],
    [1.5, false],
    [NaN, false],
    ['0', false],
    [null, false],
  ])('%s → %s', (value, expected) => {
    expect(isTimeValue(value)).toBe(expected);
  });
});

describe('dates', () => {
  it.each([
    ['0001-01-01', true],
    ['0000-12-31', false],
    ['9999-12-31', true],
    ['2023-02-30', false],
    ['2024-02-29', true],
    ['2023-02-29', false],
    ['1900-02-29', false],
    ['2000-02-29', true],
    ['2023-13-01', false],
    ['2023-00-10', false],
    ['2023-1-01', false],
    ['2023-01-01T00:00', false],
    ['+12023-01-01', false],
    [20230101, false],
  ])('%s → %s', (value, expected) => {
    expect(isDate(value)).toBe(expected);
  });

  it.each(['0001-01-01', '0050-02-28', '0099-03-01'])('reads the years below 100 as themselves: %s', (day) => {
    const midnight = utcMidnight(day);
    expect(dateOf(midnight)).toBe(day);
    expect(new Date(midnight).getUTCFullYear()).toBe(Number(day.slice(0, 4)));
  });

  it('formats the last representable instant on its own date', () => {
    expect(dateOf(253402300799999)).toBe('9999-12-31');
    expect(utcMidnight('1970-01-02')).toBe(86400000);
    expect(utcMidnight('0001-01-01')).toBe(-62135596800000);
  });
});
