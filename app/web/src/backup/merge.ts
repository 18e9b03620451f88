// Merging backup records into a workspace (a restore, or the import of the signed-out items).
// Runs on the commit's draft: any error leaves the draft unsaved, so a merge lands whole or not
// at all. A record deleted for good here (tombstoned) comes back under a new id, remembered in
// `restoredIDs` so that restoring the same backup again lands on that same record.
import {
  entryOf, fail, isEventOrTodo, newId, openWorkspace, SETTINGS_ID, settingsOf, stageEdit, validateRecord,
  type PlanRecord, type Workspace,
} from '../model';
import { hasOwn } from '../model/values';
import { buildBackup, type BackupRecord } from './backup';

function isNoteWithDocument(value: PlanRecord): boolean {
  return value.kind === 'note' && hasOwn(value, 'document');
}

function targetOf(workspace: Workspace, id: string): string {
  const restored = workspace.restoredIDs;
  const target = restored && hasOwn(restored, id) ? restored[id]! : id;
  if (!workspace.deleted || !hasOwn(workspace.deleted, target)) return target;
  const fresh = newId();
  workspace.restoredIDs = { ...restored, [id]: fresh };
  return fresh;
}

// Returns the number of records created.
export function applyBackupRecords(
  workspace: Workspace,
  records: readonly BackupRecord[],
  applySettings: boolean,
  overwrite: boolean,
): number {
  let created = 0;
  for (const record of records) {
    if (record.value.kind === 'settings') {
      if (!applySettings) continue;
      const current = settingsOf(workspace);
      const merged = validateRecord(SETTINGS_ID, { ...current, ...record.value }).value;
      if (JSON.stringify(merged) !== JSON.stringify(current)) stageEdit(workspace, SETTINGS_ID, merged);
      continue;
    }
    const target = targetOf(workspace, record.id);
    const current = entryOf(workspace, target)?.value ?? null;
    if (current && overwrite && isNoteWithDocument(current) && record.value.kind === 'note' && !isNoteWithDocument(record.value)) {
      // The backup lost this note's document with its attachments: never flatten the rich
      // note; keep a changed plain copy beside it instead.
      const note = record.value;
      if (current.kind === 'note' && (current.title !== note.title || current.body !== note.body)) {
        stageEdit(workspace, newId(), note);
        created += 1;
      }
      continue;
    }
    if (current && !overwrite) continue;
    if (current && isEventOrTodo(current) !== isEventOrTodo(record.value)) fail('invalid_backup');
    if (current && JSON.stringify(current) === JSON.stringify(record.value)) continue;
    stageEdit(workspace, target, record.value);
    if (!current) created += 1;
  }
  return created;
}

// The import of the signed-out items: the local profile's stored workspace (or null) merged
// without settings and without overwriting; marks the workspace imported either way.
export function importLocalRecords(workspace: Workspace, localData: unknown): number {
  let created = 0;
  if (localData !== null && localData !== undefined) {
    const local = openWorkspace(localData).workspace;
    created = applyBackupRecords(workspace, buildBackup(local).records, false, false);
  }
  workspace.imported = true;
  return created;
}
