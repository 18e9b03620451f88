import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { memoryStore, openPage, startHarness, stopHarness } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

describe('boot in a browser', () => {
  it('mounts the page with the boot record that load answered', async () => {
    const store = memoryStore();
    const run = await openPage(store.handler);
    await run.page.waitForSelector('#app main');
    expect(run.calls[0]?.command).toBe('load');
    await run.close();
  });

  // What a web view without storage for the page does: the store refuses reads, or cannot be
  // reached at all. The device languages stand in for the unknown choice.
  it.each<[string, string]>([
    ['a local storage whose reads fail', `Storage.prototype.getItem = () => { throw new DOMException('denied', 'SecurityError'); };`],
    ['a local storage that cannot be reached', `Object.defineProperty(window, 'localStorage', { configurable: true, get() { throw new DOMException('denied', 'SecurityError'); } });`],
  ])('opens the planner in the device language with %s', async (_, broken) => {
    const store = memoryStore();
    const run = await openPage(store.handler);
    await run.page.waitForSelector('#app main');
    await run.page.addInitScript(`Object.defineProperty(Navigator.prototype, 'languages', { configurable: true, get: () => ['de-DE', 'en'] }); ${broken}`);
    await run.page.reload();
    await run.page.waitForSelector('#app main');
    expect(await run.page.evaluate(() => { try { localStorage.getItem('mirabont-language'); return 'read'; } catch { return 'refused'; } })).toBe('refused');
    expect(await run.page.evaluate(() => document.documentElement.lang)).toBe('de');
    expect(await run.page.textContent('nav button[aria-label="Kalender"]')).toContain('Kalender');
    expect(await run.page.textContent('#app')).not.toContain('could not open');
    await run.close();
  });

  it('shows the failure text when load fails', async () => {
    const run = await openPage((command) => {
      if (command === 'load') throw 'read_failed';
      return true;
    });
    await run.page.waitForFunction(() => document.getElementById('app')?.textContent?.includes('could not open'));
    expect(await run.page.textContent('#app')).toBe(
      'Mirabont could not open the calendar. Close other windows and restart. Your data has not been reset.',
    );
    await run.close();
  });
});
