// What the screens show about sync: the values a run keeps (syncing, online, the error text,
// the upload and its error) and those read from the workspace (pending count, conflicts,
// oversize pending, active).
import type { PlanEntry, Workspace } from '../model';
import { perPlans } from '../model/changes';
import { isInConflict, isPending } from './entries';
import { isOversize } from './records';

export interface Upload {
  name: string;
  percent: number;
}

export interface RunStatus {
  syncing: boolean;
  online: boolean;
  error: string;
  upload: Upload | null;
  uploadError: string;
}

export interface SyncStatus extends RunStatus {
  pending: number;
  conflicts: { id: string; entry: PlanEntry }[];
  oversize: boolean;
  active: boolean;
}

export const initialRunStatus = (): RunStatus => ({ syncing: false, online: true, error: '', upload: null, uploadError: '' });

// Counted once per frozen `plans` and brought forward after a commit from the entries it
// touched, so a render after a change does not walk every entry.
const entryIn = (plans: Record<string, unknown>, id: string) =>
  (Object.prototype.hasOwnProperty.call(plans, id) ? plans[id] : undefined) as PlanEntry | undefined;

function counter(counts: (entry: PlanEntry | undefined) => boolean) {
  return perPlans(
    (plans) => Object.values(plans).filter((entry) => counts(entry as PlanEntry)).length,
    (previous, from, next, ids) => {
      let count = previous;
      for (const id of ids) count += Number(counts(entryIn(next, id))) - Number(counts(entryIn(from, id)));
      return count;
    },
  );
}

const pendingIn = counter(isPending);
const oversizeIn = counter((entry) => isPending(entry) && isOversize(entry!.value));
const conflictsIn = perPlans(
  (plans) =>
    Object.entries(plans as Record<string, PlanEntry>)
      .filter(([, entry]) => isInConflict(entry))
      .map(([id, entry]) => ({ id, entry })),
  // Conflicts are few: the kept list stands while the commit touched none of them.
  (previous, from, next, ids) =>
    [...ids].some((id) => isInConflict(entryIn(from, id)) || isInConflict(entryIn(next, id))) ? undefined : previous,
);

export function pendingCount(workspace: Workspace): number {
  return pendingIn(workspace.plans);
}

export function conflictsOf(workspace: Workspace): { id: string; entry: PlanEntry }[] {
  return conflictsIn(workspace.plans);
}

export function hasOversizePending(workspace: Workspace): boolean {
  return oversizeIn(workspace.plans) > 0;
}

export function isActive(workspace: Workspace): boolean {
  return workspace.enabled === true && workspace.auto !== false;
}

export function syncStatus(workspace: Workspace, run: RunStatus): SyncStatus {
  return {
    ...run,
    pending: pendingCount(workspace),
    conflicts: conflictsOf(workspace),
    oversize: hasOversizePending(workspace),
    active: isActive(workspace),
  };
}

// The enable/pause button's commit: pausing an active device, or agreeing (and asking the
// service to enable sync when this account has not). The caller starts a user-started run
// afterwards unless `auto` is now false.
export function toggleSync(workspace: Workspace): boolean {
  const auto = !isActive(workspace);
  workspace.auto = auto;
  workspace.enroll = auto && workspace.enabled !== true;
  return true;
}
