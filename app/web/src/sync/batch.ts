// Freezing the next batch into `flight`. An unanswered batch is sent again unchanged, with the
// same operation ids, so the service can recognise an edit it already has.
import { isEventOrTodo, upgradeItem, type Edit, type Workspace } from '../model';
import { isSendable } from './entries';
import { syncFail } from './errors';
import { utf8Length } from './records';

export const MAX_BATCH_EDITS = 25;
export const MAX_BATCH_BYTES = 2097152;
const BATCH_OVERHEAD = 1024;

// Returns whether `flight` changed, so a commit with nothing to freeze saves nothing.
export function fillBatch(workspace: Workspace): boolean {
  if (workspace.enabled !== true) syncFail('disabled');
  if (workspace.flight.length > 0) return false;
  let budget = BATCH_OVERHEAD;
  for (const [id, entry] of Object.entries(workspace.plans)) {
    if (!isSendable(workspace, entry)) continue;
    const value = isEventOrTodo(entry.value) ? upgradeItem(entry.value) : entry.value;
    const edit: Edit = { id, base: entry.rev ?? 0, op: entry.pending!, value };
    budget += utf8Length(JSON.stringify(edit)) + 1;
    if (budget > MAX_BATCH_BYTES || workspace.flight.length >= MAX_BATCH_EDITS) break;
    workspace.flight.push(edit);
  }
  return workspace.flight.length > 0;
}
