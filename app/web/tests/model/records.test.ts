import { describe, expect, it } from 'vitest';
import { SETTINGS_ID, upgradeItem, validateRecord, type Item } from '../../src/model';
import { A, allDay, item, task } from './fixtures';

const paragraph = (text: string) => ({ type: 'paragraph', content: [{ type: 'text', text }] });

describe('validateRecord: events and tasks', () => {
  it('rebuilds the fields in their stored order and drops unknown ones', () => {
    const { kind, ...rest } = task({ title: 'Buy milk', reminders: [60, 10], listId: 2 });
    const shuffled = { extra: 1, ...rest, kind };
    const { id, value } = validateRecord(A, shuffled);
    expect(id).toBe(A);
    expect(Object.keys(value)).toEqual([
      'kind', 'title', 'at', 'hasTime', 'day', 'done', 'group', 'recurrence', 'createdAt',
      'reminders', 'subtasks', 'manualOrder', 'calendarOrder', 'listId',
    ]);
    expect(value).toMatchObject({ reminders: [10, 60], listId: 2 });
  });

  it('does not change its input', () => {
    const input = task({ reminders: [60, 10] });
    validateRecord(A, input);
    expect(input.reminders).toEqual([60, 10]);
  });

  it.each<[string, Partial<Item>]>([
    ['a timed item', {}],
    ['an all-day item', allDay('2025-03-04')],
    ['an undated task', task()],
    ['silenced reminders', { reminders: [] }],
    ['the largest offsets and orders', { reminders: [0, 525600], manualOrder: 2147483647, calendarOrder: 0, listId: 4 }],
    ['the first and last instants', { at: -62135596800000, createdAt: 253402300799999 }],
    ['subtasks', task({ subtasks: [{ id: 'x', title: 'one', is_done: false }, { id: 'y', title: 'two', is_done: true }] })],
  ])('accepts %s', (_name, fields) => {
    const value = { ...item(), ...fields };
    expect(validateRecord(A, value).value).toEqual(value);
  });

  it.each<[string, Record<string, unknown>]>([
    ['a title of spaces only', { title: '  \t ' }],
    ['a title that is not text', { title: 5 }],
    ['a timed item without at', { at: null }],
    ['a timed item with a day', { day: '2025-03-04' }],
    ['an all-day item off its midnight', { hasTime: false, day: '2025-03-04', at: Date.UTC(2025, 2, 4, 1) }],
    ['an all-day item with a day but no at', { hasTime: false, day: '2025-03-04', at: null }],
    ['an at without day or time', { hasTime: false, day: null }],
    ['an impossible date', { hasTime: false, day: '2023-02-30', at: Date.UTC(2023, 2, 2) }],
    ['a time value past 9999', { at: 253402300800000 }],
    ['a fractional time', { at: 1.5 }],
    ['a numeric text time', { at: '1700000000000' }],
    ['hasTime as text', { hasTime: 'true' }],
    ['an unknown group', { group: 'fun' }],
    ['an unknown recurrence', { recurrence: 'hourly' }],
    ['duplicate reminders', { reminders: [10, 10] }],
    ['a reminder past a year', { reminders: [525601] }],
    ['a negative reminder', { reminders: [-1] }],
    ['a reminder that is not a number', { reminders: [NaN] }],
    ['reminders as text', { reminders: '10' }],
    ['no manualOrder', { manualOrder: undefined }],
    ['a manualOrder past 2^31 − 1', { manualOrder: 2147483648 }],
    ['a negative calendarOrder', { calendarOrder: -1 }],
    ['a list id past 4', { listId: 5 }],
    ['an unsafe integer', { calendarOrder: 2 ** 53 }],
    ['an unknown kind', { kind: 'meeting' }],
    ['no kind', { kind: undefined }],
    ['subtasks with a duplicate id', { subtasks: [{ id: 'x', title: 'a', is_done: false }, { id: 'x', title: 'b', is_done: false }] }],
    ['a subtask with an empty id', { subtasks: [{ id: '', title: 'a', is_done: false }] }],
    ['a subtask with a blank title', { subtasks: [{ id: 'x', title: ' ', is_done: false }] }],
    ['a subtask without is_done', { subtasks: [{ id: 'x', title: 'a' }] }],
    ['subtasks missing', { subtasks: undefined }],
    ['a createdAt of null', { createdAt: null }],
  ])('refuses %s', (_name, fields) => {
    const value: Record<string, unknown> = { ...item(), ...fields };
    for (const key of Object.keys(fields)) if (fields[key] === undefined) delete value[key];
    expect(() => validateRecord(A, value)).toThrow('invalid_backup');
  });

  it.each([
    ['an uppercase id', A.toUpperCase(), item()],
    ['the settings id', SETTINGS_ID, item()],
    ['an array', A, []],
    ['null', A, null],
    ['text', A, 'event'],
  ])('refuses %s', (_name, id, value) => {
    expect(() => validateRecord(id, value)).toThrow('invalid_backup');
  });
});

