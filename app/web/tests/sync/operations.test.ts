import { freeze, produce } from 'immer';
import { beforeAll, describe, expect, it } from 'vitest';
import { translator, type Translator } from '../../src/i18n';
import { emptyWorkspace, type PlanEntry, type PlanRecord, type Workspace } from '../../src/model';
import {
  applyExchange, fillBatch, isOversize, isSendable, isSettled, mergeRow, resolveConflict, sameJson, sameRecord, sameValue,
  tombstone, useRichWire, versionLabel,
} from '../../src/sync';
import { loadTables } from '../i18n/loaded-tables';
import { A, ASSET, B, C, allDay, clean, item, note, pending, received, richDoc, task, workspaceOf } from './fixtures';

const enabled = (plans: Record<string, PlanEntry>, extra: Partial<Workspace> = {}): Workspace => ({
  ...workspaceOf(plans),
  enabled: true,
  ...extra,
});

// A note whose JSON text is exactly `bytes` long in UTF-8, its body made of two-byte letters.
function noteOfBytes(bytes: number) {
  const overhead = JSON.stringify(note({ body: '' })).length;
  const odd = (bytes - overhead) % 2;
  return note({ body: 'é'.repeat(Math.floor((bytes - overhead) / 2)) + 'a'.repeat(odd) });
}

describe('comparing and measuring records', () => {
  const subtasks = [{ id: 's1', title: 'Buy', is_done: false }];
  it.each<[string, unknown, unknown, boolean]>([
    ['both null', null, null, true],
    ['both absent', undefined, undefined, true],
    ['null and absent', null, undefined, false],
    ['null and a record', null, task(), false],
    ['the same fields in another top-level order', task(), received(task()), true],
    ['a nested object in another member order', task({ subtasks }), received(task({ subtasks })), true],
    ['nested lists in another order', task({ subtasks: [...subtasks, { id: 's2', title: 'Pay', is_done: false }] }),
      task({ subtasks: [{ id: 's2', title: 'Pay', is_done: false }, ...subtasks] }), false],
    ['a changed nested value', task({ subtasks }), received(task({ subtasks: [{ ...subtasks[0]!, is_done: true }] })), false],
    ['an old-format item and its upgraded form', { kind: 'todo', title: 'Old', at: null, done: false, group: 'work' },
      { kind: 'todo', title: 'Old', at: null, done: false, group: 'work', hasTime: false, day: null, recurrence: 'none',
        createdAt: 0, reminders: null, subtasks: [], manualOrder: null, calendarOrder: null, listId: null }, true],
    ['an absent field and a null one', note(), { ...note(), document: null }, false],
    ['a changed field', task(), task({ done: true }), false],
  ])('sameRecord: %s', (_, a, b, expected) => {
    expect(sameRecord(a, b)).toBe(expected);
    expect(sameRecord(b, a)).toBe(expected);
  });

  it('sameJson tells member order apart', () => {
    expect(sameJson(task(), task())).toBe(true);
    expect(sameJson(task(), received(task()))).toBe(false);
  });

  it.each<[string, unknown, unknown, boolean]>([
    ['members in another order, deep down', { doc: { type: 'doc', attrs: { a: 1, b: [{ x: 1, y: 2 }] } } },
      { doc: { attrs: { b: [{ y: 2, x: 1 }], a: 1 }, type: 'doc' } }, true],
    ['a list in another order', [1, 2], [2, 1], false],
    ['a member more', { a: 1 }, { a: 1, b: null }, false],
    ['numeric member names', { 10: 'a', 9: 'b' }, { 9: 'b', 10: 'a' }, true],
    // JSON may carry a member of this name; it must count like any other.
    ['a "__proto__" member against none', JSON.parse('{"__proto__": {"x": 1}, "a": 1}'), { a: 1 }, false],
    ['two different "__proto__" members', JSON.parse('{"__proto__": {"x": 1}}'), JSON.parse('{"__proto__": {"x": 2}}'), false],
    ['plain values', 'a', 'a', true],
  ])('sameValue: %s', (_, a, b, expected) => {
    expect(sameValue(a, b)).toBe(expected);
    expect(sameValue(b, a)).toBe(expected);
  });

  it('a record is oversize from 1048577 bytes of UTF-8, not UTF-16 units', () => {
    const limit = noteOfBytes(1048576);
    const over = noteOfBytes(1048577);
    expect(new TextEncoder().encode(JSON.stringify(over)).length).toBe(1048577);
    expect(JSON.stringify(over).length).toBeLessThan(1048576);
    expect(isOversize(limit)).toBe(false);
    expect(isOversize(over)).toBe(true);
  });
});

