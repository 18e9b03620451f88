import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createUsageTracker, isValidUsageEvent, SESSION_KEY, type UsageBatch } from '../../src/shell/usage';

const MINUTE = 60_000;

function setup(deliver: (batch: UsageBatch) => unknown = () => true, storage?: Map<string, string>) {
  let now = 1_700_000_000_000;
  let ids = 0;
  const sent: UsageBatch[] = [];
  const tracker = createUsageTracker({
    platform: 'desktop',
    send: async (batch) => {
      sent.push(structuredClone(batch));
      return deliver(batch);
    },
    storage: storage && {
      getItem: (key) => storage.get(key) ?? null,
      setItem: (key, value) => void storage.set(key, value),
    },
    clock: () => now,
    newId: () => `00000000-0000-4000-8000-${String(++ids).padStart(12, '0')}`,
  });
  return { tracker, sent, advance: (ms: number) => (now += ms) };
}

const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('usage tracker', () => {
  it('numbers events within a session and sends them in batches of 16 after the current task', async () => {
    const { tracker, sent } = setup();
    for (let i = 0; i < 20; i++) tracker.track('workspace_ready');
    expect(sent).toHaveLength(0);
    await settle();
    expect(sent.map((b) => b.events.length)).toEqual([16, 4]);
    expect(sent[1].events[3]).toEqual({ seq: 20, event: 'workspace_ready' });
    expect(new Set(sent.map((b) => b.session)).size).toBe(1);
  });

  it.each([
    ['a failure without a reason', ['save_failure', 'event', undefined]],
    ['a reason on an event that is not a failure', ['save_start', 'event', 'network']],
    ['a target outside its list', ['screen_view', 'settings', undefined]],
    ['a missing target', ['screen_view', undefined, undefined]],
    ['a target where none belongs', ['workspace_open', 'calendar', undefined]],
    ['an unknown reason', ['sync_failure', undefined, 'bad_luck']],
    ['a name outside the vocabulary', ['account_view', undefined, undefined]],
  ] as const)('drops %s and gives its number to the next valid event', async (_, [event, target, reason]) => {
    const { tracker, sent } = setup();
    tracker.track('workspace_open');
    tracker.track(event, target, reason);
    tracker.track('screen_view', 'tasks');
    await settle();
    expect(sent.flatMap((b) => b.events)).toEqual([
      { seq: 1, event: 'workspace_open' },
      { seq: 2, event: 'screen_view', target: 'tasks' },
    ]);
  });

  it('starts a new session after 512 events, after 30 idle minutes, and when the clock goes back', async () => {
    const { tracker, sent, advance } = setup();
    for (let i = 0; i < 513; i++) {
      tracker.track('workspace_ready');
      if (i % 16 === 15) await settle();
    }
    await settle();
    const events = sent.flatMap((b) => b.events.map((e) => [b.session, e.seq]));
    expect(events[511]).toEqual([sent[0].session, 512]);
    expect(events[512][1]).toBe(1);
    expect(events[512][0]).not.toBe(sent[0].session);

    const second = tracker.session();
    advance(30 * MINUTE - 1);
    tracker.track('workspace_ready');
    await settle();
    expect(tracker.session()).toBe(second);
    advance(30 * MINUTE);
    expect(tracker.session()).toBeUndefined();
    tracker.track('workspace_ready');
    await settle();
    expect(tracker.session()).not.toBe(second);
    const third = tracker.session();
    advance(-1);
    tracker.track('workspace_ready');
    await settle();
    expect(tracker.session()).not.toBe(third);
  });

  it('keeps at most 64 waiting events, dropping the oldest', async () => {
    const { tracker, sent } = setup(() => false);
    for (let i = 0; i < 65; i++) tracker.track('workspace_ready');
    await settle();
    sent.length = 0;
    tracker.flushOnHide();
    await settle();
    const seqs = sent.flatMap((b) => b.events.map((e) => e.seq));
    expect(seqs).toEqual(Array.from({ length: 64 }, (_, i) => i + 2));
  });

  it('retries an undelivered batch 15 s later and stops once it is delivered', async () => {
    let deliver = false;
    const { tracker, sent } = setup(() => deliver);
    tracker.track('workspace_open');
    await settle();
    expect(sent).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(14_999);
    expect(sent).toHaveLength(1);
    deliver = true;
    await vi.advanceTimersByTimeAsync(1);
    expect(sent).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(sent).toHaveLength(2);
  });

  it('a rejected send counts as not delivered', async () => {
    const { tracker, sent } = setup(() => Promise.reject(new Error('offline')));
    tracker.track('workspace_open');
    await settle();
    await vi.advanceTimersByTimeAsync(15_000);
    expect(sent).toHaveLength(2);
  });

  it('empties the queue when a retry finds the session silent for 30 minutes', async () => {
    const { tracker, sent, advance } = setup(() => false);
    tracker.track('workspace_open');
    await settle();
    advance(30 * MINUTE);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(sent).toHaveLength(1);
  });

  it('sends every waiting batch at once on hide and keeps them queued', async () => {
    const { tracker, sent } = setup(() => false);
    for (let i = 0; i < 18; i++) tracker.track('workspace_ready');
    await settle();
    sent.length = 0;
    tracker.flushOnHide();
    await settle();
    expect(sent.map((b) => b.events.length)).toEqual([16, 2]);
    sent.length = 0;
    tracker.flushOnHide();
    await settle();
    expect(sent.flatMap((b) => b.events)).toHaveLength(18);
  });

  it('continues a stored session and ignores one that does not parse as a session', async () => {
    const storage = new Map<string, string>();
    const id = '12345678-1234-4abc-9def-123456789abc';
    storage.set(SESSION_KEY, JSON.stringify({ id, seq: 7, last: 1_700_000_000_000 - MINUTE }));
    const { tracker, sent } = setup(() => true, storage);
    tracker.track('workspace_open');
    await settle();
    expect(sent[0]).toEqual({ session: id, events: [{ seq: 8, event: 'workspace_open' }] });
    expect(JSON.parse(storage.get(SESSION_KEY)!)).toMatchObject({ id, seq: 8 });

    for (const bad of [{ id: id.toUpperCase(), seq: 1, last: 0 }, { id, seq: 513, last: 0 }, { id, seq: 1.5, last: 0 }]) {
      const other = new Map([[SESSION_KEY, JSON.stringify(bad)]]);
      const run = setup(() => true, other);
      run.tracker.track('workspace_open');
      await settle();
      expect(run.sent[0].session).not.toBe(id);
    }
  });
});

describe('usage event validation', () => {
  it.each([
    [{ seq: 1, event: 'store_open', target: 'ios' }, true],
    [{ seq: 0, event: 'workspace_open' }, false],
    [{ seq: 513, event: 'workspace_open' }, false],
    [{ seq: 1, event: 'workspace_open', extra: 1 }, false],
    [{ seq: 1, event: 'download_click', target: 'linux' }, false],
    [{ seq: 1, event: 'record_failure', reason: 'permission' }, true],
  ])('%j is valid on the desktop: %s', (event, valid) => {
    expect(isValidUsageEvent('desktop', event)).toBe(valid);
  });
});
