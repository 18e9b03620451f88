import { describe, expect, it } from 'vitest';
import type { ItemRow } from '../../src/model';
import { addDays, addMonths, byWhen, dateKey, monthGrid, noonOf, weekStart } from '../../src/views/dates';

const key = (date: Date) => dateKey(date);

describe('calendar dates', () => {
  it.each([
    ['2025-01-31', 1, '2025-02-28'],
    ['2024-01-31', 1, '2024-02-29'],
    ['2025-03-31', -1, '2025-02-28'],
    ['2025-05-31', 1, '2025-06-30'],
    ['2025-12-15', 1, '2026-01-15'],
    ['2025-01-15', -1, '2024-12-15'],
    ['2024-02-29', 12, '2025-02-28'],
  ])('addMonths(%s, %i) is %s', (from, n, to) => {
    const moved = addMonths(noonOf(from), n);
    expect(key(moved)).toBe(to);
    expect(moved.getHours()).toBe(12);
  });

  it.each([
    ['2025-03-09', '2025-03-09'], // a Sunday is its own week start
    ['2025-03-15', '2025-03-09'],
    ['2025-03-01', '2025-02-23'], // across a month
    ['2026-01-01', '2025-12-28'], // across a year
  ])('weekStart(%s) is %s', (day, sunday) => {
    expect(key(weekStart(noonOf(day)))).toBe(sunday);
  });

  it.each([
    ['2025-06-18', '2025-06-01', '2025-07-12'], // June 2025 begins on a Sunday
    ['2025-03-31', '2025-02-23', '2025-04-05'],
    ['2026-02-01', '2026-02-01', '2026-03-14'],
  ])('monthGrid(%s) runs from %s to %s over 42 consecutive days', (day, first, last) => {
    const grid = monthGrid(noonOf(day));
    expect(grid).toHaveLength(42);
    expect(key(grid[0]!)).toBe(first);
    expect(key(grid[41]!)).toBe(last);
    grid.forEach((date, n) => n > 0 && expect(key(addDays(grid[n - 1]!, 1))).toBe(key(date)));
  });

  it('byWhen sorts undated items last', () => {
    const row = (id: string, when: string | null) => ({ id, item: { when } }) as unknown as ItemRow;
    const rows = [row('a', null), row('b', '2025-03-04T09:00'), row('c', '2025-03-04T00:00'), row('d', '2025-03-03T23:00')];
    expect(rows.sort(byWhen).map((r) => r.id)).toEqual(['d', 'c', 'b', 'a']);
  });
});
