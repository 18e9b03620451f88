// Applying one exchange reply: acknowledgements first, then the changed rows, then the
// service's versions of refused edits. It runs inside a commit, so a raised error saves
// nothing and the frozen batch is sent again by the next run.
import { entryOf, isRecordId, type Workspace } from '../model';
import { isObject, type JsonObject } from '../model/values';
import { isSettled, tombstone } from './entries';
import { syncFail } from './errors';
import { mergeRow, type RemoteRow } from './merge';

export interface Ack {
  id: string;
  op: string;
  rev: number;
}

export interface ExchangeReply {
  enabled: boolean;
  ack?: Ack[];
  rows: RemoteRow[];
  conflicts?: RemoteRow[];
  cursor: number;
  more?: boolean;
}

const isRevision = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;

// A row the engine can apply: a record id (never a name like "__proto__"), a revision, and a
// record or null. Anything else is a broken reply, not data.
function isRow(value: unknown): value is RemoteRow {
  if (!isObject(value)) return false;
  return isRecordId(value.id) && isRevision(value.rev) && (value.value === null || isObject(value.value));
}

function isAck(value: unknown): value is Ack {
  return isObject(value) && typeof value.id === 'string' && typeof value.op === 'string' && isRevision(value.rev);
}

function listOf<T>(reply: JsonObject, field: string, valid: (value: unknown) => value is T, required: boolean): T[] {
  const list = reply[field];
  if (list === undefined && !required) return [];
  if (!Array.isArray(list) || !list.every(valid)) syncFail('invalid_response');
  return list as T[];
}

// Every reply carries `rows`; a reply about to be applied also `conflicts`, and `ack` when the
// batch held edits.
export function checkRows(reply: unknown): asserts reply is JsonObject {
  if (!isObject(reply)) syncFail('invalid_response');
  listOf(reply, 'rows', isRow, true);
}

export function applyExchange(workspace: Workspace, reply: unknown, now: number = Date.now()): void {
  if (!isObject(reply)) syncFail('invalid_response');
  const cursor = reply.cursor;
  if (!Number.isSafeInteger(cursor) || (cursor as number) < workspace.cursor) syncFail('cursor');
  const rows = listOf(reply, 'rows', isRow, true);
  const conflicts = listOf(reply, 'conflicts', isRow, true);
  const acks = listOf(reply, 'ack', isAck, workspace.flight.length > 0);
  // Every check runs before the first change: a refused reply leaves the draft as it was.
  const receipts = workspace.flight.map((edit) => {
    const ack = acks.find((candidate) => candidate.id === edit.id && candidate.op === edit.op);
    if (!ack && !conflicts.some((row) => row.id === edit.id)) syncFail('missing_receipt');
    return ack;
  });
  workspace.flight.forEach((edit, i) => {
    const ack = receipts[i];
    if (!ack) return; // refused: the service's version is among the conflicts
    const entry = entryOf(workspace, edit.id);
    if (entry && entry.pending === edit.op) {
      if (edit.value === null) tombstone(workspace, edit.id, ack.rev);
      else workspace.plans[edit.id] = { rev: ack.rev, base: edit.value, value: edit.value };
    } else if (entry) {
      // Changed again while the batch was out: the newer change stays pending on top of the
      // acknowledged revision.
      workspace.plans[edit.id] = { ...entry, rev: ack.rev, base: edit.value };
    } else if (edit.value === null) {
      tombstone(workspace, edit.id, ack.rev);
    }
  });
  for (const row of rows) mergeRow(workspace, row, false);
  for (const row of conflicts) mergeRow(workspace, row, true);
  workspace.cursor = cursor as number;
  workspace.more = reply.more === true;
  workspace.flight = [];
  if (isSettled(workspace)) workspace.lastSync = now;
}

// The rich exchange starts over at cursor 0 so every record comes again in its rich form.
export function useRichWire(workspace: Workspace): boolean {
  if (workspace.wireVersion === 3) return false;
  workspace.wireVersion = 3;
  workspace.cursor = 0;
  workspace.more = true;
  return true;
}