describe('which entries travel', () => {
  const staged = { [ASSET]: { id: ASSET, name: 'cat.png', image: true, data: 'iVBOR' } };
  it.each<[string, PlanEntry, Partial<Workspace>, boolean]>([
    ['a pending event', pending(item()), {}, true],
    ['a clean event', clean(item()), {}, false],
    ['an entry in conflict', { rev: 2, base: null, value: item(), conflict: true }, {}, false],
    ['a pending record over the size limit', pending(noteOfBytes(1048577)), {}, false],
    ['a pending deletion', pending(null, { rev: 4 }), {}, true],
    ['a plain note on the plain exchange', pending(note()), {}, true],
    ['a rich note on the plain exchange', pending(note({ document: richDoc() })), {}, false],
    ['a rich note on the rich exchange', pending(note({ document: richDoc() })), { wireVersion: 3 }, true],
    ['a rich note whose attachment is still staged', pending(note({ document: richDoc(ASSET) })), { wireVersion: 3, assets: staged }, false],
    ['a rich note whose attachment was uploaded', pending(note({ document: richDoc(ASSET) })), { wireVersion: 3, assets: {} }, true],
  ])('isSendable: %s', (_, entry, extra, expected) => {
    expect(isSendable(enabled({ [A]: entry }, extra), entry)).toBe(expected);
  });

  it.each<[string, Partial<Workspace>, boolean]>([
    ['nothing left', {}, true],
    ['more rows waiting', { more: true }, false],
    ['a batch in flight', { flight: [{ id: A, base: 0, op: 'x', value: null }] }, false],
    ['a pending entry', { plans: { [A]: pending(task()) } }, false],
    ['a conflict', { plans: { [A]: { rev: 1, base: null, value: task(), conflict: true } } }, false],
  ])('isSettled: %s', (_, extra, expected) => {
    expect(isSettled({ ...enabled({ [B]: clean(task()) }), ...extra })).toBe(expected);
  });
});

describe('fillBatch', () => {
  const ids = Array.from({ length: 26 }, (_, i) => `00000000-0000-4000-8000-${String(i + 10).padStart(12, '0')}`);

  it('sends 26 small records as 25 and then 1, in plans order', () => {
    const plans: Record<string, PlanEntry> = {};
    for (const id of [...ids].reverse()) plans[id] = pending(task({ title: id }));
    const workspace = enabled(plans);
    expect(fillBatch(workspace)).toBe(true);
    expect(workspace.flight.map((edit) => edit.id)).toEqual([...ids].reverse().slice(0, 25));
    applyExchange(workspace, { enabled: true, ack: workspace.flight.map((e, i) => ({ id: e.id, op: e.op, rev: i + 1 })), rows: [], conflicts: [], cursor: 25 });
    fillBatch(workspace);
    expect(workspace.flight.map((edit) => edit.id)).toEqual([ids[0]]);
  });

  it('stops at the byte budget: the entry that overflows and every later one wait', () => {
    const big = () => pending(noteOfBytes(900_000));
    const workspace = enabled({ [A]: big(), [B]: big(), [C]: big(), 'dddddddd-dddd-4ddd-8ddd-dddddddddddd': pending(task()) });
    fillBatch(workspace);
    expect(workspace.flight.map((edit) => edit.id)).toEqual([A, B]);
  });

  it('freezes upgraded events and tasks with the entry revision and operation id', () => {
    const old = { kind: 'event', title: 'Old', at: 5000, done: false, group: 'work' } as never;
    const workspace = enabled({ [A]: { rev: 7, base: old, value: old, pending: 'op-a' }, [B]: clean(task()) });
    fillBatch(workspace);
    expect(workspace.flight).toEqual([{ id: A, base: 7, op: 'op-a', value: expect.objectContaining({ hasTime: true, createdAt: 5000 }) }]);
    expect(Object.keys(workspace.flight[0]!)).toEqual(['id', 'base', 'op', 'value']);
  });

  it('leaves an unanswered batch as it is, and refuses while sync is not enabled', () => {
    const flight = [{ id: A, base: 0, op: 'old-op', value: task() }];
    const workspace = enabled({ [A]: pending(task({ title: 'newer' })), [B]: pending(task()) }, { flight });
    expect(fillBatch(workspace)).toBe(false);
    expect(workspace.flight).toEqual(flight);
    expect(() => fillBatch(workspaceOf({ [A]: pending(task()) }))).toThrow('disabled');
  });
});

