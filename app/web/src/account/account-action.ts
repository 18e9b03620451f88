// The one flow behind every sign-in step and the sign-out: the backend action through
// `request`, then, unless it only sent an e-mail code, the new owner's stored workspace from
// `load`, which replaces the boot record, the workspace and the version as a whole.
import type { BootRecord } from '../boot';

export type AccountActionName = 'apple' | 'google' | 'begin' | 'verify' | 'logout';
export type SignInMethod = 'apple' | 'google' | 'email';

export interface AccountFields {
  email: string;
  code: string;
  challenge: string;
}

export interface AccountDeps {
  busy: () => boolean;
  syncing: () => boolean;
  locale: () => string;
  fields: () => AccountFields;
  setFields: (change: Partial<AccountFields>) => void;
  setBrowserSignIn: (waiting: boolean) => void;
  runBusy: (action: () => Promise<unknown>, onError?: (error: unknown) => void) => Promise<void>;
  track: (event: string, target?: string, reason?: string) => void;
  usageReason: (error: unknown) => string;
  saveChainTail: () => Promise<void>;
  request: (action: string, body: unknown) => Promise<unknown>;
  load: () => Promise<BootRecord>;
  // Replaces boot record, workspace and version at once; the promise settles with the upgrade
  // save of the new workspace, and rejects when that fails.
  replaceBoot: (boot: BootRecord) => Promise<void>;
  resetWallet: () => void;
  closePlans: () => void;
  refreshWallet: () => void;
  // The per-account fields of the page beyond the sign-in fields, and the calendar tab.
  clearAccountState: () => void;
  setPanelMessage: (text: string) => void;
  startSync: () => void;
}

export const SIX_DIGITS = /^[0-9]{6}$/;
export const STORAGE_UNAVAILABLE = 'Secure storage unavailable. Sign in again next time.';

function methodOf(action: AccountActionName): SignInMethod | undefined {
  if (action === 'apple' || action === 'google') return action;
  if (action === 'begin' || action === 'verify') return 'email';
  return undefined;
}

export async function accountAction(deps: AccountDeps, action: AccountActionName): Promise<void> {
  if (deps.busy() || deps.syncing()) return;
  if (action === 'verify' && !SIX_DIGITS.test(deps.fields().code)) return;
  const browser = action === 'apple' || action === 'google';
  if (browser) deps.setBrowserSignIn(true);
  const method = methodOf(action);
  try {
    await deps.runBusy(
      async () => {
        if (method) deps.track(action === 'verify' ? 'auth_verify' : 'auth_start', method);
        await deps.saveChainTail();
        const fields = deps.fields();
        const body =
          action === 'verify'
            ? { challenge: fields.challenge, code: fields.code }
            : { email: fields.email.trim(), appLanguage: deps.locale() };
        const answer = (await deps.request(action, body)) as Record<string, unknown> | null;
        if (action === 'begin') {
          deps.setFields({ code: '', challenge: String(answer?.challenge ?? '') });
          deps.track('auth_code_sent', 'email');
          return;
        }
        const next = await deps.load();
        // The old account's wallet and plans go first; the new account's wallet is asked for
        // before the upgrade save, so it comes also when that save fails.
        deps.resetWallet();
        deps.closePlans();
        const upgraded = deps.replaceBoot(next);
        deps.refreshWallet();
        await upgraded;
        if (method && next.owner !== 'local') deps.track('auth_success', method);
        deps.setFields({ email: '', code: '', challenge: '' });
        deps.clearAccountState();
        deps.setPanelMessage(answer?.persistent === false ? STORAGE_UNAVAILABLE : '');
      },
      (error) => {
        if (method) deps.track('auth_failure', method, deps.usageReason(error));
      },
    );
  } finally {
    if (browser) deps.setBrowserSignIn(false);
    deps.startSync();
  }
}
