import { describe, expect, it } from 'vitest';
import { translate } from '../../src/i18n';
import {
  checkWallet,
  lowBalanceKey,
  walletLine,
  walletStore,
  type Wallet,
  type WalletState,
} from '../../src/plans/wallet';

const wallet = (change: Partial<Wallet> = {}): Wallet => ({
  id: 'acct-7',
  remaining: 40_000,
  limit: 50_000,
  resetsAt: null,
  renewsAt: null,
  plan: null,
  store: null,
  ...change,
});

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

describe('checkWallet', () => {
  it.each([
    ['a trial wallet', wallet()],
    ['a paid wallet', wallet({ plan: 'com.mirabont.monthly.plus', store: 'google', resetsAt: 1, renewsAt: 2 })],
    ['zero balance and limit', wallet({ remaining: 0, limit: 0 })],
    ['extra members', { ...wallet(), provider: 'guest', balanceHistory: [1] }],
  ])('accepts %s unchanged', (_, value) => {
    expect(checkWallet('acct-7', value)).toBe(value);
  });

  it.each([
    ['nothing', null],
    ['a list', [wallet()]],
    ['another account', wallet({ id: 'acct-8' })],
    ['a plan without store', wallet({ plan: 'com.mirabont.monthly.plus', store: null })],
    ['a store without plan', wallet({ store: 'apple' })],
    ['an empty plan', wallet({ plan: '', store: 'apple' })],
    ['an unknown store', wallet({ plan: 'com.mirabont.monthly.plus', store: 'amazon' as never })],
    ['a negative balance', wallet({ remaining: -1 })],
    ['a fractional limit', wallet({ limit: 10.5 })],
    ['an unsafe integer', wallet({ remaining: 2 ** 53 })],
    ['a text balance', wallet({ remaining: '5' as never })],
    ['a missing reset time', { ...wallet(), resetsAt: undefined }],
    ['a negative renewal', wallet({ renewsAt: -5 })],
  ])('refuses %s with invalid_wallet', (_, value) => {
    expect(() => checkWallet('acct-7', value)).toThrow('invalid_wallet');
  });
});

describe('lowBalanceKey', () => {
  it.each([
    ['below a fifth, no plan or reset', wallet({ remaining: 9_999 }), 'assistant.limitWarning.acct-7.trial.0'],
    ['exactly a fifth', wallet({ remaining: 10_000 }), null],
    ['the reset time wins', wallet({ remaining: 0, resetsAt: 1700, renewsAt: 1800 }), 'assistant.limitWarning.acct-7.trial.1700'],
    ['the renewal when no reset', wallet({ remaining: 0, renewsAt: 1800 }), 'assistant.limitWarning.acct-7.trial.1800'],
    [
      'a paid plan',
      wallet({ remaining: 1, plan: 'com.mirabont.annual.pro', store: 'apple', resetsAt: 5 }),
      'assistant.limitWarning.acct-7.com.mirabont.annual.pro.5',
    ],
    ['no allowance', wallet({ remaining: 0, limit: 0 }), null],
    ['a guest without plan', wallet({ remaining: 0, provider: 'guest' }), null],
    [
      'a guest with a plan',
      wallet({ remaining: 0, provider: 'guest', plan: 'com.mirabont.monthly.basic', store: 'google' }),
      'assistant.limitWarning.acct-7.com.mirabont.monthly.basic.0',
    ],
  ])('%s', (_, value, key) => {
    expect(lowBalanceKey(value)).toBe(key);
  });
});

describe('walletLine', () => {
  const t = (key: string, params?: Record<string, unknown>) => translate('en', key, params);
  const state = (change: Partial<WalletState>): WalletState => ({ wallet: null, loading: false, error: '', ...change });
  it.each([
    ['a trial', state({ wallet: wallet({ remaining: 1_234_567 }) }), ['Free trial', '1,234,567 tokens left']],
    ['a plan shows its tier', state({ wallet: wallet({ plan: 'com.mirabont.annual.plus', store: 'apple' }) }), ['plus', '40,000 tokens left']],
    ['a wallet while refreshing', state({ wallet: wallet(), loading: true }), ['Free trial', '40,000 tokens left']],
    ['loading', state({ loading: true }), ['Checking subscription…']],
    ['an expired session', state({ error: 'unauthorized' }), ['Session expired. Sign out and sign in again.']],
    ['another error', state({ error: 'offline' }), ['Could not check your subscription.']],
    ['nothing', state({}), []],
  ])('%s', (_, value, line) => {
    expect(walletLine(value, 'en', t)).toEqual(line);
  });

  it('groups digits by the locale', () => {
    expect(walletLine(state({ wallet: wallet({ remaining: 1_234_567 }) }), 'de', t)[1]).toContain('1.234.567');
  });
});

describe('walletStore', () => {
  function harness() {
    const calls: ReturnType<typeof deferred<unknown>>[] = [];
    const states: WalletState[] = [];
    const store = walletStore(
      () => {
        const call = deferred<unknown>();
        calls.push(call);
        return call.promise;
      },
      (state) => states.push(state),
    );
    return { calls, states, store };
  }

  it('publishes loading with the last wallet, then the checked answer', async () => {
    const { calls, states, store } = harness();
    store.update('acct-7', wallet({ remaining: 5 }));
    const refresh = store.refresh('acct-7');
    expect(states.at(-1)).toEqual({ wallet: wallet({ remaining: 5 }), loading: true, error: '' });
    calls[0].resolve(wallet({ remaining: 9 }));
    expect(await refresh).toEqual(wallet({ remaining: 9 }));
    expect(states.at(-1)).toEqual({ wallet: wallet({ remaining: 9 }), loading: false, error: '' });
  });

  it('coalesces refreshes into one call', async () => {
    const { calls, store } = harness();
    const first = store.refresh('acct-7');
    const second = store.refresh('acct-7');
    expect(second).toBe(first);
    expect(calls).toHaveLength(1);
    calls[0].resolve(wallet());
    await first;
    void store.refresh('acct-7');
    expect(calls).toHaveLength(2);
  });

  it.each([
    ['an invalid answer', (c: ReturnType<typeof deferred<unknown>>) => c.resolve(wallet({ id: 'other' })), 'invalid_wallet'],
    ['a bare code', (c: ReturnType<typeof deferred<unknown>>) => c.reject('unauthorized'), 'unauthorized'],
    ['an empty error', (c: ReturnType<typeof deferred<unknown>>) => c.reject(''), 'offline'],
  ])('%s leaves no wallet and the error', async (_, settle, error) => {
    const { calls, states, store } = harness();
    store.update('acct-7', wallet());
    const refresh = store.refresh('acct-7');
    settle(calls[0]);
    expect(await refresh).toBeNull();
    expect(states.at(-1)).toEqual({ wallet: null, loading: false, error });
    expect(store.current()).toBeNull();
  });

  it.each([
    ['an update', (s: ReturnType<typeof walletStore>) => s.update('acct-7', wallet({ remaining: 77 })), wallet({ remaining: 77 })],
    ['a reset', (s: ReturnType<typeof walletStore>) => s.reset(), null],
  ])('drops an answer that arrives after %s', async (_, override, expected) => {
    const { calls, states, store } = harness();
    const refresh = store.refresh('acct-7');
    override(store);
    calls[0].resolve(wallet({ remaining: 1 }));
    expect(await refresh).toBeNull();
    expect(store.current()).toEqual(expected);
    expect(states.at(-1)).toEqual({ wallet: expected, loading: false, error: '' });
    // The override also ended the pending refresh: a new one calls again.
    void store.refresh('acct-7');
    expect(calls).toHaveLength(2);
  });
});
