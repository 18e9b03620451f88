import { describe, expect, it } from 'vitest';
import { backupText, buildBackup, MAX_BACKUP_FILE, readBackupFile, validateBackup } from '../../src/backup/backup';
import { MAX_TIME, SETTINGS_ID } from '../../src/model';
import { A, B, C, clean, item, task, workspaceOf } from '../model/fixtures';
import { plainNote, richDocument, richNote } from './fixtures';

const valid = (records: unknown[], fields: Record<string, unknown> = {}) => ({
  format: 'mirabont',
  version: 1,
  exportedAt: 1735600000000,
  records,
  ...fields,
});

describe('validateBackup', () => {
  it('rebuilds records with their fields in the fixed order and drops unknown members', () => {
    const stored = { ...item(), stray: 1 };
    const shuffled = Object.fromEntries(Object.entries(stored).reverse());
    const backup = validateBackup({ ...valid([{ id: A, value: shuffled, extra: true }]), extra: 'x' });
    expect(JSON.stringify(backup)).toBe(JSON.stringify(valid([{ id: A, value: item() }])));
  });

  it.each([
    ['version 2', valid([], { version: 2 })],
    ['another format', valid([], { format: 'planner' })],
    ['records that are no list', valid([], { records: {} })],
    ['an element that is no object', valid([null])],
    ['two records under one id', valid([{ id: A, value: task() }, { id: A, value: task({ title: 'x' }) }])],
    ['a settings record under another id', valid([{ id: A, value: { kind: 'settings' } }])],
    ['a record under no record id', valid([{ id: 'A', value: task() }])],
    ['an invalid record', valid([{ id: A, value: task({ title: ' ' }) }])],
    ['exportedAt above the last time value', valid([], { exportedAt: MAX_TIME + 1 })],
    ['exportedAt as text', valid([], { exportedAt: '2025-01-01' })],
    ['an array', []],
    ['null', null],
  ])('refuses %s whole', (_, value) => {
    expect(() => validateBackup(value)).toThrow('invalid_backup');
  });

  it('passes a broken note document on as invalid_document', () => {
    const broken = { ...plainNote(), document: { version: 1, doc: { type: 'doc', content: [{ type: 'script' }] } } };
    expect(() => validateBackup(valid([{ id: A, value: broken }]))).toThrow('invalid_document');
  });

  it('keeps a document without attachments and drops one with attachments, keeping its text', () => {
    const plainRich = { ...plainNote({ body: 'hello' }), document: richDocument('hello', {}) };
    const backup = validateBackup(valid([{ id: A, value: plainRich }, { id: B, value: richNote('sun', { photo: C }) }]));
    expect(backup.records[0]!.value).toEqual(plainRich);
    expect(backup.records[1]!.value).not.toHaveProperty('document');
    expect(backup.records[1]!.value).toMatchObject({ title: 'Trip', body: 'sun\nbeach.png', manualOrder: 3 });
  });
});

describe('buildBackup', () => {
  it('takes every live entry in order, pending changes and conflicts included, upgrading old items', () => {
    const legacy = { kind: 'todo', title: 'Old', at: null, done: false, group: 'work', createdAt: 5, manualOrder: null };
    const workspace = workspaceOf({
      [A]: clean(task({ title: 'kept' })),
      [B]: { rev: 2, base: task(), value: null, pending: 'p' },
      [C]: { rev: 1, base: null, value: legacy as never, conflict: true },
    });
    workspace.plans[SETTINGS_ID] = { rev: 0, base: null, value: { kind: 'settings', timeZone: 'Asia/Seoul' }, pending: 'q' };
    const backup = buildBackup(workspace, 1234);
    expect(backup.exportedAt).toBe(1234);
    expect(backup.records.map((r) => r.id)).toEqual([A, C, SETTINGS_ID]);
    expect(backup.records[1]!.value).toMatchObject({ title: 'Old', hasTime: false, recurrence: 'none', subtasks: [] });
  });

  it('writes a file text that reads back to the same backup', async () => {
    const backup = buildBackup(workspaceOf({ [A]: clean(item()), [B]: clean(richNote('sun')) }), 99);
    const text = backupText(backup);
    expect(text).toContain('\n  "format": "mirabont",');
    expect(await readBackupFile(new Blob([text]))).toEqual(backup);
  });
});

describe('readBackupFile', () => {
  it('refuses a file over 64 MiB without reading it', async () => {
    const file = { size: MAX_BACKUP_FILE + 1, text: () => Promise.reject(new Error('read')) };
    await expect(readBackupFile(file)).rejects.toThrow('invalid_backup');
  });

  it('reports text that is no JSON as a syntax error', async () => {
    await expect(readBackupFile(new Blob(['{"format":']))).rejects.toBeInstanceOf(SyntaxError);
  });
});
