// Applying one remote row: ignore what is already known or older than a tombstone, take the
// remote version where nothing local is at stake, else merge field groups three ways against
// the last common version, and leave a conflict for the user where both sides changed a group.
import { entryOf, newId, type PlanEntry, type PlanRecord, type Workspace } from '../model';
import { hasOwn, isObject, type JsonObject } from '../model/values';
import { isInConflict, isPending, tombstone } from './entries';
import { sameRecord, sameValue, upgraded } from './records';

export interface RemoteRow {
  id: string;
  rev: number;
  value: PlanRecord | null;
}

// The three time fields of events and tasks obey one rule together, and a note's body is the
// text of its document, so each set changes as one.
const JOINT: Record<string, readonly string[]> = {
  event: ['at', 'hasTime', 'day'],
  todo: ['at', 'hasTime', 'day'],
  note: ['body', 'document'],
};

function groupsOf(kind: string, records: JsonObject[]): string[][] {
  const joint = JOINT[kind] ?? [];
  const singles: string[][] = [];
  const seen = new Set<string>();
  for (const record of records) {
    for (const field of Object.keys(record)) {
      if (seen.has(field)) continue;
      seen.add(field);
      if (!joint.includes(field)) singles.push([field]);
    }
  }
  return joint.length > 0 ? [...singles, [...joint]] : singles;
}

// An absent field reads as null, so absent and null compare equal.
const valuesOf = (record: JsonObject, group: string[]) => group.map((field) => (hasOwn(record, field) ? record[field] : null));

// The merged record, or undefined when both sides changed the same group differently.
function mergeFields(base: JsonObject, local: JsonObject, remote: JsonObject): JsonObject | undefined {
  const merged: JsonObject = { ...remote };
  for (const group of groupsOf(String(remote.kind), [base, local, remote])) {
    const b = valuesOf(base, group);
    const l = valuesOf(local, group);
    const r = valuesOf(remote, group);
    if (sameValue(l, b)) continue;
    if (!sameValue(r, b) && !sameValue(r, l)) return undefined;
    for (const field of group) {
      if (hasOwn(local, field)) merged[field] = local[field];
      else delete merged[field];
    }
  }
  return merged;
}

function takeRemote(workspace: Workspace, row: RemoteRow): void {
  if (row.value === null) {
    tombstone(workspace, row.id, row.rev);
    return;
  }
  if (workspace.deleted && hasOwn(workspace.deleted, row.id)) delete workspace.deleted[row.id];
  workspace.plans[row.id] = { rev: row.rev, base: row.value, value: row.value };
}

export function mergeRow(workspace: Workspace, row: RemoteRow, fromConflicts: boolean): void {
  const { id, rev, value } = row;
  const local = entryOf(workspace, id);
  if (!local) {
    const dead = workspace.deleted && hasOwn(workspace.deleted, id) ? workspace.deleted[id]! : 0;
    // The plain exchange shows a rich note as deleted at its revision; the rich exchange brings
    // it back at that same revision.
    const revived =
      workspace.wireVersion === 3 && rev === dead && isObject(value) && value.kind === 'note' && hasOwn(value, 'document');
    if (rev <= dead && !revived) return;
    if (revived) delete workspace.deleted![id];
    takeRemote(workspace, row);
    return;
  }
  const remoteDeletesLocal = fromConflicts && value === null && local.value !== null;
  if (rev < local.rev || (rev === local.rev && sameRecord(local.base, value) && !remoteDeletesLocal)) return;
  const clean = !isPending(local) && !isInConflict(local);
  if (clean || sameRecord(local.value, value)) {
    takeRemote(workspace, row);
    return;
  }
  if (!isInConflict(local) && isObject(local.base) && isObject(local.value) && isObject(value)) {
    const base = upgraded(local.base) as JsonObject;
    const mine = upgraded(local.value) as JsonObject;
    const theirs = upgraded(value) as JsonObject;
    if (base.kind === mine.kind && mine.kind === theirs.kind) {
      const merged = mergeFields(base, mine, theirs) as PlanRecord | undefined;
      if (merged) {
        const entry: PlanEntry = { rev, base: value, value: merged };
        if (!sameRecord(value, merged)) entry.pending = newId();
        workspace.plans[id] = entry;
        return;
      }
    }
  }
  workspace.plans[id] = { rev, base: value, value: local.value, conflict: true };
}
