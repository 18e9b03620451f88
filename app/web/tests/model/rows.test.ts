import { describe, expect, it } from 'vitest';
import {
  indexOccurrences, itemRows, noteRows, occurrencesOn, taskOrder, withWhen, type ItemRow, type Note, type Recurrence,
} from '../../src/model';
import { freeze, produce } from 'immer';
import type { PlanEntry, Workspace } from '../../src/model';
import { A, B, C, D, allDay, clean, item, task, workspaceOf } from './fixtures';

describe('withWhen', () => {
  it.each<[string, object, string, string | null]>([
    ['a timed item in its zone', item({ at: Date.UTC(2025, 2, 4, 15, 30) }), 'Asia/Kathmandu', '2025-03-04T21:15'],
    ['an all-day item at midnight whatever the zone', allDay('2025-03-04'), 'America/New_York', '2025-03-04T00:00'],
    ['an undated task', task(), 'Europe/Berlin', null],
    ['an old-format item', { kind: 'event', title: 'Old', at: Date.UTC(2020, 0, 1, 12), done: false, group: 'work' }, 'UTC', '2020-01-01T12:00'],
    ['an old record whose at is no time value', { kind: 'todo', title: 'Odd', at: 'soon', done: false, group: 'work' }, 'UTC', null],
  ])('%s', (_name, value, zone, when) => {
    const view = withWhen(value as never, zone);
    expect(view.when).toBe(when);
    expect(view).not.toHaveProperty('at');
    expect(view).toHaveProperty('hasTime');
  });
});

describe('itemRows', () => {
  it('lists events and tasks in the order of plans, in the reference zone', () => {
    const workspace = workspaceOf(
      {
        [C]: clean(item({ at: Date.UTC(2024, 5, 1, 22) })),
        [A]: clean({ kind: 'note', title: 'n', body: '', createdAt: 0, manualOrder: null }),
        [B]: clean(task()),
        [D]: { rev: 1, base: task(), value: null },
      },
      'Europe/Berlin',
    );
    const rows = itemRows(workspace);
    expect(rows.map((row) => row.id)).toEqual([C, B]);
    expect(rows[0]!.item.when).toBe('2024-06-02T00:00');
  });
});

describe('itemRows of frozen workspaces (rows kept per record)', () => {
  it('reads a record again when its zone, its id or the record changed', () => {
    const shared = item({ at: Date.UTC(2024, 5, 1, 22) });
    const frozen = (plans: Record<string, PlanEntry>, zone: string) => freeze(workspaceOf(plans, zone), true);
    const whenOf = (workspace: Workspace) => itemRows(workspace).map((row) => `${row.id} ${row.item.title} ${row.item.when}`);
    expect(whenOf(frozen({ [A]: clean(shared) }, 'Europe/Berlin'))).toEqual([`${A} Dentist 2024-06-02T00:00`]);
    expect(whenOf(frozen({ [A]: clean(shared) }, 'America/New_York'))).toEqual([`${A} Dentist 2024-06-01T18:00`]);
    expect(whenOf(frozen({ [B]: clean(shared), [A]: clean(shared) }, 'UTC'))).toEqual([`${B} Dentist 2024-06-01T22:00`, `${A} Dentist 2024-06-01T22:00`]);
    expect(whenOf(frozen({ [A]: clean({ ...shared, title: 'Moved', at: Date.UTC(2024, 5, 3, 8) }) }, 'UTC'))).toEqual([`${A} Moved 2024-06-03T08:00`]);
  });
});

describe('itemRows inside a copy-on-write draft', () => {
  it('hands out the rows kept for the shared records, and reads the replaced one again', () => {
    const base = freeze(workspaceOf({ [A]: clean(item()), [B]: clean(task()), [C]: clean(item({ title: 'Old' })) }, 'UTC'), true);
    const kept = itemRows(base);
    produce(base, (draft) => {
      expect(itemRows(draft)).toBe(kept);
      draft.plans[C] = clean(item({ title: 'New' }));
      const rows = itemRows(draft);
      expect(rows.slice(0, 2)).toEqual(kept.slice(0, 2));
      rows.slice(0, 2).forEach((row, i) => expect(row).toBe(kept[i]));
      expect(rows[2]!.item.title).toBe('New');
    });
  });
});

describe('noteRows', () => {
  const note = (manualOrder: number | null, createdAt: number): Note => ({ kind: 'note', title: '', body: '', createdAt, manualOrder });

  it('sorts by manual order, unordered last, then newest first', () => {
    const workspace = workspaceOf({
      [A]: clean(note(null, 10)),
      [B]: clean(note(1, 5)),
      [C]: clean(note(null, 30)),
      [D]: clean(note(0, 1)),
    });
    expect(noteRows(workspace).map((row) => row.id)).toEqual([D, B, C, A]);
  });
});

