import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { memoryStore, openPage, startHarness, stopHarness } from './harness';

beforeAll(startHarness, 60_000);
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

  it('a panel opened again before its close event arrived keeps its body and its editor tracking', async () => {
    const store = memoryStore();
    const run = await openPage(store.handler);
    await run.page.waitForSelector('.board button.primary.add');
    await run.page.click('.board button.primary.add');
    await run.page.waitForSelector('dialog[open] form.plan-editor');
    // Cancel and a new event in the same task: the dialog's close event comes after the reopening.
    await run.page.evaluate(() => {
      (document.querySelector('form.plan-editor .actions button.plain') as HTMLButtonElement).click();
      (document.querySelector('.board button.primary.add') as HTMLButtonElement).click();
    });
    await run.page.waitForTimeout(300);
    expect(await run.page.isVisible('dialog[open] form.plan-editor')).toBe(true);
    await run.page.fill('form.plan-editor input[type=text]', 'Reopened');
    await run.page.click('form.plan-editor button.primary');
    await expect.poll(() => JSON.stringify(store.state.data)).toContain('Reopened');
    const events = () =>
      run.calls
        .filter((c) => c.command === 'report_usage')
        .flatMap((c) => (c.args.batch as { events: { event: string; target?: string }[] }).events)
        .filter((e) => e.target === 'event')
        .map((e) => e.event);
    await expect.poll(events).toContain('save_success');
    expect(events()).toEqual(['editor_open', 'editor_cancel', 'editor_open', 'save_start', 'save_success']);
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
