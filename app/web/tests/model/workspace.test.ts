import { describe, expect, it } from 'vitest';
import {
  emptyWorkspace, migrateWorkspace, openWorkspace, SETTINGS_ID, settingsOf, stageEdit, type Workspace,
} from '../../src/model';
import { A, B, C, clean, item, task, workspaceOf } from './fixtures';

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('stageEdit', () => {
  it('adds a new record at the end and replaces an entry in its place', () => {
    const workspace = workspaceOf({ [A]: clean(task({ title: 'a' })), [B]: clean(task({ title: 'b' }), 7) });
    stageEdit(workspace, C, task({ title: 'c' }));
    stageEdit(workspace, A, { ...task({ title: 'a2' }), stray: true } as never);
    expect(Object.keys(workspace.plans)).toEqual([A, B, C]);
    expect(workspace.plans[A]).toMatchObject({ rev: 3, base: task({ title: 'a' }), value: task({ title: 'a2' }) });
    expect(workspace.plans[A]!.value).not.toHaveProperty('stray');
    expect(workspace.plans[C]).toMatchObject({ rev: 0, base: null });
    expect(workspace.plans[C]!.pending).toMatch(UUID);
  });

  it('gives every change a fresh operation id', () => {
    const workspace = workspaceOf({});
    stageEdit(workspace, A, task());
    const first = workspace.plans[A]!.pending;
    stageEdit(workspace, A, task({ done: true }));
    expect(workspace.plans[A]!.pending).toMatch(UUID);
    expect(workspace.plans[A]!.pending).not.toBe(first);
  });

  it('upgrades an old-format item before validating it', () => {
    const workspace = workspaceOf({});
    stageEdit(workspace, A, { kind: 'event', title: 'Old', at: 5000, done: false, group: 'work' });
    expect(workspace.plans[A]!.value).toMatchObject({ hasTime: true, createdAt: 5000, subtasks: [], manualOrder: null });
  });

  it.each<[string, Workspace['plans'][string] | undefined, Workspace['flight'], Workspace['plans'][string] | undefined]>([
    ['a never-confirmed record not in flight disappears', { rev: 0, base: null, value: task(), pending: 'p' }, [], undefined],
    [
      'a never-confirmed record in flight stays as a pending deletion',
      { rev: 0, base: null, value: task(), pending: 'p' },
      [{ id: A, base: 0, op: 'p', value: task() }],
      { rev: 0, base: null, value: null },
    ],
    ['a confirmed record stays as a pending deletion', clean(task(), 4), [], { rev: 4, base: task(), value: null }],
    ['an id without entry leaves a pending deletion', undefined, [], { rev: 0, base: null, value: null }],
  ])('deletion: %s', (_name, entry, flight, expected) => {
    const workspace = workspaceOf(entry ? { [A]: entry } : {});
    workspace.flight = flight;
    stageEdit(workspace, A, null);
    if (expected === undefined) {
      expect(workspace.plans).not.toHaveProperty(A);
    } else {
      expect(workspace.plans[A]).toEqual({ ...expected, pending: expect.stringMatching(UUID) });
    }
  });

  it('refuses any change to an entry in conflict and changes nothing', () => {
    const entry = { ...clean(task()), conflict: true };
    const workspace = workspaceOf({ [A]: entry });
    const before = JSON.stringify(workspace);
    expect(() => stageEdit(workspace, A, task({ done: true }))).toThrow('conflict');
    expect(() => stageEdit(workspace, A, null)).toThrow('conflict');
    expect(JSON.stringify(workspace)).toBe(before);
  });

  it('leaves the workspace as it was when validation refuses', () => {
    const workspace = workspaceOf({ [A]: clean(task()) });
    const before = JSON.stringify(workspace);
    expect(() => stageEdit(workspace, A, task({ title: ' ' }))).toThrow('invalid_backup');
    expect(() => stageEdit(workspace, SETTINGS_ID, task())).toThrow('invalid_backup');
    expect(JSON.stringify(workspace)).toBe(before);
  });

  it.each(['__proto__', 'constructor', 'not-an-id'])('refuses a deletion under %s without touching the prototype', (id) => {
    const workspace = workspaceOf({});
    expect(() => stageEdit(workspace, id, null)).toThrow('invalid_backup');
    expect(Object.keys(workspace.plans)).toEqual([]);
    expect(({} as Record<string, unknown>).value).toBeUndefined();
  });
});

describe('settingsOf', () => {
  it.each<[string, Workspace['plans'], object]>([
    ['no settings record', {}, { kind: 'settings' }],
    ['a pending deletion', { [SETTINGS_ID]: { rev: 2, base: null, value: null } }, { kind: 'settings' }],
    ['a record of another kind', { [SETTINGS_ID]: clean(task()) }, { kind: 'settings' }],
    ['a settings record', { [SETTINGS_ID]: clean({ kind: 'settings', timeZone: 'Asia/Kathmandu' }) }, { kind: 'settings', timeZone: 'Asia/Kathmandu' }],
  ])('%s', (_name, plans, expected) => {
    expect(settingsOf(workspaceOf(plans))).toEqual(expected);
  });
});

