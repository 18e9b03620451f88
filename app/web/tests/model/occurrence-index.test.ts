// The index against the scan it stands for: random rows of events and tasks in several zones
// (all-day, timed, undated, repeating in every way, records from old versions with odd dates),
// read day by day over weeks and months that cross DST changes, month ends and leap days.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { indexOccurrences, itemRows, occurrencesOn, type Recurrence } from '../../src/model';
import { dayLanes } from '../../src/views/lanes';
import { dayBlocks } from '../../src/views/occurrences';
import { item, workspaceOf } from './fixtures';

const ZONES = ['UTC', 'Europe/Berlin', 'America/New_York', 'Asia/Kathmandu', 'Australia/Lord_Howe', 'Pacific/Chatham', ''];
const RECURRENCES = ['none', 'daily', 'weekly', 'monthly', 'yearly', 'fortnightly'] as (Recurrence | 'fortnightly')[];
// Days where wall times jump or months end oddly, in the zones above.
const HOT_DAYS = ['2025-03-30', '2025-10-26', '2025-03-09', '2025-11-02', '2024-02-29', '2025-02-28', '2025-04-06',
  '2025-09-28', '2025-01-31', '2024-12-31', '1969-12-31', '1970-01-01'];
const DAY = 86_400_000;
const dayText = (ms: number) => new Date(ms).toISOString().slice(0, 10);

const instant = fc.oneof(
  fc.integer({ min: Date.UTC(1969, 0, 1), max: Date.UTC(2027, 0, 1) }),
  // Close to a hot day, so that the wall time lands on either side of it.
  fc.tuple(fc.constantFrom(...HOT_DAYS), fc.integer({ min: -36, max: 36 }), fc.constantFrom(0, 15, 30, 45)).map(
    ([day, hours, minutes]) => Date.parse(`${day}T12:00:00Z`) + hours * 3_600_000 + minutes * 60_000,
  ),
);

const record = fc.record({
  at: instant,
  shape: fc.constantFrom('timed', 'timed', 'all-day', 'undated', 'odd day', 'old at'),
  recurrence: fc.constantFrom(...RECURRENCES),
  kind: fc.constantFrom('event', 'todo'),
}).map(({ at, shape, recurrence, kind }) => {
  const base = item({ kind: kind as 'event', recurrence: recurrence as Recurrence, title: `${shape} ${recurrence}` });
  switch (shape) {
    case 'all-day': return { ...base, at, hasTime: false, day: dayText(at) };
    case 'undated': return { ...base, at: null, hasTime: false, day: null };
    // Old records hold whatever their version wrote; the views read them as they are.
    case 'odd day': return { ...base, at: null, hasTime: false, day: ['2025-02-30', '2025-13-01', 'soon', '20250301'][at % 4]! };
    case 'old at': return { ...base, at: String(at) as unknown as number };
    default: return { ...base, at, hasTime: true, day: null };
  }
});

const window = fc.oneof(
  fc.record({ from: fc.constantFrom(...HOT_DAYS), length: fc.constantFrom(7, 42) }),
  fc.record({ from: fc.integer({ min: Date.UTC(1969, 0, 1), max: Date.UTC(2027, 0, 1) }).map(dayText), length: fc.constantFrom(7, 42) }),
);

describe('indexOccurrences', () => {
  it('gives every day the occurrences the scan gives, copies and rows alike, their count, the first of them and the day and week blocks', () => {
    fc.assert(
      fc.property(fc.array(record, { maxLength: 60 }), fc.constantFrom(...ZONES), fc.array(window, { minLength: 1, maxLength: 3 }), (records, zone, windows) => {
        const plans = Object.fromEntries(records.map((value, n) => [`id-${n % 50}-${n}`, { rev: 1, base: null, value }]));
        const rows = itemRows(workspaceOf(plans as never, zone));
        const index = indexOccurrences(rows);
        for (const { from, length } of windows) {
          for (let i = 0; i < length; i++) {
            const day = dayText(Date.parse(`${from}T00:00:00Z`) + i * DAY);
            const scanned = occurrencesOn(rows, day);
            const indexed = index.on(day);
            expect(indexed).toEqual(scanned);
            expect(index.count(day)).toBe(scanned.length);
            expect(index.on(day, 2)).toEqual(scanned.slice(0, 2));
            // A row starting that day is the row itself, a repetition a copy, in both.
            expect(indexed.map((row) => rows.includes(row))).toEqual(scanned.map((row) => rows.includes(row)));
            // The views' blocks, read without copying the occurrences they stand for.
            for (const mode of ['day', 'week'] as const) {
              const blocks = dayBlocks(rows, day, mode);
              const lanes = dayLanes(scanned, mode);
              expect(blocks).toEqual(lanes);
              expect(blocks.map((block) => rows.includes(block.row))).toEqual(lanes.map((block) => rows.includes(block.row)));
            }
          }
        }
      }),
      { numRuns: 300 },
    );
  });

  it('reads days that are no dates as the scan does', () => {
    const rows = itemRows(workspaceOf({ a: { rev: 1, base: null, value: item({ recurrence: 'weekly' }) },
      b: { rev: 1, base: null, value: { ...item({ recurrence: 'daily' }), at: null, hasTime: false, day: 'soon' } } } as never, 'UTC'));
    const index = indexOccurrences(rows);
    for (const day of ['', 'soon', '2025-03-1', '2025-03-40', '9999-12-31', 'zzzz']) {
      expect(index.on(day)).toEqual(occurrencesOn(rows, day));
      expect(index.count(day)).toBe(occurrencesOn(rows, day).length);
    }
  });
});
