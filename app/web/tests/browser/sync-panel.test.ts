import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { SyncService } from '../sync/service';
import { openPage, startHarness, stopHarness, type NativeHandler } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

const ID = '3f2a6c1e-9b7d-4e5f-8a1b-2c3d4e5f6a7b';
const event = (title: string) => ({
  kind: 'event', title, at: Date.UTC(2026, 11, 31, 9), hasTime: true, day: null, done: false, group: 'work',
  recurrence: 'none', createdAt: Date.UTC(2026, 11, 1), reminders: null, subtasks: [], manualOrder: null,
  calendarOrder: null, listId: null,
});

// The signed-in native side: one stored row, and `request` answered by the sync service model.
function signedIn(service: SyncService, data: unknown) {
  const row = { version: 1, data };
  const handler: NativeHandler = (command, args) => {
    if (command === 'load') return { ...row, owner: 'acct', email: 'ada@example.test', smoke: false };
    if (command === 'save') {
      if (args.version !== row.version) throw 'stale_window';
      row.version += 1;
      row.data = JSON.parse(JSON.stringify(args.data));
      return row.version;
    }
    if (command === 'request') return service.handle(args.action as string, args.body as Record<string, unknown>);
    return true;
  };
  return { handler, row };
}

describe('sync in the account panel', () => {
  it('agreeing enables sync with the service and shows the status block', async () => {
    const service = new SyncService();
    const native = signedIn(service, { plans: {}, cursor: 0, enabled: false, notes: [], flight: [], schema: 2 });
    const run = await openPage(native.handler);
    const page = run.page;
    await page.click('button.sync');
    await page.click('.sync-section button.primary:has-text("Agree and enable sync")');
    await page.waitForSelector('.sync-section button.primary:has-text("Pause sync on this device")');
    expect(service.requests.some((r) => r.body.enable === true)).toBe(true);
    await page.waitForSelector('.sync-status');
    await expect.poll(() => page.textContent('.sync-status p')).toBe('Pending · 0');
    expect((native.row.data as { enabled: boolean }).enabled).toBe(true);
    await run.close();
  });

  it('a conflict is reviewed in the panel and keeping this device\'s version sends it', async () => {
    const service = new SyncService();
    service.accountEnabled = true;
    service.records.set(ID, { rev: 2, value: event('Account title') } as never);
    service.counter = 2;
    const native = signedIn(service, {
      plans: { [ID]: { rev: 2, base: event('Account title'), value: event('Device title'), conflict: true } },
      cursor: 2, enabled: true, notes: [], flight: [], schema: 2,
    });
    const run = await openPage(native.handler);
    const page = run.page;
    await expect.poll(() => page.textContent('button.sync')).toContain('Review conflict');
    await page.click('button.sync');
    await page.waitForSelector('.conflict');
    expect(await page.textContent('.conflict h3')).toBe('Which version should we keep?');
    const choices = await page.$$eval('.conflict .choice', (buttons) => buttons.map((b) => b.textContent));
    expect(choices).toEqual([expect.stringMatching(/^Device title · 2026-12-31 \d\d:00$/), expect.stringMatching(/^Account title · 2026-12-31 \d\d:00$/)]);
    await page.click('.conflict .choice >> nth=0');
    await page.waitForSelector('.conflict', { state: 'detached' });
    await expect.poll(() => (service.records.get(ID) as { value: { title: string } } | undefined)?.value.title).toBe('Device title');
    await run.close();
  });

  it('labels the versions in German without translating what the user wrote', async () => {
    const service = new SyncService();
    service.accountEnabled = true;
    const settings = { kind: 'settings', uiLanguage: 'de', timeZone: 'UTC' };
    const native = signedIn(service, {
      plans: {
        // Changed here, deleted on the account; a task titled like one of the page's words.
        [ID]: { rev: 2, base: null, value: { ...event('Done'), kind: 'todo', at: null, hasTime: false, done: true }, conflict: true },
        '00000000-0000-4000-8000-000000000001': { rev: 1, base: settings, value: settings },
      },
      cursor: 2, enabled: true, notes: [], flight: [], schema: 2,
    });
    const run = await openPage(native.handler);
    const page = run.page;
    await page.waitForFunction(() => document.documentElement.lang === 'de');
    await page.click('button.sync');
    await page.waitForSelector('.conflict');
    const choices = await page.$$eval('.conflict .choice span', (spans) => spans.map((s) => s.textContent));
    expect(choices).toEqual(['Done · ErledigtKopie speichern', 'Gelöscht']);
    await run.close();
  });
});
