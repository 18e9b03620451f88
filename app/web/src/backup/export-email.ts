// The planner export by e-mail. A pending export (its request id and its snapshot) is kept
// across failed attempts, so a retry with the same recipient and format sends the very same
// request, which the service can recognise by its idempotency key; any change makes a new one.
import { newId, type Workspace } from '../model';
import { buildBackup, type Backup } from './backup';

export type ExportFormat = 'csv' | 'json';
export const EXPORT_FORMATS: { value: ExportFormat; label: string }[] = [
  { value: 'csv', label: 'CSV' },
  { value: 'json', label: 'JSON' },
];
export const MAX_RECIPIENT = 254;

export interface PendingExport {
  owner: string;
  recipient: string;
  format: ExportFormat;
  requestId: string;
  backup: Backup;
}

export interface ExportDeps {
  owner: () => string;
  workspaceNow: () => Workspace;
  saveChainTail: () => Promise<void>;
  request: (action: string, body: unknown) => Promise<unknown>;
}

// `dropped`: the owner changed meanwhile, so nothing is shown and the pending export stays.
export type ExportOutcome =
  | { kind: 'sent' }
  | { kind: 'failed'; status: string; pending: PendingExport }
  | { kind: 'dropped' };

export function exportFailureText(error: unknown): string {
  // Exact tests: only the service's bare codes, never a page error that contains them.
  if (error === 'planner_export_too_large') return 'This export is too large for email. Save the backup to a file instead.';
  if (error === 'validation') return 'Check the email address and file format.';
  return 'Could not send the export. Try again.';
}

export async function sendPlannerExport(
  deps: ExportDeps,
  pending: PendingExport | null,
  recipient: string,
  format: ExportFormat,
): Promise<ExportOutcome> {
  const owner = deps.owner();
  await deps.saveChainTail();
  if (deps.owner() !== owner) return { kind: 'dropped' };
  const current =
    pending && pending.owner === owner && pending.recipient === recipient && pending.format === format
      ? pending
      : { owner, recipient, format, requestId: newId(), backup: buildBackup(deps.workspaceNow()) };
  let failure: unknown;
  try {
    const answer = await deps.request('planner_export_email', {
      recipient: current.recipient,
      format: current.format,
      requestId: current.requestId,
      backup: current.backup,
    });
    if ((answer as { ok?: unknown } | null)?.ok !== true) failure = 'email_unavailable';
  } catch (error) {
    failure = error ?? 'email_unavailable';
  }
  if (deps.owner() !== owner) return { kind: 'dropped' };
  if (failure === undefined) return { kind: 'sent' };
  return { kind: 'failed', status: exportFailureText(failure), pending: current };
}
