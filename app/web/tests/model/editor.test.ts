import { describe, expect, it } from 'vitest';
import {
  deleteItem, readReminders, saveItem, setLanguage, setTimeZone, SETTINGS_ID, toggleDone,
  type Item, type ItemForm, type Workspace,
} from '../../src/model';
import { A, allDay, clean, item, task, workspaceOf } from './fixtures';

const NOW = Date.UTC(2025, 5, 1, 8);
const BERLIN = 'Europe/Berlin';

function form(fields: Partial<ItemForm> = {}): ItemForm {
  return {
    id: '', snapshot: '', title: 'Lunch', group: 'work', isTask: false, done: false, allDay: false,
    date: '2025-03-04T12:30', recurrence: 'none', listId: null, remindersOn: false, remindersText: '', subtasks: [],
    ...fields,
  };
}
const only = (workspace: Workspace) => Object.values(workspace.plans).filter((entry) => entry.value?.kind !== 'settings');
const editing = (workspace: Workspace, fields: Partial<ItemForm>) =>
  form({ id: A, snapshot: JSON.stringify(workspace.plans[A]!.value), ...fields });

describe('saveItem', () => {
  it('creates an event in the reference zone', () => {
    const workspace = workspaceOf({}, BERLIN);
    expect(saveItem(workspace, form({ title: '  Lunch  ', remindersOn: true, remindersText: '60, 10' }), NOW)).toBe(true);
    const [entry] = only(workspace);
    expect(entry!.value).toEqual(item({
      title: 'Lunch', group: 'work', at: Date.UTC(2025, 2, 4, 11, 30), createdAt: NOW, reminders: [10, 60],
    }));
    expect(entry).toMatchObject({ rev: 0, base: null });
  });

  it.each<[string, Partial<ItemForm>, Partial<Item>]>([
    ['an all-day task', { isTask: true, allDay: true, date: '2025-03-04', listId: 2, subtasks: [{ id: 's', title: 'x', is_done: false }] },
      { kind: 'todo', hasTime: false, day: '2025-03-04', at: Date.UTC(2025, 2, 4), listId: 2, subtasks: [{ id: 's', title: 'x', is_done: false }] }],
    ['an undated task', { isTask: true, date: '' }, { kind: 'todo', hasTime: false, day: null, at: null }],
    ['an all-day item without a date', { allDay: true, date: '' }, { hasTime: false, day: null, at: null }],
    ['an event drops a list and subtasks', { listId: 3, subtasks: [{ id: 's', title: 'x', is_done: false }] }, { listId: null, subtasks: [] }],
    ['silenced reminders', { remindersOn: true, remindersText: '   ' }, { reminders: [] }],
    ['reminders switched off', { remindersOn: false, remindersText: '10' }, { reminders: null }],
  ])('builds %s', (_name, fields, expected) => {
    const workspace = workspaceOf({}, BERLIN);
    saveItem(workspace, form(fields), NOW);
    expect(only(workspace)[0]!.value).toMatchObject(expected);
  });

  it('saves nothing for a blank title', () => {
    const workspace = workspaceOf({});
    expect(saveItem(workspace, form({ title: ' \n ' }), NOW)).toBe(false);
    expect(workspace.plans).toEqual({});
  });

  it('keeps the exact instant, the creation time and the orders of an unchanged date', () => {
    const at = Date.UTC(2025, 2, 4, 11, 30, 17, 250);
    const workspace = workspaceOf({ [A]: clean(item({ at, createdAt: 5, manualOrder: 4, calendarOrder: 9 })) }, BERLIN);
    expect(saveItem(workspace, editing(workspace, { title: 'Renamed', date: '2025-03-04T12:30' }), NOW)).toBe(true);
    expect(workspace.plans[A]!.value).toMatchObject({ title: 'Renamed', at, createdAt: 5, manualOrder: 4, calendarOrder: 9 });
    expect(workspace.plans[A]!.rev).toBe(3);
  });

  it('reads a changed date in the reference zone, refusing a skipped wall time', () => {
    const workspace = workspaceOf({ [A]: clean(item()) }, BERLIN);
    saveItem(workspace, editing(workspace, { date: '2025-10-26T02:30' }), NOW); // the repeated hour: CEST
    expect((workspace.plans[A]!.value as Item).at).toBe(Date.UTC(2025, 9, 26, 0, 30));
    expect(() => saveItem(workspace, editing(workspace, { date: '2025-03-30T02:30' }), NOW)).toThrow('invalid_date');
  });

  it('upgrades an old-format record it edits', () => {
    const old = { kind: 'event', title: 'Old', at: Date.UTC(2020, 0, 1, 9), done: false, group: 'work' };
    const workspace = workspaceOf({ [A]: { rev: 2, base: null, value: old as never } }, 'UTC');
    saveItem(workspace, editing(workspace, { date: '2020-01-01T09:00', title: 'Old' }), NOW);
    expect(workspace.plans[A]!.value).toMatchObject({ at: old.at, hasTime: true, createdAt: old.at });
  });

  it.each<[string, (workspace: Workspace) => void]>([
    ['the record changed', (w) => void ((w.plans[A]!.value as Item).title = 'Other')],
    ['the record was deleted', (w) => void delete w.plans[A]],
  ])('raises stale when %s since the editor opened', (_name, change) => {
    const workspace = workspaceOf({ [A]: clean(item()) });
    const fields = editing(workspace, {});
    change(workspace);
    expect(() => saveItem(workspace, fields, NOW)).toThrow('stale');
    expect(() => deleteItem(workspace, A, fields.snapshot)).toThrow('stale');
  });

  it.each(['10,,60', '10, ten', '10.5', '-5', '525601', '10, 10'])('refuses the reminders text %j', (text) => {
    const workspace = workspaceOf({});
    expect(() => saveItem(workspace, form({ remindersOn: true, remindersText: text }), NOW)).toThrow('invalid_backup');
  });
});