describe('migrateWorkspace', () => {
  it('leaves a schema 2 workspace alone', () => {
    const workspace = { ...workspaceOf({}), notes: [{ title: 'kept', body: '' }], cursor: 9, enabled: true };
    expect(migrateWorkspace(workspace)).toEqual({ ...workspaceOf({}), notes: [{ title: 'kept', body: '' }], cursor: 9, enabled: true });
  });

  it('moves old notes and the language into records and resets the sync state', () => {
    const oldItem = { kind: 'todo', title: 'Old task', at: null, done: false, group: 'work' };
    const old = {
      plans: {
        [A]: { rev: 5, base: null, value: oldItem, pending: 'old-op' },
        [B]: clean(item(), 6),
        [SETTINGS_ID]: clean({ kind: 'settings', timeZone: 'Europe/Berlin' }),
      },
      cursor: 40,
      enabled: true,
      notes: [
        { title: 'Groceries', body: 'eggs', color: 'yellow', createdAt: 99 },
        { title: '', body: '' },
      ],
      flight: [{ id: A, base: 5, op: 'old-op', value: null }],
      lang: 'de',
    } as unknown as Workspace;
    const migrated = migrateWorkspace(old);

    expect(migrated).toBe(old);
    expect(migrated).toMatchObject({ schema: 2, cursor: 0, enabled: false, flight: [], notes: [], lang: 'de' });
    expect(migrated.plans[A]).toEqual({ rev: 5, base: null, value: oldItem, pending: expect.stringMatching(UUID) });
    expect(migrated.plans[A]!.pending).not.toBe('old-op');
    expect(migrated.plans[B]).toEqual(clean(item(), 6));

    const ids = Object.keys(migrated.plans);
    expect(ids.slice(0, 3)).toEqual([A, B, SETTINGS_ID]);
    const notes = ids.slice(3).map((id) => migrated.plans[id]!);
    expect(notes.map((entry) => entry.value)).toEqual([
      { kind: 'note', title: 'Groceries', body: 'eggs', createdAt: 0, manualOrder: null },
      { kind: 'note', title: '', body: '', createdAt: 0, manualOrder: null },
    ]);
    expect(notes.every((entry) => entry.rev === 0 && entry.base === null && UUID.test(entry.pending!))).toBe(true);
    expect(migrated.plans[SETTINGS_ID]).toMatchObject({
      rev: 3,
      value: { kind: 'settings', uiLanguage: 'de', timeZone: 'Europe/Berlin' },
      pending: expect.stringMatching(UUID),
    });
  });

  it.each<[string, unknown]>([
    ['a note body that is not text', { notes: [{ title: 'x', body: 5 }] }],
    ['a note that is not an object', { notes: ['text'] }],
    ['notes that are not a list', { notes: {} }],
    ['plans that are not an object', { plans: [], notes: [] }],
    ['a language that is not text', { notes: [], lang: 7 }],
  ])('refuses %s', (_name, payload) => {
    expect(() => migrateWorkspace({ plans: {}, cursor: 0, enabled: false, flight: [], ...(payload as object) } as unknown as Workspace)).toThrow('invalid_backup');
  });
});

describe('openWorkspace', () => {
  it('starts from the empty workspace when nothing is stored', () => {
    expect(openWorkspace(null)).toEqual({ workspace: { ...emptyWorkspace(), schema: 2 }, needsSave: true });
  });

  it('migrates a copy and leaves the stored payload alone', () => {
    const stored = { plans: {}, cursor: 3, enabled: true, notes: [{ title: 't', body: 'b' }], flight: [] };
    const { workspace, needsSave } = openWorkspace(stored);
    expect(needsSave).toBe(true);
    expect(Object.keys(workspace.plans)).toHaveLength(1);
    expect(stored.notes).toHaveLength(1);
  });

  it('migrates a payload handed over in place', () => {
    const stored = { plans: {}, cursor: 3, enabled: true, notes: [{ title: 't', body: 'b' }], flight: [] };
    const { workspace, needsSave } = openWorkspace(stored, true);
    expect(needsSave).toBe(true);
    expect(workspace).toBe(stored);
    expect(workspace).toMatchObject({ schema: 2, cursor: 0, enabled: false, notes: [] });
    expect(Object.keys(workspace.plans)).toHaveLength(1);
  });

  it('needs no save for a current workspace', () => {
    expect(openWorkspace(workspaceOf({ [A]: clean(task()) })).needsSave).toBe(false);
  });

  it('refuses a payload that is not an object', () => {
    expect(() => openWorkspace([])).toThrow('invalid_backup');
  });
});
