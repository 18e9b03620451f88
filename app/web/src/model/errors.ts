// Errors that the data model raises: plain Error objects whose message is the code, so the
// shell's message mapping can match them by substring like the native side's bare codes.

export type ModelErrorCode =
  | 'invalid_backup'
  | 'invalid_document'
  | 'invalid_date'
  | 'invalid_drop_time'
  | 'stale'
  | 'conflict';

export function fail(code: ModelErrorCode): never {
  throw new Error(code);
}
