// Turning a failure into what the user reads and into the usage reason. Native commands
// reject with bare code strings; the page's own errors are Error objects whose message is the
// code. Messages are matched on the string form (so both kinds match), reasons exactly.

const MESSAGES: [test: (text: string, error: unknown) => boolean, message: string][] = [
  [(t) => t.includes('login_timeout'), 'Sign-in timed out. Try again.'],
  [(t) => t.includes('login_cancelled'), ''],
  [(t) => t.includes('unauthorized'), 'Session expired. Sign out and sign in again.'],
  [(t) => t.includes('email_code'), 'Check your email code.'],
  [(t) => t.includes('stale') || t.includes('conflict'), 'Changed elsewhere. Reopen and review.'],
  [(t) => t.includes('invalid_drop_time'), 'That time is unavailable on this date.'],
  [(t) => t.includes('invalid_date'), 'Check the title and date.'],
  [(t, e) => t.includes('invalid_backup') || e instanceof SyntaxError, 'Choose a valid Mirabont backup file.'],
];

export const FALLBACK_MESSAGE = 'Could not complete. Check your connection and input.';

// The English message (a key of the translation tables); empty for a cancelled sign-in.
export function errorMessage(error: unknown): string {
  const text = String(error);
  for (const [test, message] of MESSAGES) if (test(text, error)) return message;
  return FALLBACK_MESSAGE;
}

const REASONS: Record<string, string> = {};
const group = (reason: string, keys: string[]) => keys.forEach((key) => (REASONS[key] = reason));
group('cancelled', ['login_cancelled']);
group('timeout', ['login_timeout', 'oauth_expired']);
group('network', ['offline', 'upload_interrupted', 'Failed to fetch', 'NetworkError when attempting to fetch resource.', 'Load failed']);
group('unauthorized', ['unauthorized', 'identity_invalid', 'account_changed', 'note_account_required']);
group('invalid', ['email_code_invalid', 'invalid_date', 'validation', 'note_file_too_large', 'note_files_limit']);
group('conflict', ['stale', 'storage_changed', 'stale_window', 'request_in_progress']);
group('unavailable', [
  'service_unavailable', 'login_unavailable', 'email_unavailable', 'sync_unavailable', 'sync_disabled',
  'note_files_unavailable', 'assistant_unavailable', 'transcription_unavailable', 'microphone_unavailable',
  'no_microphone', 'no_input', 'unsupported_microphone', 'microphone_disconnected',
]);
group('rate_limited', ['rate_limited', 'email_rate_limited', 'note_files_busy']);
group('permission', ['microphone_denied']);
group('empty', ['too_short']);
group('storage', ['read_failed', 'invalid_storage', 'write_failed']);
group('insufficient_tokens', ['insufficient_tokens']);
group('subscription_required', ['subscription_required']);

export function usageReason(error: unknown): string {
  const key = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return Object.hasOwn(REASONS, key) ? REASONS[key] : 'unknown';
}

// The page's own failures: an Error whose message is the code.
export function codeError(code: string): Error {
  return new Error(code);
}
