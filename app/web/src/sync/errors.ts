// Failures that the sync engine raises itself: Error objects whose message is the code, like
// the data model's, so the shell's message and reason mappings treat them alike.
import { codeError } from '../shell/errors';

export type SyncErrorCode = 'disabled' | 'cursor' | 'missing_receipt' | 'sync_unavailable' | 'invalid_response' | 'account_changed';

export function syncFail(code: SyncErrorCode): never {
  throw codeError(code);
}

// The code text of a failure: native commands reject with the bare code, the page's own
// errors carry it as their message.
export function codeOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