describe('applyExchange', () => {
  const inFlight = () => {
    const workspace = enabled({ [A]: pending(task({ title: 'a' }), { rev: 2, base: task() }), [B]: pending(task({ title: 'b' })) }, { cursor: 5 });
    fillBatch(workspace);
    return workspace;
  };
  const ackOf = (workspace: Workspace, i: number, rev: number) => ({ id: workspace.flight[i]!.id, op: workspace.flight[i]!.op, rev });

  it('acknowledged edits become clean at their new revision; the workspace settles', () => {
    const workspace = inFlight();
    applyExchange(workspace, { enabled: true, ack: [ackOf(workspace, 0, 6), ackOf(workspace, 1, 7)], rows: [], conflicts: [], cursor: 7, more: false }, 42);
    expect(workspace.plans[A]).toEqual({ rev: 6, base: task({ title: 'a' }), value: task({ title: 'a' }) });
    expect(workspace.plans[B]).toEqual({ rev: 7, base: task({ title: 'b' }), value: task({ title: 'b' }) });
    expect(workspace).toMatchObject({ cursor: 7, more: false, flight: [], lastSync: 42 });
  });

  // In the page the exchange runs on a copy-on-write draft of the frozen workspace.
  it.each<[string, (workspace: Workspace, change: (draft: Workspace) => void) => Workspace]>([
    ['in place', (workspace, change) => (change(workspace), workspace)],
    ['on a draft of the frozen workspace', (workspace, change) => produce(freeze(workspace, true), change)],
  ])('an acknowledgement for an entry changed again keeps the newer change pending on the new revision (%s)', (_, apply) => {
    const workspace = inFlight();
    workspace.plans[A] = { ...workspace.plans[A]!, value: task({ title: 'typed meanwhile' }), pending: 'newer' };
    const acks = [ackOf(workspace, 0, 6), ackOf(workspace, 1, 7)];
    const next = apply(workspace, (draft) => applyExchange(draft, { enabled: true, ack: acks, rows: [], conflicts: [], cursor: 7 }));
    expect(next.plans[A]).toEqual({ rev: 6, base: task({ title: 'a' }), value: task({ title: 'typed meanwhile' }), pending: 'newer' });
    expect(next.lastSync).toBeUndefined();
  });

  it('an acknowledged deletion leaves a tombstone', () => {
    const workspace = enabled({ [A]: pending(null, { rev: 3, base: task() }) }, { deleted: { [A]: 1 } });
    fillBatch(workspace);
    applyExchange(workspace, { enabled: true, ack: [ackOf(workspace, 0, 9)], rows: [], conflicts: [], cursor: 9 });
    expect(workspace.plans).toEqual({});
    expect(workspace.deleted).toEqual({ [A]: 9 });
  });

  it('a refused edit listed among the conflicts is merged from there', () => {
    const workspace = inFlight();
    const theirs = received(task({ title: 'theirs' }));
    applyExchange(workspace, { enabled: true, ack: [ackOf(workspace, 1, 7)], rows: [], conflicts: [{ id: A, rev: 6, value: theirs }], cursor: 7 });
    expect(workspace.plans[A]).toEqual({ rev: 6, base: theirs, value: task({ title: 'a' }), conflict: true });
  });

  it.each<[string, (w: Workspace) => unknown, string]>([
    ['an edit neither acknowledged nor in conflict', (w) => ({ enabled: true, ack: [ackOf(w, 0, 6)], rows: [], conflicts: [], cursor: 7 }), 'missing_receipt'],
    ['an acknowledgement with another operation id', (w) => ({ enabled: true, ack: [ackOf(w, 0, 6), { ...ackOf(w, 1, 7), op: 'other' }], rows: [], conflicts: [], cursor: 7 }), 'missing_receipt'],
    ['no cursor', (w) => ({ enabled: true, ack: [ackOf(w, 0, 6), ackOf(w, 1, 7)], rows: [], conflicts: [] }), 'cursor'],
    ['a cursor lower than ours', (w) => ({ enabled: true, ack: [ackOf(w, 0, 6), ackOf(w, 1, 7)], rows: [], conflicts: [], cursor: 4 }), 'cursor'],
    ['a fractional cursor', (w) => ({ enabled: true, ack: [ackOf(w, 0, 6), ackOf(w, 1, 7)], rows: [], conflicts: [], cursor: 5.5 }), 'cursor'],
    ['a cursor beyond 2^53 - 1', (w) => ({ enabled: true, ack: [ackOf(w, 0, 6), ackOf(w, 1, 7)], rows: [], conflicts: [], cursor: 2 ** 53 }), 'cursor'],
    ['no conflicts list', (w) => ({ enabled: true, ack: [ackOf(w, 0, 6), ackOf(w, 1, 7)], rows: [], cursor: 7 }), 'invalid_response'],
    ['no ack list for a batch with edits', () => ({ enabled: true, rows: [], conflicts: [], cursor: 7 }), 'invalid_response'],
    ['a row under a name that is no record id', (w) => ({ enabled: true, ack: [ackOf(w, 0, 6), ackOf(w, 1, 7)], rows: [{ id: '__proto__', rev: 8, value: {} }], conflicts: [], cursor: 8 }), 'invalid_response'],
  ])('%s is refused and changes nothing', (_, reply, code) => {
    const workspace = inFlight();
    const before = structuredClone(workspace);
    expect(() => applyExchange(workspace, reply(workspace))).toThrow(code);
    expect(workspace).toEqual(before);
  });
});

