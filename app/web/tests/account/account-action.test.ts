import { describe, expect, it } from 'vitest';
import { accountAction, type AccountDeps } from '../../src/account/account-action';
import type { BootRecord } from '../../src/boot';

const NEXT: BootRecord = { owner: 'acct-7', email: 'ada@example.test', version: 0, data: null, smoke: false };

// Every dependency writes its name into one log, so a case reads as the order of the steps.
function deps(options: { upgrade: 'saved' | 'refused'; plansOpen?: boolean }) {
  const log: string[] = [];
  const state = { owner: 'local', plansOpen: options.plansOpen ?? false, walletOwner: '' };
  const d: AccountDeps = {
    busy: () => false,
    syncing: () => false,
    locale: () => 'en',
    fields: () => ({ email: 'ada@example.test', code: '123456', challenge: 'c-1' }),
    setFields: () => log.push('setFields'),
    setBrowserSignIn: () => undefined,
    runBusy: async (action, onError) => {
      try {
        await action();
      } catch (error) {
        onError?.(error);
        log.push(`failed:${String(error)}`);
      }
    },
    track: (event) => log.push(`track:${event}`),
    usageReason: () => 'storage',
    saveChainTail: async () => undefined,
    request: async (action) => (log.push(`request:${action}`), { persistent: true }),
    load: async () => (log.push('load'), NEXT),
    replaceBoot: (boot) => {
      state.owner = boot.owner;
      log.push('replaceBoot');
      return options.upgrade === 'saved' ? Promise.resolve() : Promise.reject('write_failed');
    },
    resetWallet: () => log.push('resetWallet'),
    closePlans: () => {
      state.plansOpen = false;
      log.push('closePlans');
    },
    refreshWallet: () => {
      state.walletOwner = state.owner;
      log.push('refreshWallet');
    },
    clearAccountState: () => log.push('clearAccountState'),
    setPanelMessage: () => log.push('setPanelMessage'),
    startSync: () => log.push('startSync'),
  };
  return { d, log, state };
}

describe('an account change', () => {
  it.each<[string, 'saved' | 'refused', string[]]>([
    ['with the upgrade save stored', 'saved',
      ['load', 'resetWallet', 'closePlans', 'replaceBoot', 'refreshWallet', 'track:auth_success', 'setFields', 'clearAccountState', 'setPanelMessage']],
    // The new account is in place with its wallet asked for; the fields stay as they were.
    ['with the upgrade save refused', 'refused',
      ['load', 'resetWallet', 'closePlans', 'replaceBoot', 'refreshWallet', 'track:auth_failure', 'failed:write_failed']],
  ])('%s closes the plans dialog and asks for the new account\'s wallet', async (_, upgrade, steps) => {
    const { d, log, state } = deps({ upgrade, plansOpen: true });
    await accountAction(d, 'verify');
    expect(log.slice(log.indexOf('load'), log.indexOf('startSync'))).toEqual(steps);
    expect(state).toEqual({ owner: 'acct-7', plansOpen: false, walletOwner: 'acct-7' });
  });
});
