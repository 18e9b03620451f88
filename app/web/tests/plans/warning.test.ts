import { describe, expect, it } from 'vitest';
import { warningMemory } from '../../src/plans/warning';
import type { Wallet } from '../../src/plans/wallet';

const low = (change: Partial<Wallet> = {}): Wallet => ({
  id: 'acct-7',
  remaining: 10,
  limit: 100,
  resetsAt: 1_000,
  renewsAt: null,
  plan: null,
  store: null,
  ...change,
});

function memoryStorage(failing: { read?: boolean; write?: boolean } = {}) {
  const items = new Map<string, string>();
  const storage = {
    getItem: (key: string) => {
      if (failing.read) throw new Error('denied');
      return items.get(key) ?? null;
    },
    setItem: (key: string, value: string) => {
      if (failing.write) throw new Error('quota');
      items.set(key, value);
    },
  } as unknown as Storage;
  return { items, storage };
}

describe('warningMemory', () => {
  it('warns once per key, also across page lives, and again for a new reset time', () => {
    const { items, storage } = memoryStorage();
    const first = warningMemory({ smoke: false, storage: () => storage });
    expect(first.take(low())).toBe('assistant.limitWarning.acct-7.trial.1000');
    expect(items.get('assistant.limitWarning.acct-7.trial.1000')).toBe('1');
    expect(first.take(low())).toBeNull();
    const reopened = warningMemory({ smoke: false, storage: () => storage });
    expect(reopened.take(low())).toBeNull();
    expect(reopened.take(low({ resetsAt: 2_000 }))).toBe('assistant.limitWarning.acct-7.trial.2000');
  });

  it('gives nothing for a balance that is not low, and marks nothing', () => {
    const { items, storage } = memoryStorage();
    expect(warningMemory({ smoke: false, storage: () => storage }).take(low({ remaining: 20 }))).toBeNull();
    expect(items.size).toBe(0);
  });

  it('in smoke-test mode neither reads nor writes the marks, but still warns once per page life', () => {
    const { items, storage } = memoryStorage();
    items.set('assistant.limitWarning.acct-7.trial.1000', '1');
    const memory = warningMemory({ smoke: true, storage: () => storage });
    expect(memory.take(low())).not.toBeNull();
    expect(memory.take(low())).toBeNull();
    expect(items.size).toBe(1);
  });

  it.each([
    ['reads', { read: true }],
    ['writes', { write: true }],
  ])('ignores storage that fails its %s, and remembers the key in memory', (_, failing) => {
    const { storage } = memoryStorage(failing);
    const memory = warningMemory({ smoke: false, storage: () => storage });
    expect(memory.take(low())).not.toBeNull();
    expect(memory.take(low())).toBeNull();
  });

  it('works without local storage', () => {
    expect(warningMemory({ smoke: false, storage: () => undefined }).take(low())).not.toBeNull();
  });
});