describe('mergeRow', () => {
  type Case = [string, PlanEntry | undefined, { rev: number; value: unknown }, boolean, (entry: PlanEntry | undefined, w: Workspace) => void];
  const base = task({ title: 'Call', subtasks: [] });
  const timed = item({ at: Date.UTC(2025, 2, 4, 9) });
  const theirs = <T>(record: T): T => received(record);
  const buy = { id: 's1', title: 'Buy', is_done: false };
  const pay = { id: 's2', title: 'Pay', is_done: false };
  const home = { id: 1, name: 'Home', color: 2 };
  const work = { id: 2, name: 'Work', color: 0 };
  const settings = (fields: Record<string, unknown>) => ({ kind: 'settings', ...fields }) as PlanRecord;

  it.each<Case>([
    ['a remote title change and a local completion merge into one pending record',
      { rev: 2, base, value: task({ title: 'Call', done: true }), pending: 'mine' },
      { rev: 3, value: theirs(task({ title: 'Call mum' })) }, false,
      (entry) => {
        expect(entry).toMatchObject({ rev: 3, base: theirs(task({ title: 'Call mum' })) });
        expect(sameRecord(entry!.value, task({ title: 'Call mum', done: true }))).toBe(true);
        expect(entry!.pending).toMatch(/^[0-9a-f-]{36}$/);
        expect(entry!.pending).not.toBe('mine');
      }],
    ['the same change on both sides merges clean',
      { rev: 2, base, value: task({ title: 'Call', done: true }), pending: 'mine' },
      { rev: 3, value: theirs(task({ title: 'Call', done: true, group: 'work' })) }, false,
      (entry) => {
        expect(entry!.pending).toBeUndefined();
        expect(sameRecord(entry!.value, task({ title: 'Call', done: true, group: 'work' }))).toBe(true);
      }],
    // The base and the row came through `load` and `request`, members in key order at every
    // depth; the local version was rebuilt by validation, in record order.
    ['a local completion and a remote subtask addition merge without a conflict',
      { rev: 2, base: received(task({ subtasks: [buy] })), value: task({ done: true, subtasks: [buy] }), pending: 'mine' },
      { rev: 3, value: theirs(task({ subtasks: [buy, pay] })) }, false,
      (entry) => {
        expect(entry!.conflict).toBeUndefined();
        expect(sameRecord(entry!.value, task({ done: true, subtasks: [buy, pay] }))).toBe(true);
        expect(entry!.pending).toMatch(/^[0-9a-f-]{36}$/);
      }],
    ['a local time zone and a remote task list addition merge without a conflict',
      { rev: 2, base: received(settings({ lists: [home] })), value: settings({ lists: [home], timeZone: 'Asia/Seoul' }), pending: 'mine' },
      { rev: 3, value: theirs(settings({ lists: [home, work] })) }, false,
      (entry) => {
        expect(entry!.conflict).toBeUndefined();
        expect(entry!.value).toMatchObject({ timeZone: 'Asia/Seoul', lists: [home, work] });
      }],
    ['a local note title and a remote document change merge without a conflict',
      { rev: 2, base: received(note({ document: richDoc() })), value: note({ title: 'Renamed', document: richDoc() }), pending: 'mine' },
      { rev: 3, value: theirs(note({ document: richDoc(ASSET) })) }, false,
      (entry) => {
        expect(entry!.conflict).toBeUndefined();
        expect(entry!.value).toMatchObject({ title: 'Renamed', document: received(richDoc(ASSET)) });
      }],
    ['a local subtask change and a remote subtask addition still conflict',
      { rev: 2, base: received(task({ subtasks: [buy] })), value: task({ subtasks: [{ ...buy, is_done: true }] }), pending: 'mine' },
      { rev: 3, value: theirs(task({ subtasks: [buy, pay] })) }, false,
      (entry) => expect(entry).toMatchObject({ rev: 3, value: task({ subtasks: [{ ...buy, is_done: true }] }), conflict: true })],
    ['different changes of `at` conflict',
      { rev: 2, base: timed, value: item({ at: Date.UTC(2025, 2, 4, 10) }), pending: 'mine' },
      { rev: 3, value: theirs(item({ at: Date.UTC(2025, 2, 4, 11) })) }, false,
      (entry) => expect(entry).toEqual({ rev: 3, base: theirs(item({ at: Date.UTC(2025, 2, 4, 11) })), value: item({ at: Date.UTC(2025, 2, 4, 10) }), conflict: true })],
    ['a remote `at` and a local `day` conflict: the time fields are one group',
      { rev: 2, base: timed, value: allDay('2025-03-05'), pending: 'mine' },
      { rev: 3, value: theirs(item({ at: Date.UTC(2025, 2, 4, 11) })) }, false,
      (entry) => expect(entry!.conflict).toBe(true)],
    // The base came from the service, so its document lists members in key order like the row's.
    ['a field that local removed is absent from the merge',
      { rev: 2, base: received(note({ document: richDoc() })), value: note({ body: 'plain now' }), pending: 'mine' },
      { rev: 3, value: theirs(note({ document: richDoc(), title: 'Renamed' })) }, false,
      (entry) => {
        expect(entry!.value).not.toHaveProperty('document');
        expect(entry!.value).toMatchObject({ title: 'Renamed', body: 'plain now' });
      }],
    ['a remote deletion of a changed record conflicts with no base',
      { rev: 2, base, value: task({ title: 'Mine' }), pending: 'mine' },
      { rev: 3, value: null }, true,
      (entry) => expect(entry).toEqual({ rev: 3, base: null, value: task({ title: 'Mine' }), conflict: true })],
    ['records of different kinds conflict',
      { rev: 2, base: note(), value: note({ title: 'Mine' }), pending: 'mine' },
      { rev: 3, value: theirs(task()) }, false,
      (entry) => expect(entry!.conflict).toBe(true)],
    ['a new version for an entry already in conflict keeps the local side',
      { rev: 3, base: task({ title: 'theirs' }), value: task({ title: 'Mine' }), conflict: true },
      { rev: 5, value: theirs(task({ title: 'theirs again' })) }, false,
      (entry) => expect(entry).toEqual({ rev: 5, base: theirs(task({ title: 'theirs again' })), value: task({ title: 'Mine' }), conflict: true })],
    ['a clean entry takes the remote version',
      clean(base, 2), { rev: 3, value: theirs(task({ title: 'New' })) }, false,
      (entry) => expect(entry).toEqual(clean(theirs(task({ title: 'New' })), 3))],
    ['a pending change equal to the remote version becomes clean',
      { rev: 2, base, value: task({ title: 'Same' }), pending: 'mine' }, { rev: 4, value: theirs(task({ title: 'Same' })) }, false,
      (entry) => expect(entry).toEqual(clean(theirs(task({ title: 'Same' })), 4))],
    ['an older row is ignored',
      { rev: 5, base, value: task({ title: 'Mine' }), pending: 'mine' }, { rev: 4, value: theirs(task({ title: 'Old' })) }, false,
      (entry) => expect(entry).toEqual({ rev: 5, base, value: task({ title: 'Mine' }), pending: 'mine' })],
    ['a row that repeats the known version is ignored',
      { rev: 5, base, value: task({ title: 'Mine' }), pending: 'mine' }, { rev: 5, value: theirs(base) }, false,
      (entry) => expect(entry!.pending).toBe('mine')],
    ['a remote deletion of a clean record tombstones it',
      clean(base, 2), { rev: 6, value: null }, false,
      (entry, w) => {
        expect(entry).toBeUndefined();
        expect(w.deleted).toEqual({ [A]: 6 });
      }],
  ])('%s', (_, entry, row, fromConflicts, check) => {
    const workspace = enabled(entry ? { [A]: entry } : {});
    mergeRow(workspace, { id: A, ...row } as never, fromConflicts);
    check(workspace.plans[A], workspace);
  });

  it.each<[string, number, number | undefined, Partial<Workspace>, boolean]>([
    ['a row older than the tombstone', 4, 5, {}, false],
    ['a row at the tombstone revision', 5, 5, {}, false],
    ['a row above the tombstone', 6, 5, {}, true],
    ['a rich note at the tombstone revision on the plain exchange', 5, 5, { richRow: true } as never, false],
    ['a rich note at the tombstone revision on the rich exchange', 5, 5, { richRow: true, wireVersion: 3 } as never, true],
    ['a new id', 1, undefined, {}, true],
  ])('tombstones: %s', (_, rev, dead, extra, taken) => {
    const { richRow, ...rest } = extra as { richRow?: boolean };
    const workspace = enabled({}, { ...rest, deleted: dead === undefined ? {} : { [A]: dead } });
    const value = richRow ? received(note({ document: richDoc() })) : received(task());
    mergeRow(workspace, { id: A, rev, value }, false);
    expect(workspace.plans[A] !== undefined).toBe(taken);
    expect(workspace.deleted![A]).toBe(taken ? undefined : dead);
  });

  it('a remote version replaces an entry in its place; a new id goes to the end', () => {
    const workspace = enabled({ [A]: clean(task(), 1), [B]: clean(task(), 1) });
    mergeRow(workspace, { id: C, rev: 3, value: task() }, false);
    mergeRow(workspace, { id: A, rev: 2, value: task({ title: 'x' }) }, false);
    expect(Object.keys(workspace.plans)).toEqual([A, B, C]);
  });
});

