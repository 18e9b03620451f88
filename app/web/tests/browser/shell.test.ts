import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { SETTINGS_ID, type Item, type Workspace } from '../../src/model';
import { A, B, C, clean, task, workspaceOf } from '../model/fixtures';
import { memoryStore, openPage, startHarness, stopHarness, type NativeHandler } from './harness';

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

describe('the language menu', () => {
  // What the row shows of the chosen entry: the visible element holding its text, and whether
  // that text fits it uncut. A select's own text is measured: it does not report an overflow.
  const shownChoice = () =>
    [...document.querySelectorAll<HTMLElement>('aside .language *')].flatMap((element) => {
      const style = getComputedStyle(element);
      if (style.opacity === '0' || style.visibility !== 'visible' || element.getClientRects().length === 0) return [];
      if (element instanceof HTMLSelectElement) {
        const text = element.options[element.selectedIndex]!.text;
        const context = document.createElement('canvas').getContext('2d')!;
        context.font = style.font;
        // Room for the text: the box less its padding and the menu's arrow (about 20 px).
        const room = element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 20;
        return [{ text, fits: context.measureText(text).width <= room }];
      }
      if (element.children.length > 0 || element.closest('select')) return [];
      return [{ text: element.textContent, fits: element.scrollWidth <= element.clientWidth }];
    });

  // The device's language, and the entry's text in it.
  it.each([
    ['en-US', 'Use device language'],
    ['de-DE', 'Gerätesprache verwenden'],
    ['es-ES', 'Usar el idioma del dispositivo'],
  ])('on a %s device, "%s" shows uncut and the sidebar does not scroll sideways', async (locale, label) => {
    const store = memoryStore();
    const run = await openPage(store.handler, { width: 820, height: 620 }, { locale });
    const { page } = run;
    await page.waitForSelector('aside select:not([disabled])');
    await page.selectOption('aside select', 'ar');
    await page.waitForFunction(() => document.documentElement.lang === 'ar');
    await page.waitForSelector('aside select:not([disabled])');
    await page.selectOption('aside select', 'system');
    await page.waitForFunction((code) => document.documentElement.lang === code, locale.slice(0, 2));
    expect(await page.evaluate(shownChoice)).toContainEqual({ text: label, fits: true });
    expect(await page.evaluate(() => document.querySelector('aside')!.scrollWidth - document.querySelector('aside')!.clientWidth)).toBe(0);
    await run.close();
  });
});

// Three open tasks in the UTC zone, and a store whose saves wait until the test lets them go.
function heldStore(settings: Record<string, unknown> = {}) {
  const store = memoryStore();
  const workspace = workspaceOf(
    { [A]: clean(task({ title: 'First', manualOrder: 0 })), [B]: clean(task({ title: 'Second', manualOrder: 1 })), [C]: clean(task({ title: 'Third', manualOrder: 2 })) },
    'UTC',
  );
  workspace.plans[SETTINGS_ID] = clean({ kind: 'settings', timeZone: 'UTC', ...settings });
  store.state.data = workspace;
  store.state.version = 1;
  let held: (() => void)[] = [];
  let holding = true;
  const handler: NativeHandler = async (command, args) => {
    if (command === 'save' && holding) await new Promise<void>((resolve) => held.push(resolve));
    return store.handler(command, args);
  };
  // Lets the waiting saves go, and every later one straight through.
  const release = () => {
    holding = false;
    for (const go of held) go();
    held = [];
  };
  return { store, handler, release, waiting: () => held.length };
}

const toggle = (title: string) => `.task-row:has(.row-main:text-is("${title}")) button.toggle`;
const storedTask = (store: ReturnType<typeof memoryStore>, id: string) => (store.state.data as Workspace).plans[id]!.value as Item;

async function startToggle(page: Page, held: ReturnType<typeof heldStore>, title: string) {
  await page.click('nav button[aria-label="Tasks"]');
  await page.click(toggle(title));
  await expect.poll(held.waiting).toBe(1);
}

describe('one action at a time', () => {
  it('task toggles are disabled and Escape in the search field keeps the panel while an action runs', async () => {
    const held = heldStore();
    const run = await openPage(held.handler);
    const { page } = run;
    await startToggle(page, held, 'First');
    await page.waitForSelector(`${toggle('Second')}[disabled]`);
    expect(await page.isDisabled(toggle('Third'))).toBe(true);
    await page.keyboard.press('Control+k');
    await page.waitForSelector('dialog[open][data-kind=search] input[type=search]');
    await page.fill('.search-panel input', 'Sec');
    await page.press('.search-panel input', 'Escape');
    expect(await page.$('dialog[open][data-kind=search]')).not.toBeNull();
    expect(await page.inputValue('.search-panel input')).toBe('Sec');

    held.release();
    await expect.poll(() => storedTask(held.store, A).done).toBe(true);
    await page.waitForSelector('dialog[open] .close:not([disabled])');
    await page.press('.search-panel input', 'Escape');
    await page.waitForSelector('dialog:not([open])', { state: 'attached' });
    expect(await page.isDisabled(toggle('Second'))).toBe(false);
    await run.close();
  });

  it('drops a second action also after the language changed while the first ran', async () => {
    // The page follows the device's languages, which change in the middle of an action.
    const held = heldStore({ uiLanguage: '' });
    const run = await openPage(held.handler);
    const { page } = run;
    await page.addInitScript(() => {
      const scope = window as unknown as { languagesNow: string[] };
      scope.languagesNow = ['en-US'];
      Object.defineProperty(Navigator.prototype, 'languages', { configurable: true, get: () => scope.languagesNow });
    });
    await page.reload();
    await page.click('nav button[aria-label="Tasks"]');
    // A drag of "First" that began before the action: its drop is the second action.
    await page.evaluate(() => {
      const scope = window as unknown as { transfer: DataTransfer };
      scope.transfer = new DataTransfer();
      const row = [...document.querySelectorAll('.task-row')].find((r) => r.textContent?.includes('First'))!;
      row.dispatchEvent(new DragEvent('dragstart', { bubbles: true, cancelable: true, dataTransfer: scope.transfer }));
    });
    await page.click(toggle('Second'));
    await expect.poll(held.waiting).toBe(1);
    await page.evaluate(() => {
      (window as unknown as { languagesNow: string[] }).languagesNow = ['de-DE'];
      window.dispatchEvent(new Event('languagechange'));
    });
    await page.waitForFunction(() => document.documentElement.lang === 'de');
    await page.evaluate(() => {
      const { transfer } = window as unknown as { transfer: DataTransfer };
      const row = [...document.querySelectorAll<HTMLElement>('.task-row')].find((r) => r.textContent?.includes('Third'))!;
      const box = row.getBoundingClientRect();
      const send = (type: string) =>
        row.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer, clientX: box.x + 5, clientY: box.bottom - 2 }));
      send('dragover');
      send('drop');
    });
    held.release();
    await expect.poll(() => storedTask(held.store, B).done).toBe(true);
    // Saves keep their order: once this later toggle is stored, anything the drop had queued
    // would be stored too.
    await page.click(`${toggle('Third')}:not([disabled])`);
    await expect.poll(() => storedTask(held.store, C).done).toBe(true);
    expect(held.store.state.saves).toBe(2);
    expect([A, B, C].map((id) => storedTask(held.store, id).manualOrder)).toEqual([0, 1, 2]);
    await run.close();
  });
});