describe('validateRecord: notes', () => {
  const note = { kind: 'note', title: '', body: 'plain', createdAt: 0, manualOrder: null };

  it('accepts an empty title and orders the fields', () => {
    const { value } = validateRecord(A, { extra: true, ...note, manualOrder: 3 });
    expect(JSON.stringify(value)).toBe('{"kind":"note","title":"","body":"plain","createdAt":0,"manualOrder":3}');
  });

  it('replaces the body by the text of the document', () => {
    const document = { version: 1, doc: { type: 'doc', content: [paragraph('first'), paragraph('second')] } };
    const { value } = validateRecord(A, { ...note, body: 'stale', document });
    expect(value).toEqual({ ...note, body: 'first\nsecond', document });
  });

  it.each<[string, Record<string, unknown>, string]>([
    ['a body that is not text', { body: null }, 'invalid_backup'],
    ['no manualOrder', { manualOrder: undefined }, 'invalid_backup'],
    ['a bad document', { document: { version: 2, doc: { type: 'doc' } } }, 'invalid_document'],
    ['a null document', { document: null }, 'invalid_document'],
  ])('refuses %s', (_name, fields, code) => {
    const value: Record<string, unknown> = { ...note, ...fields };
    for (const key of Object.keys(fields)) if (fields[key] === undefined) delete value[key];
    expect(() => validateRecord(A, value)).toThrow(code);
  });
});

describe('validateRecord: settings', () => {
  it('keeps only known fields, in order, and sorts the task lists', () => {
    const { value } = validateRecord(SETTINGS_ID, {
      lists: [
        { offsets: [30, 0], color: 1, name: 'Home', id: 3 },
        { id: 0, name: 'Work', color: 4, offsets: [], extra: 'x' },
      ],
      timeZone: 'Europe/Berlin',
      unknown: 1,
      kind: 'settings',
      uiLanguage: '',
      allDayHour: 23,
      defaultTodoOffsets: [60, 5],
    });
    expect(JSON.stringify(value)).toBe(
      '{"kind":"settings","uiLanguage":"","timeZone":"Europe/Berlin","allDayHour":23,"defaultTodoOffsets":[5,60],' +
        '"lists":[{"id":0,"name":"Work","color":4,"offsets":[]},{"id":3,"name":"Home","color":1,"offsets":[0,30]}]}',
    );
  });

  it('accepts a settings record with no fields', () => {
    expect(validateRecord(SETTINGS_ID, { kind: 'settings' }).value).toEqual({ kind: 'settings' });
  });

  it('counts text length in UTF-16 code units', () => {
    const astral = '😀'.repeat(64); // 128 code units
    expect(validateRecord(SETTINGS_ID, { kind: 'settings', theme: astral }).value).toEqual({ kind: 'settings', theme: astral });
    expect(() => validateRecord(SETTINGS_ID, { kind: 'settings', theme: `${astral}x` })).toThrow('invalid_backup');
  });

  it.each<[string, Record<string, unknown>]>([
    ['a long time zone', { timeZone: 'x'.repeat(129) }],
    ['an hour of 24', { morningHour: 24 }],
    ['an hour as text', { eveningHour: '7' }],
    ['an unknown note mode', { noteMode: 'paper' }],
    ['a boolean as number', { remindersEnabled: 1 }],
    ['a null field', { theme: null }],
    ['duplicate list ids', { lists: [{ id: 1, name: 'a', color: 0, offsets: [] }, { id: 1, name: 'b', color: 0, offsets: [] }] }],
    ['a list id of 5', { lists: [{ id: 5, name: 'a', color: 0, offsets: [] }] }],
    ['a blank list name', { lists: [{ id: 1, name: ' ', color: 0, offsets: [] }] }],
    ['a list colour of 5', { lists: [{ id: 1, name: 'a', color: 5, offsets: [] }] }],
    ['a list without offsets', { lists: [{ id: 1, name: 'a', color: 0 }] }],
    ['duplicate default offsets', { defaultEventOffsets: [5, 5] }],
  ])('refuses %s', (_name, fields) => {
    expect(() => validateRecord(SETTINGS_ID, { kind: 'settings', ...fields })).toThrow('invalid_backup');
  });

  it('refuses settings under any other id', () => {
    expect(() => validateRecord(A, { kind: 'settings' })).toThrow('invalid_backup');
  });
});

describe('upgradeItem', () => {
  it('fills the fields of an old-format item', () => {
    const at = Date.UTC(2020, 0, 1, 9);
    expect(upgradeItem({ kind: 'event', title: 'Old', at, done: true, group: 'work' })).toEqual({
      kind: 'event', title: 'Old', at, done: true, group: 'work', hasTime: true, day: null, recurrence: 'none',
      createdAt: at, reminders: null, subtasks: [], manualOrder: null, calendarOrder: null, listId: null,
    });
    expect(upgradeItem({ kind: 'todo', title: 'Undated', at: null })).toMatchObject({ hasTime: false, createdAt: 0 });
  });

  it('returns a current item unchanged', () => {
    const current = allDay('2025-01-01', { recurrence: 'yearly' });
    expect(upgradeItem(current)).toBe(current);
  });
});
