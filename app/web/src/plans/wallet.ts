// The token wallet: the check of the service's answer, the store that keeps the last wallet
// and coalesces refreshes, the low-balance rule and the wallet's texts. The store counts
// generations so that an answer that arrives after a newer update or reset is dropped.
import type { MessageParams } from '../i18n';
import { codeError } from '../shell/errors';

export type StoreName = 'apple' | 'google';

export interface Wallet {
  id: string;
  remaining: number;
  limit: number;
  resetsAt: number | null;
  renewsAt: number | null;
  plan: string | null;
  store: StoreName | null;
  provider?: string;
  [other: string]: unknown;
}

export interface WalletState {
  wallet: Wallet | null;
  loading: boolean;
  error: string;
}

export const EMPTY_WALLET_STATE: WalletState = { wallet: null, loading: false, error: '' };

const isCount = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;
const isTimeOrNull = (value: unknown) => value === null || isCount(value);

export function checkWallet(owner: string, value: unknown): Wallet {
  const wallet = value as Partial<Wallet> | null | undefined;
  const valid =
    typeof wallet === 'object' &&
    wallet !== null &&
    !Array.isArray(wallet) &&
    wallet.id === owner &&
    isCount(wallet.remaining) &&
    isCount(wallet.limit) &&
    isTimeOrNull(wallet.renewsAt) &&
    isTimeOrNull(wallet.resetsAt) &&
    ((wallet.plan === null && wallet.store === null) ||
      (typeof wallet.plan === 'string' && wallet.plan !== '' && (wallet.store === 'apple' || wallet.store === 'google')));
  if (!valid) throw codeError('invalid_wallet');
  return value as Wallet;
}

export interface WalletStore {
  refresh(owner: string): Promise<Wallet | null>;
  update(owner: string, value: unknown): void;
  reset(): void;
  current(): Wallet | null;
}

export function walletStore(
  fetch: (owner: string) => Promise<unknown>,
  publish: (state: WalletState) => void,
): WalletStore {
  let last: Wallet | null = null;
  let generation = 0;
  let pending: Promise<Wallet | null> | null = null;

  const settle = (wallet: Wallet | null, error = '') => {
    generation += 1;
    pending = null;
    last = wallet;
    publish({ wallet, loading: false, error });
  };

  const update = (owner: string, value: unknown) => {
    let wallet: Wallet;
    try {
      wallet = checkWallet(owner, value);
    } catch {
      settle(null, 'invalid_wallet');
      return;
    }
    settle(wallet);
  };

  return {
    refresh(owner) {
      if (pending) return pending;
      generation += 1;
      const mine = generation;
      publish({ wallet: last, loading: true, error: '' });
      const call = fetch(owner).then(
        (value) => {
          if (generation !== mine) return null;
          update(owner, value);
          return last;
        },
        (error: unknown) => {
          if (generation !== mine) return null;
          settle(null, String(error ?? '') || 'offline');
          return null;
        },
      );
      pending = call;
      return call;
    },
    update,
    reset: () => settle(null),
    current: () => last,
  };
}

// The plan identifier's tier (the text after the last dot) and its billing period.
export const planTier = (plan: string): string => plan.slice(plan.lastIndexOf('.') + 1);
export const planPeriod = (plan: string | null): 'monthly' | 'annual' =>
  plan !== null && plan.includes('.annual.') ? 'annual' : 'monthly';

// The key of the low-balance mark, or null when the balance is not low.
export function lowBalanceKey(wallet: Wallet): string | null {
  if (wallet.provider === 'guest' && wallet.plan === null) return null;
  if (wallet.limit <= 0 || wallet.remaining >= wallet.limit / 5) return null;
  const reset = wallet.resetsAt ?? wallet.renewsAt ?? 0;
  return ['assistant.limitWarning', wallet.id, wallet.plan ?? 'trial', String(reset)].join('.');
}

export const groupedCount = (locale: string, count: number): string => new Intl.NumberFormat(locale).format(count);

// The error line of a wallet that could not be read, as a message key.
export const walletErrorText = (error: string): string =>
  error === 'unauthorized' ? 'Session expired. Sign out and sign in again.' : 'Could not check your subscription.';

type T = (key: string, params?: MessageParams) => string;

// The plans link's wallet line: tier or trial and the balance; loading; an error; or nothing.
export function walletLine(state: WalletState, locale: string, t: T): string[] {
  if (state.wallet) {
    const tier = state.wallet.plan === null ? t('Free trial') : planTier(state.wallet.plan);
    return [tier, t('{count} tokens left', { count: groupedCount(locale, state.wallet.remaining) })];
  }
  if (state.loading) return [t('Checking subscription…')];
  if (state.error) return [t(walletErrorText(state.error))];
  return [];
}
