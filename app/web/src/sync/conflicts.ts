// The user's choice between the two versions of a conflict. A record that the service deleted
// while it was changed here can be kept as a copy under a new id; the old id is tombstoned.
import { entryOf, newId, stageEdit, type Workspace } from '../model';
import { fail } from '../model/errors';
import { isInConflict, tombstone } from './entries';

export function resolveConflict(workspace: Workspace, id: string, keepMine: boolean): void {
  const entry = entryOf(workspace, id);
  if (!entry || !isInConflict(entry)) fail('conflict');
  if (entry.base !== null && entry.base !== undefined) {
    workspace.plans[id] = keepMine
      ? { ...entry, conflict: false, pending: newId() }
      : { rev: entry.rev, base: entry.base, value: entry.base };
    return;
  }
  if (keepMine && entry.value !== null) {
    const copy = newId();
    stageEdit(workspace, copy, entry.value);
    (workspace.restoredIDs ??= {})[id] = copy;
  }
  tombstone(workspace, id, entry.rev);
}
