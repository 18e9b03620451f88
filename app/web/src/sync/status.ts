// What the screens show about sync: the values a run keeps (syncing, online, the error text,
// the upload and its error) and those read from the workspace (pending count, conflicts,
// oversize pending, active).
import type { PlanEntry, Workspace } from '../model';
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

export function pendingCount(workspace: Workspace): number {
  return Object.values(workspace.plans).filter(isPending).length;
}

export function conflictsOf(workspace: Workspace): { id: string; entry: PlanEntry }[] {
  return Object.entries(workspace.plans)
    .filter(([, entry]) => isInConflict(entry))
    .map(([id, entry]) => ({ id, entry }));
}

export function hasOversizePending(workspace: Workspace): boolean {
  return Object.values(workspace.plans).some((entry) => isPending(entry) && isOversize(entry.value));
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
