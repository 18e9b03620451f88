// The sync state of entries and workspaces, read from their fields: pending, in conflict,
// syncable, sendable, settled; and the tombstone that a confirmed deletion leaves.
import { attachmentInventory, type PlanEntry, type Workspace } from '../model';
import { hasOwn, isObject } from '../model/values';
import { isOversize } from './records';

export function isPending(entry: PlanEntry | undefined): boolean {
  return isObject(entry) && typeof entry.pending === 'string';
}

export function isInConflict(entry: PlanEntry | undefined): boolean {
  return isObject(entry) && entry.conflict === true;
}

export function isSyncable(entry: PlanEntry | undefined): boolean {
  return isPending(entry) && !isInConflict(entry) && !isOversize(entry!.value);
}

// A note with a document travels only on the rich exchange, and only once every attachment it
// refers to has left `assets`, so the service never holds a document whose files it lacks.
export function isSendable(workspace: Workspace, entry: PlanEntry | undefined): boolean {
  if (!isSyncable(entry)) return false;
  const value = entry!.value;
  if (!isObject(value) || value.kind !== 'note' || !hasOwn(value, 'document')) return true;
  if (workspace.wireVersion !== 3) return false;
  const assets = workspace.assets ?? {};
  return attachmentInventory(value.document!).every(({ id }) => !hasOwn(assets, id));
}

export function anySendable(workspace: Workspace): boolean {
  return Object.values(workspace.plans).some((entry) => isSendable(workspace, entry));
}

export function isSettled(workspace: Workspace): boolean {
  if (workspace.more === true || workspace.flight.length > 0) return false;
  return !Object.values(workspace.plans).some((entry) => isPending(entry) || isInConflict(entry));
}

// The highest revision at which the id was deleted is kept; the entry goes.
export function tombstone(workspace: Workspace, id: string, rev: number): void {
  const deleted = (workspace.deleted ??= {});
  const old = hasOwn(deleted, id) ? deleted[id]! : 0;
  deleted[id] = Math.max(old, rev);
  if (hasOwn(workspace.plans, id)) delete workspace.plans[id];
}