describe('taskOrder', () => {
  it('puts unordered tasks first, then by manual order, ties by when with undated last', () => {
    const row = (id: string, manualOrder: number | null, when: string | null, kind: 'todo' | 'event' = 'todo'): ItemRow => ({
      id,
      item: { ...withWhen(task({ manualOrder, kind }), 'UTC'), when },
    });
    const rows = [row('u-late', null, '2025-02-01T09:00'), row('o1', 1, null), row('o0', 0, '2025-01-01T09:00'),
      row('u-undated', null, null), row('u-early', null, '2025-01-01T09:00'), row('event', 0, '2024-01-01T00:00', 'event'),
      row('o1-dated', 1, '2030-01-01T00:00')];
    expect(taskOrder(rows).map((r) => r.id)).toEqual(['u-early', 'u-late', 'u-undated', 'o0', 'o1-dated', 'o1']);
  });

  // After those keys, ties go by creation time and then by id: the list is the same whatever
  // order the records stand in, and `load` hands them back sorted by id.
  const tied = (id: string, createdAt: number, manualOrder: number | null = null): ItemRow => ({
    id,
    item: withWhen(task({ createdAt, manualOrder }), 'UTC'),
  });
  it.each<[string, ItemRow[], string[]]>([
    ['undated unordered tasks by creation time, not by id', [tied('c', 1), tied('a', 3), tied('b', 2)], ['c', 'b', 'a']],
    ['the same creation time by id', [tied('b', 5), tied('c', 5), tied('a', 5)], ['a', 'b', 'c']],
    ['one manual position by creation time', [tied('a', 9, 2), tied('b', 4, 2), tied('c', 6, 1)], ['c', 'b', 'a']],
  ])('breaks ties: %s, in any order of the records', (_, rows, expected) => {
    for (const shuffled of [rows, [...rows].reverse(), [rows[1]!, rows[2]!, rows[0]!]]) {
      expect(taskOrder(shuffled).map((r) => r.id)).toEqual(expected);
    }
  });
});

// The scan over all rows and the index of the rows give the same occurrences.
const OCCURRENCES: [string, (rows: ItemRow[], day: string) => ItemRow[]][] = [
  ['occurrencesOn', occurrencesOn],
  ['indexOccurrences', (rows, day) => indexOccurrences(rows).on(day)],
];

describe.each(OCCURRENCES)('%s', (_, occurrencesOn) => {
  const rowOf = (id: string, when: string | null, recurrence: Recurrence): ItemRow => ({
    id,
    item: { ...withWhen(item({ recurrence }), 'UTC'), when },
  });
  const on = (rows: ItemRow[], day: string) => occurrencesOn(rows, day).map((row) => `${row.id}@${row.item.when}`);

  it.each<[string, string, Recurrence, string, boolean]>([
    ['monthly on the 31st skips February', '2025-01-31T09:00', 'monthly', '2025-02-28', false],
    ['monthly on the 31st comes back in March', '2025-01-31T09:00', 'monthly', '2025-03-31', true],
    ['monthly on the 31st skips April', '2025-01-31T09:00', 'monthly', '2025-04-30', false],
    ['yearly on 29 February skips common years', '2024-02-29T00:00', 'yearly', '2025-02-28', false],
    ['yearly on 29 February shows in leap years', '2024-02-29T00:00', 'yearly', '2028-02-29', true],
    ['weekly from a Monday on a later Monday', '2025-03-03T08:15', 'weekly', '2025-06-30', true],
    ['weekly from a Monday across years', '2025-03-03T08:15', 'weekly', '2026-03-02', true],
    ['weekly from a Monday not on a Tuesday', '2025-03-03T08:15', 'weekly', '2025-03-11', false],
    ['weekly never before its start', '2025-03-03T08:15', 'weekly', '2025-02-24', false],
    ['daily after its start', '2025-03-03T08:15', 'daily', '2031-12-31', true],
    ['daily never before its start', '2025-03-03T08:15', 'daily', '2025-03-02', false],
    ['an item that does not repeat', '2025-03-03T08:15', 'none', '2025-03-04', false],
    ['an item on its own day', '2025-03-03T08:15', 'none', '2025-03-03', true],
  ])('%s', (_name, when, recurrence, day, occurs) => {
    const found = on([rowOf(A, when, recurrence)], day);
    expect(found).toEqual(occurs ? [`${A}@${day}${when.slice(10)}`] : []);
  });

  it('keeps the id of the series, sorts by when and skips undated rows', () => {
    const rows = [rowOf(A, '2025-01-01T18:00', 'daily'), rowOf(B, null, 'daily'), rowOf(C, '2025-03-05T07:30', 'none'),
      rowOf(D, '2025-03-05T00:00', 'none')];
    expect(on(rows, '2025-03-05')).toEqual([`${D}@2025-03-05T00:00`, `${C}@2025-03-05T07:30`, `${A}@2025-03-05T18:00`]);
    expect(rows[0]!.item.when).toBe('2025-01-01T18:00');
  });
});
