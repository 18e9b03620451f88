// The backup document: every live record of a workspace as one JSON object, built for a file
// or for the e-mailed planner export, and checked strictly when read back. A note whose
// document refers to attachments travels without its document (its body keeps the plain text):
// backups never carry attachment bytes, so such a document could not be restored whole.
import {
  attachmentInventory, fail, isEventOrTodo, isTimeValue, upgradeItem, validateRecord, type PlanRecord, type Workspace,
} from '../model';
import { hasOwn, isObject } from '../model/values';

export const BACKUP_FORMAT = 'mirabont';
export const BACKUP_VERSION = 1;
export const MAX_BACKUP_FILE = 67108864;

export interface BackupRecord {
  id: string;
  value: PlanRecord;
}

export interface Backup {
  format: typeof BACKUP_FORMAT;
  version: typeof BACKUP_VERSION;
  exportedAt: number;
  records: BackupRecord[];
}

// Checks a parsed backup and rebuilds it from its valid parts only; raises `invalid_backup`, or
// `invalid_document` from a note's document.
export function validateBackup(value: unknown): Backup {
  if (!isObject(value) || value.format !== BACKUP_FORMAT || value.version !== BACKUP_VERSION) fail('invalid_backup');
  if (!Array.isArray(value.records)) fail('invalid_backup');
  const seen = new Set<string>();
  const records = (value.records as unknown[]).map((element): BackupRecord => {
    if (!isObject(element)) fail('invalid_backup');
    const record = validateRecord(element.id, element.value);
    const rebuilt = record.value;
    if (rebuilt.kind === 'note' && rebuilt.document && attachmentInventory(rebuilt.document).length > 0) {
      delete rebuilt.document;
    }
    if (seen.has(record.id)) fail('invalid_backup');
    seen.add(record.id);
    return record;
  });
  if (!isTimeValue(value.exportedAt)) fail('invalid_backup');
  return { format: BACKUP_FORMAT, version: BACKUP_VERSION, exportedAt: value.exportedAt, records };
}

// Every entry whose value is not null, in the order of `plans`: pending changes and the local
// side of conflicts included.
export function buildBackup(workspace: Workspace, now: number = Date.now()): Backup {
  const records: { id: string; value: unknown }[] = [];
  for (const id of Object.keys(workspace.plans)) {
    if (!hasOwn(workspace.plans, id)) continue;
    const value = workspace.plans[id]?.value;
    if (value === null || value === undefined) continue;
    records.push({ id, value: isEventOrTodo(value) ? upgradeItem(value) : value });
  }
  return validateBackup({ format: BACKUP_FORMAT, version: BACKUP_VERSION, exportedAt: now, records });
}

// The text of a backup file: indented by two spaces.
export function backupText(backup: Backup): string {
  return JSON.stringify(backup, null, 2);
}

// Reads a chosen file; a JSON syntax error passes through as the SyntaxError it is.
export async function readBackupFile(file: Pick<Blob, 'size' | 'text'>): Promise<Backup> {
  if (file.size > MAX_BACKUP_FILE) fail('invalid_backup');
  return validateBackup(JSON.parse(await file.text()));
}
