import { describe, expect, it } from 'vitest';
import { errorMessage, FALLBACK_MESSAGE, usageReason } from '../../src/shell/errors';

describe('errorMessage', () => {
  it.each([
    ['login_timeout', 'Sign-in timed out. Try again.'],
    [new Error('login_cancelled'), ''],
    ['unauthorized', 'Session expired. Sign out and sign in again.'],
    ['email_code_invalid', 'Check your email code.'],
    [new Error('stale_window'), 'Changed elsewhere. Reopen and review.'],
    ['conflict', 'Changed elsewhere. Reopen and review.'],
    [new Error('invalid_drop_time'), 'That time is unavailable on this date.'],
    [new Error('invalid_date'), 'Check the title and date.'],
    [new Error('invalid_backup'), 'Choose a valid Mirabont backup file.'],
    [new SyntaxError('Unexpected token } in JSON'), 'Choose a valid Mirabont backup file.'],
    ['write_failed', FALLBACK_MESSAGE],
    [null, FALLBACK_MESSAGE],
    // The first match wins: a timed-out sign-in that mentions a conflict is still a timeout.
    ['login_timeout conflict', 'Sign-in timed out. Try again.'],
  ])('%s → %j', (error, message) => {
    expect(errorMessage(error)).toBe(message);
  });
});

describe('usageReason', () => {
  it.each([
    ['login_cancelled', 'cancelled'],
    [new Error('oauth_expired'), 'timeout'],
    ['Failed to fetch', 'network'],
    [new TypeError('Load failed'), 'network'],
    ['account_changed', 'unauthorized'],
    [new Error('note_files_limit'), 'invalid'],
    ['stale_window', 'conflict'],
    ['no_microphone', 'unavailable'],
    ['email_rate_limited', 'rate_limited'],
    ['microphone_denied', 'permission'],
    ['too_short', 'empty'],
    ['read_failed', 'storage'],
    ['insufficient_tokens', 'insufficient_tokens'],
    [new Error('subscription_required'), 'subscription_required'],
    ['stale_window ', 'unknown'],
    ['toString', 'unknown'],
    [42, 'unknown'],
    [{ message: 'offline' }, 'unknown'],
  ])('%s → %s', (error, reason) => {
    expect(usageReason(error)).toBe(reason);
  });
});
