import { describe, expect, it } from 'vitest';
import { buildBackup, type BackupRecord } from '../../src/backup/backup';
import { applyBackupRecords, importLocalRecords } from '../../src/backup/merge';
import { SETTINGS_ID, type PlanRecord, type Workspace } from '../../src/model';
import { A, B, C, clean, item, task, workspaceOf } from '../model/fixtures';
import { plainNote, richNote } from './fixtures';

const records = (entries: [string, PlanRecord][]): BackupRecord[] => entries.map(([id, value]) => ({ id, value }));
const liveIds = (workspace: Workspace) => Object.keys(workspace.plans).filter((id) => workspace.plans[id]!.value !== null);

describe('applyBackupRecords', () => {
  it('counts only the records it creates, and stages changed ones in place', () => {
    const workspace = workspaceOf({ [A]: clean(task({ title: 'same' })), [B]: clean(task({ title: 'old' })) });
    const count = applyBackupRecords(
      workspace,
      records([[A, task({ title: 'same' })], [B, task({ title: 'new' })], [C, item()]]),
      true,
      true,
    );
    expect(count).toBe(1);
    expect(workspace.plans[A]!.pending).toBeUndefined();
    expect(workspace.plans[B]).toMatchObject({ rev: 3, value: task({ title: 'new' }) });
    expect(workspace.plans[C]).toMatchObject({ rev: 0, value: item() });
  });

  it('brings a tombstoned record back under a new id, and a second restore lands on it', () => {
    const workspace = workspaceOf({});
    workspace.deleted = { [A]: 4 };
    const backup = records([[A, task({ title: 'gone' })]]);
    expect(applyBackupRecords(workspace, backup, true, true)).toBe(1);
    const restored = workspace.restoredIDs![A]!;
    expect(restored).not.toBe(A);
    expect(workspace.plans[A]).toBeUndefined();
    expect(workspace.plans[restored]!.value).toEqual(task({ title: 'gone' }));
    expect(applyBackupRecords(workspace, backup, true, true)).toBe(0);
    expect(liveIds(workspace)).toEqual([restored]);
  });

  it('brings a record whose deletion is still pending back under its own id and counts it', () => {
    const workspace = workspaceOf({ [A]: { rev: 2, base: task(), value: null, pending: 'op' } });
    expect(applyBackupRecords(workspace, records([[A, task()]]), true, true)).toBe(1);
    expect(workspace.plans[A]).toMatchObject({ rev: 2, value: task() });
  });

  it('leaves a rich note alone, adding a plain copy only when its text changed since', () => {
    const rich = richNote('sun');
    const fromBackup = buildBackup(workspaceOf({ [A]: clean(rich) })).records;
    const unchanged = workspaceOf({ [A]: clean(rich) });
    expect(applyBackupRecords(unchanged, fromBackup, true, true)).toBe(0);
    expect(unchanged.plans[A]!.value).toEqual(rich);
    expect(liveIds(unchanged)).toEqual([A]);

    const edited = workspaceOf({ [A]: clean(richNote('rain')) });
    expect(applyBackupRecords(edited, fromBackup, true, true)).toBe(1);
    expect(edited.plans[A]!.value).toEqual(richNote('rain'));
    const copy = liveIds(edited).find((id) => id !== A)!;
    expect(edited.plans[copy]!.value).toEqual(fromBackup[0]!.value);
    expect(edited.plans[copy]!.value).not.toHaveProperty('document');
  });

  it.each([
    ['an event over a note', plainNote(), item()],
    ['a note over a task', task(), plainNote()],
  ])('refuses %s', (_, current, incoming) => {
    const workspace = workspaceOf({ [A]: clean(current) });
    expect(() => applyBackupRecords(workspace, records([[A, incoming]]), true, true)).toThrow('invalid_backup');
  });

  it('stops on a record awaiting conflict review', () => {
    const workspace = workspaceOf({ [A]: { ...clean(task()), conflict: true } });
    expect(() => applyBackupRecords(workspace, records([[A, task({ title: 'x' })]]), true, true)).toThrow('conflict');
  });

  it('restages a record whose content is equal but whose members are in another order, without counting it', () => {
    const loaded = Object.fromEntries(Object.entries(task()).sort(([a], [b]) => a.localeCompare(b))) as PlanRecord;
    const workspace = workspaceOf({ [A]: clean(loaded) });
    expect(applyBackupRecords(workspace, records([[A, task()]]), true, true)).toBe(0);
    expect(JSON.stringify(workspace.plans[A]!.value)).toBe(JSON.stringify(task()));
    expect(workspace.plans[A]!.pending).toBeDefined();
  });

  it('merges settings over the current ones, and only when asked', () => {
    const workspace = workspaceOf({}, 'Asia/Seoul');
    const backup = records([[SETTINGS_ID, { kind: 'settings', uiLanguage: 'fr' }]]);
    applyBackupRecords(workspace, backup, false, true);
    expect(workspace.plans[SETTINGS_ID]!.pending).toBeUndefined();
    applyBackupRecords(workspace, backup, true, true);
    expect(workspace.plans[SETTINGS_ID]!.value).toEqual({ kind: 'settings', uiLanguage: 'fr', timeZone: 'Asia/Seoul' });
    const pending = workspace.plans[SETTINGS_ID]!.pending;
    applyBackupRecords(workspace, backup, true, true);
    expect(workspace.plans[SETTINGS_ID]!.pending).toBe(pending);
  });

  it('without overwrite keeps every existing record', () => {
    const workspace = workspaceOf({ [A]: clean(task({ title: 'mine' })) });
    expect(applyBackupRecords(workspace, records([[A, task({ title: 'theirs' })], [B, task()]]), false, false)).toBe(1);
    expect(workspace.plans[A]!.value).toEqual(task({ title: 'mine' }));
  });
});

describe('importLocalRecords', () => {
  it('copies every kind but settings, keeps what the account has, and marks the import', () => {
    const local = workspaceOf({ [A]: clean(task({ title: 'local' })), [B]: clean(richNote('sun')), [C]: clean(item()) }, 'Europe/Paris');
    const account = workspaceOf({ [C]: clean(item({ title: 'account' })) });
    expect(importLocalRecords(account, structuredClone(local))).toBe(2);
    expect(account.plans[A]!.value).toEqual(task({ title: 'local' }));
    expect(account.plans[B]!.value).not.toHaveProperty('document');
    expect(account.plans[C]!.value).toEqual(item({ title: 'account' }));
    expect(account.plans[SETTINGS_ID]).toBeUndefined();
    expect(account.imported).toBe(true);
  });

  it('migrates an old local payload first, and with nothing stored only marks the import', () => {
    const account = workspaceOf({});
    expect(importLocalRecords(account, { notes: [{ title: 'old', body: 'text' }] })).toBe(1);
    expect(Object.values(account.plans)[0]!.value).toMatchObject({ kind: 'note', title: 'old', body: 'text' });
    const empty = workspaceOf({});
    expect(importLocalRecords(empty, null)).toBe(0);
    expect(empty).toMatchObject({ plans: {}, imported: true });
  });
});
