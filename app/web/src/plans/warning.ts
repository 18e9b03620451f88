// The low-balance warning's memory: the keys warned during this page's life, and the marks
// in local storage that keep a user from being warned twice for the same account, plan and
// reset time. Smoke-test runs neither read nor write the marks; storage failures are ignored.
import { lowBalanceKey, type Wallet } from './wallet';

export interface WarningMemory {
  // The key to warn about now (and remembers it as warned), or null when no warning is due.
  take(wallet: Wallet): string | null;
}

export function warningMemory(options: { smoke: boolean; storage: () => Storage | undefined }): WarningMemory {
  const warned = new Set<string>();
  return {
    take(wallet) {
      const key = lowBalanceKey(wallet);
      if (key === null || warned.has(key)) return null;
      if (!options.smoke) {
        try {
          if (options.storage()?.getItem(key) != null) return null;
        } catch {
          // an unreadable store does not keep the warning back
        }
      }
      warned.add(key);
      if (!options.smoke) {
        try {
          options.storage()?.setItem(key, '1');
        } catch {
          // the in-memory set still keeps it to once per page life
        }
      }
      return key;
    },
  };
}
