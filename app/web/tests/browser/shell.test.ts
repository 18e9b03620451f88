import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { memoryStore, openPage, startHarness, stopHarness } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

describe('page shell in a browser', () => {
  it('saves the upgraded empty workspace once at start and reports usage', async () => {
    const store = memoryStore();
    const run = await openPage(store.handler);
    await run.page.waitForSelector('aside nav');
    await expect.poll(() => store.state.saves).toBe(1);
    expect((store.state.data as { schema: number }).schema).toBe(2);
    await expect
      .poll(() => run.calls.filter((c) => c.command === 'report_usage').flatMap((c) => (c.args.batch as { events: { event: string }[] }).events.map((e) => e.event)))
      .toEqual(expect.arrayContaining(['workspace_open', 'workspace_ready', 'screen_view']));
    await run.close();
  });

  it('a refused save makes the window stale for good', async () => {
    const run = await openPage((command) => {
      if (command === 'load') return { data: null, version: 0, owner: 'local', email: null, smoke: false };
      if (command === 'save') throw 'stale_window';
      return true;
    });
    await run.page.waitForSelector('p.stop[role=alert]');
    expect(await run.page.textContent('p.stop')).toBe('Save failed. Close other windows and reopen Mirabont.');
    expect(await run.page.isDisabled('aside select')).toBe(true);
    expect(run.calls.filter((c) => c.command === 'save')).toHaveLength(1);
    await run.close();
  });

  it('opens search with Ctrl+K and a new event with "n", and only while no panel is open', async () => {
    const store = memoryStore();
    const run = await openPage(store.handler);
    await run.page.waitForSelector('aside nav');
    await run.page.keyboard.press('Control+k');
    await run.page.waitForSelector('dialog[open][data-kind=search]', { state: 'attached' });
    expect(await run.page.textContent('#panel-title')).toBe('Search events and tasks');
    await run.page.keyboard.press('n');
    expect(await run.page.getAttribute('dialog', 'data-kind')).toBe('search');
    await run.page.keyboard.press('Escape');
    await run.page.waitForSelector('dialog:not([open])', { state: 'attached' });
    await run.page.keyboard.press('n');
    await run.page.waitForSelector('dialog[open][data-kind=edit]', { state: 'attached' });
    expect(await run.page.textContent('#panel-title')).toBe('New event');
    await run.close();
  });

  it('choosing Arabic stores the choice and turns the page right to left', async () => {
    const store = memoryStore();
    const run = await openPage(store.handler);
    await run.page.waitForSelector('aside select:not([disabled])');
    await expect.poll(() => store.state.saves).toBe(1);
    await run.page.selectOption('aside select', 'ar');
    await run.page.waitForFunction(() => document.documentElement.dir === 'rtl');
    expect(await run.page.evaluate(() => document.documentElement.lang)).toBe('ar');
    expect(await run.page.evaluate(() => localStorage.getItem('mirabont-language'))).toBe('ar');
    const settings = Object.values((store.state.data as { plans: Record<string, { value: { kind: string; uiLanguage?: string } }> }).plans)
      .map((e) => e.value)
      .find((v) => v.kind === 'settings');
    expect(settings?.uiLanguage).toBe('ar');
    await run.page.selectOption('aside select', 'de');
    await run.page.waitForFunction(() => document.documentElement.dir === 'ltr');
    await run.close();
  });
});