describe('resolveConflict', () => {
  const conflictOn = (base: PlanEntry['base']) => enabled({ [A]: { rev: 6, base, value: task({ title: 'Mine' }), conflict: true } }, { deleted: {} });

  it('keeping mine sends it on top of the service revision; keeping theirs takes the service version', () => {
    const mine = conflictOn(task({ title: 'Theirs' }));
    resolveConflict(mine, A, true);
    expect(mine.plans[A]).toMatchObject({ rev: 6, base: task({ title: 'Theirs' }), value: task({ title: 'Mine' }), conflict: false });
    expect(isSendable(mine, mine.plans[A])).toBe(true);
    const theirs = conflictOn(task({ title: 'Theirs' }));
    resolveConflict(theirs, A, false);
    expect(theirs.plans[A]).toEqual(clean(task({ title: 'Theirs' }), 6));
  });

  it('"Save a copy" of a record the service deleted stages it under a new id and tombstones the old one', () => {
    const workspace = conflictOn(null);
    resolveConflict(workspace, A, true);
    const copy = workspace.restoredIDs![A]!;
    expect(copy).not.toBe(A);
    expect(workspace.plans[copy]).toMatchObject({ rev: 0, base: null, value: task({ title: 'Mine' }) });
    expect(workspace.plans[copy]!.pending).toBeDefined();
    expect(workspace.plans[A]).toBeUndefined();
    expect(workspace.deleted).toEqual({ [A]: 6 });
  });

  it('accepting the deletion only tombstones; an entry not in conflict is refused', () => {
    const workspace = conflictOn(null);
    resolveConflict(workspace, A, false);
    expect(workspace.plans).toEqual({});
    expect(workspace.deleted).toEqual({ [A]: 6 });
    expect(workspace.restoredIDs).toBeUndefined();
    expect(() => resolveConflict(enabled({ [A]: pending(task()) }), A, true)).toThrow('conflict');
    expect(() => resolveConflict(enabled({}), A, false)).toThrow('conflict');
  });
});

