// What each platform may record: event names, the target lists and the failure reasons.
export type UsagePlatform = 'landing' | 'web' | 'desktop';

const COMMON = [
  'workspace_open', 'workspace_ready', 'workspace_failure', 'screen_view', 'auth_view', 'auth_start',
  'auth_code_sent', 'auth_verify', 'auth_success', 'auth_failure', 'editor_open', 'editor_cancel', 'save_start',
  'save_success', 'save_failure', 'sync_start', 'sync_success', 'sync_failure', 'attachment_start',
  'attachment_success', 'attachment_failure',
];

export const VOCABULARY: Record<UsagePlatform, ReadonlySet<string>> = {
  desktop: new Set([
    ...COMMON, 'assistant_open', 'assistant_start', 'assistant_success', 'assistant_failure', 'record_start',
    'record_success', 'record_failure', 'transcribe_start', 'transcribe_success', 'transcribe_failure', 'plans_view',
    'store_open', 'store_failure',
  ]),
  web: new Set([...COMMON, 'account_view', 'planner_click']),
  landing: new Set(['landing_view', 'desktop_view', 'download_click', 'web_account_click']),
};

const EDITOR = ['event', 'task', 'note'];
const METHODS = ['apple', 'google', 'email'];

export const TARGETS: Record<string, readonly string[]> = {
  download_click: ['macos', 'windows', 'linux'],
  screen_view: ['calendar', 'tasks', 'notes'],
  auth_start: METHODS,
  auth_success: METHODS,
  auth_failure: METHODS,
  auth_code_sent: ['email'],
  auth_verify: ['email'],
  editor_open: EDITOR,
  editor_cancel: EDITOR,
  save_start: EDITOR,
  save_success: EDITOR,
  save_failure: EDITOR,
  store_open: ['ios', 'android'],
  store_failure: ['ios', 'android'],
};

export const REASONS: ReadonlySet<string> = new Set([
  'cancelled', 'timeout', 'network', 'unauthorized', 'invalid', 'conflict', 'unavailable', 'rate_limited',
  'insufficient_tokens', 'subscription_required', 'permission', 'storage', 'empty', 'pending', 'unknown',
]);