describe('readReminders', () => {
  it.each<[boolean, string, (number | null)[] | null]>([
    [false, '5', null],
    [true, '', []],
    [true, ' 5 ,60', [5, 60]],
    [true, '1e2', [100]],
    [true, '5,', [5, NaN]],
  ])('switch %s, text %j', (on, text, expected) => {
    expect(readReminders(on, text)).toEqual(expected);
  });
});

describe('deleteItem', () => {
  it('stages a deletion of the edited record', () => {
    const workspace = workspaceOf({ [A]: clean(item(), 8) });
    expect(deleteItem(workspace, A, JSON.stringify(workspace.plans[A]!.value))).toBe(true);
    expect(workspace.plans[A]).toMatchObject({ rev: 8, value: null });
  });

  it('does nothing for a new item', () => {
    expect(deleteItem(workspaceOf({}), '', '')).toBe(false);
  });
});

describe('toggleDone', () => {
  it('inverts completion', () => {
    const workspace = workspaceOf({ [A]: clean(task()) });
    toggleDone(workspace, A);
    expect((workspace.plans[A]!.value as Item).done).toBe(true);
  });

  it('raises stale for a deleted record', () => {
    const workspace = workspaceOf({ [A]: { rev: 1, base: null, value: null } });
    expect(() => toggleDone(workspace, A)).toThrow('stale');
  });
});

describe('settings writes', () => {
  it('sets, trims and clears the reference zone, keeping the other settings', () => {
    const workspace = workspaceOf({ [SETTINGS_ID]: clean({ kind: 'settings', uiLanguage: 'fr', morningHour: 7 }) });
    setTimeZone(workspace, '  Pacific/Apia ');
    expect(workspace.plans[SETTINGS_ID]!.value).toEqual({ kind: 'settings', uiLanguage: 'fr', timeZone: 'Pacific/Apia', morningHour: 7 });
    setTimeZone(workspace, '');
    expect(workspace.plans[SETTINGS_ID]!.value).toMatchObject({ timeZone: '' });
  });

  it('refuses a zone the platform does not know before staging', () => {
    const workspace = workspaceOf({});
    expect(() => setTimeZone(workspace, 'Mars/Olympus')).toThrow(RangeError);
    expect(workspace.plans).toEqual({});
  });

  it('stages the interface language', () => {
    const workspace = workspaceOf({}, BERLIN);
    setLanguage(workspace, 'ar');
    expect(workspace.plans[SETTINGS_ID]!.value).toEqual({ kind: 'settings', uiLanguage: 'ar', timeZone: BERLIN });
  });
});

describe('an all-day record edited back to a timed one', () => {
  it('drops the day and reads the new time', () => {
    const workspace = workspaceOf({ [A]: clean(allDay('2025-03-04')) }, 'UTC');
    saveItem(workspace, editing(workspace, { allDay: false, date: '2025-03-04T09:00' }), NOW);
    expect(workspace.plans[A]!.value).toMatchObject({ hasTime: true, day: null, at: Date.UTC(2025, 2, 4, 9) });
  });
});