describe('small operations', () => {
  it('tombstone keeps the highest revision', () => {
    const workspace = enabled({ [A]: clean(task()) }, { deleted: { [A]: 9 } });
    tombstone(workspace, A, 4);
    expect(workspace.deleted).toEqual({ [A]: 9 });
    tombstone(workspace, B, 2);
    expect(workspace.deleted).toEqual({ [A]: 9, [B]: 2 });
    expect(workspace.plans).toEqual({});
  });

  it('useRichWire starts the cursor over once and then reports nothing to do', () => {
    const workspace = { ...emptyWorkspace(), cursor: 40, more: false };
    expect(useRichWire(workspace)).toBe(true);
    expect(workspace).toMatchObject({ wireVersion: 3, cursor: 0, more: true });
    expect(useRichWire(workspace)).toBe(false);
  });
});

describe('versionLabel', () => {
  beforeAll(() => loadTables(['de']));
  const english = translator('en');
  const german = translator('de');
  it.each<[string, Parameters<typeof versionLabel>[0], Translator, string]>([
    ['a timed event in the reference zone', item({ title: 'Dentist', at: Date.UTC(2025, 2, 4, 15, 30) }), english, 'Dentist · 2025-03-04 16:30'],
    ['an all-day event', allDay('2025-03-05', { title: 'Trip' }), english, 'Trip · 2025-03-05 00:00'],
    ['an undated open task', task({ title: 'Call' }), english, 'Call · Open'],
    ['an undated completed task', task({ title: 'Call', done: true }), english, 'Call · Done'],
    ['a note', note({ title: 'Ideas' }), english, 'Ideas'],
    ['the settings', { kind: 'settings' }, english, 'Preferences'],
    ['no version', null, english, 'Deleted'],
    // In another language only the fixed words change; what the user wrote stays as written,
    // also when it happens to be one of the page's own English texts.
    ['an undated completed task, in German', task({ title: 'Miete', done: true }), german, 'Miete · Erledigt'],
    ['an undated open task titled like a key, in German', task({ title: 'Done' }), german, 'Done · Offen'],
    ['a timed event titled like a key, in German', item({ title: 'Calendar', at: Date.UTC(2025, 2, 4, 15, 30) }), german, 'Calendar · 2025-03-04 16:30'],
    ['a note titled like a key, in German', note({ title: 'Notes' }), german, 'Notes'],
    ['the settings, in German', { kind: 'settings' }, german, 'Einstellungen'],
    ['no version, in German', null, german, 'Gelöscht'],
  ])('%s', (_, record, t, label) => {
    expect(versionLabel(record, 'Europe/Berlin', t)).toBe(label);
  });
});
