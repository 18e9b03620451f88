// Wall times in the device's own zone (the default reference zone), with a device zone that
// skips and repeats an hour: the file sets the process's zone before any date is read.
process.env.TZ = 'Europe/Berlin';

import { describe, expect, it } from 'vitest';
import { fromLocalText, saveItem, toLocalText, type Item, type ItemForm } from '../../src/model';
import { A, clean, item, workspaceOf } from './fixtures';

const utc = (text: string) => Date.parse(`${text}Z`);

describe('the device zone as reference zone', () => {
  it('runs in a zone with daylight saving', () => {
    expect(new Date(utc('2025-01-15T12:00')).getTimezoneOffset()).toBe(-60);
    expect(new Date(utc('2025-07-15T12:00')).getTimezoneOffset()).toBe(-120);
  });

  it.each([
    ['2025-03-30T01:59', '2025-03-30T00:59'],
    ['2025-03-30T03:00', '2025-03-30T01:00'], // first wall time after the gap
    ['2025-10-26T02:30', '2025-10-26T00:30'], // repeated hour: the earlier instant
    ['2025-10-26T03:00', '2025-10-26T02:00'],
  ])('reads %s as %s UTC', (text, expected) => {
    expect(fromLocalText(text, '')).toBe(utc(expected));
    expect(toLocalText(utc(expected), '')).toBe(text);
  });

  it.each(['2025-03-30T02:00', '2025-03-30T02:30', '2025-03-30T02:59'])('refuses %s, which the clock skips', (text) => {
    expect(() => fromLocalText(text, '')).toThrow('invalid_date');
  });

  it('refuses to save an event at a skipped wall time and keeps the record as it was', () => {
    const workspace = workspaceOf({ [A]: clean(item()) });
    const before = JSON.stringify(workspace);
    const form: ItemForm = {
      id: A, snapshot: JSON.stringify(workspace.plans[A]!.value), title: 'Night train', group: 'work', isTask: false, done: false,
      allDay: false, date: '2025-03-30T02:30', recurrence: 'none', listId: null, remindersOn: false, remindersText: '', subtasks: [],
    };
    expect(() => saveItem(workspace, form, Date.UTC(2025, 2, 1))).toThrow('invalid_date');
    expect(JSON.stringify(workspace)).toBe(before);
    saveItem(workspace, { ...form, date: '2025-03-30T03:30' }, Date.UTC(2025, 2, 1));
    expect((workspace.plans[A]!.value as Item).at).toBe(utc('2025-03-30T01:30'));
  });
});
