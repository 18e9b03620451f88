// The item editor, the delete confirmation, search, completion and the filters in Chromium
// against the stand-in store.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Item, PlanEntry, Workspace } from '../../src/model';
import { A, B, C, item, task, workspaceOf } from '../model/fixtures';
import { memoryStore, openPage, startHarness, stopHarness } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

const today = () => new Date().toISOString().slice(0, 10);
const utc = (key: string, time: string) => Date.parse(`${key}T${time}:00Z`);
const entry = (value: Item): PlanEntry => ({ rev: 1, base: value, value });

function storeWith(plans: Record<string, PlanEntry>) {
  const store = memoryStore();
  store.state.data = workspaceOf(plans, 'UTC');
  store.state.version = 1;
  return store;
}
const stored = (store: ReturnType<typeof memoryStore>, id: string) => (store.state.data as Workspace).plans[id]?.value as Item | undefined;
const storedItems = (store: ReturnType<typeof memoryStore>) =>
  Object.values((store.state.data as Workspace).plans)
    .map((e) => e.value)
    .filter((v): v is Item => v?.kind === 'event' || v?.kind === 'todo');
const usage = (run: Awaited<ReturnType<typeof openPage>>) =>
  run.calls
    .filter((c) => c.command === 'report_usage')
    .flatMap((c) => (c.args.batch as { events: { event: string; target?: string; reason?: string }[] }).events)
    .map((e) => [e.event, e.target, e.reason].filter(Boolean).join(':'));
// The panel, not just any dialog: a plans or update dialog that is not open must not pass.
const closed = (page: Page) => page.waitForSelector('dialog.panel:not([open])', { state: 'attached' });

describe('item editor', () => {
  it('a blank title saves nothing and records an invalid save; closing records a cancel', async () => {
    const store = storeWith({});
    const run = await openPage(store.handler);
    const { page } = run;
    await page.waitForSelector('.week');
    await page.keyboard.press('n');
    await page.waitForSelector('dialog[open] form.plan-editor');
    expect(await page.inputValue('form.plan-editor input[type=datetime-local]')).toMatch(/T10:00$/);
    await page.fill('form.plan-editor input[type=text]', '   ');
    expect(await page.isDisabled('form.plan-editor button[type=submit]')).toBe(true);
    await page.evaluate(() => document.querySelector<HTMLFormElement>('form.plan-editor')!.requestSubmit());
    await page.click('form.plan-editor button.plain');
    await closed(page);
    await expect.poll(() => usage(run)).toEqual(
      expect.arrayContaining(['editor_open:event', 'save_start:event', 'save_failure:event:invalid', 'editor_cancel:event']),
    );
    expect(store.state.saves).toBe(0);
    await run.close();
  });

  it('saves what was typed when the form is submitted before the page rendered again', async () => {
    const store = storeWith({});
    const run = await openPage(store.handler);
    const { page } = run;
    await page.click('.board button.primary.add');
    await page.waitForSelector('dialog[open] form.plan-editor');
    await page.evaluate(() => {
      const form = document.querySelector<HTMLFormElement>('form.plan-editor')!;
      const type = (selector: string, text: string) => {
        const input = form.querySelector<HTMLInputElement>(selector)!;
        input.value = text;
        input.dispatchEvent(new Event('input', { bubbles: true }));
      };
      type('input[type=text]', 'Typed fast');
      type('input[type=datetime-local]', '2025-03-04T08:30');
      form.requestSubmit();
    });
    await closed(page);
    await expect.poll(() => Object.values((store.state.data as Workspace).plans).map((e) => e.value?.kind === 'event' && e.value.title)).toContain('Typed fast');
    const saved = Object.values((store.state.data as Workspace).plans).find((e) => e.value?.kind === 'event')!.value as Item;
    expect(saved.at).toBe(utc('2025-03-04', '08:30'));
    await run.close();
  });

  it('switching all day cuts the date and brings it back at 09:00', async () => {
    const store = storeWith({});
    const run = await openPage(store.handler);
    const { page } = run;
    await page.click('.board button.primary.add');
    await page.fill('form.plan-editor input[type=datetime-local]', '2025-03-04T16:20');
    const allDay = 'form.plan-editor input[role=switch] >> nth=0';
    await page.click(allDay);
    expect(await page.inputValue('form.plan-editor input[type=date]')).toBe('2025-03-04');
    await page.click(allDay);
    expect(await page.inputValue('form.plan-editor input[type=datetime-local]')).toBe('2025-03-04T09:00');
    await run.close();
  });

  it('edits an existing item without usage events, and deletes it after the confirmation', async () => {
    const store = storeWith({ [A]: entry(item({ title: 'Dentist', at: utc(today(), '15:30') })) });
    const run = await openPage(store.handler);
    const { page } = run;
    await page.click('.week .event');
    await page.waitForSelector('dialog[open] form.plan-editor');
    expect(await page.textContent('#panel-title')).toBe('Edit');
    await page.fill('form.plan-editor input[type=text]', 'Dentist, moved');
    await page.click('form.plan-editor button[type=submit]');
    await closed(page);
    await expect.poll(() => stored(store, A)?.title).toBe('Dentist, moved');
    expect(stored(store, A)!.at).toBe(utc(today(), '15:30'));
    expect(await page.textContent('.toast')).toBe('Saved on this device');

    await page.click('.week .event');
    await page.fill('form.plan-editor input[type=text]', 'Unsaved title');
    await page.click('form.plan-editor button.danger');
    await page.waitForSelector('dialog[open][data-kind=remove]');
    expect(await page.textContent('.remove-confirm p')).toBe('Unsaved title');
    await page.click('.remove-confirm button.plain');
    await page.waitForSelector('dialog[open][data-kind=edit]');
    expect(await page.inputValue('form.plan-editor input[type=text]')).toBe('Unsaved title');
    await page.click('form.plan-editor button.danger');
    await page.click('.remove-confirm button.delete');
    await closed(page);
    await expect.poll(() => stored(store, A)).toBeNull();
    expect(await page.textContent('.toast')).toBe('Deleted');
    expect(usage(run).filter((e) => /^(editor|save)_/.test(e))).toEqual([]);
    await run.close();
  });

  it('opens a stored task with all its fields and saves the changed subtasks and list', async () => {
    const store = storeWith({
      [A]: entry(
        task({
          title: 'Pack',
          day: '2025-03-04',
          at: utc('2025-03-04', '00:00'),
          reminders: [10, 60],
          recurrence: 'weekly',
          subtasks: [{ id: 's1', title: 'Shoes', is_done: true }],
        }),
      ),
    });
    (store.state.data as Workspace).plans['00000000-0000-4000-8000-000000000001']!.value = {
      kind: 'settings',
      timeZone: 'UTC',
      lists: [{ id: 2, name: 'Trip', color: 1, offsets: [] }],
    };
    const run = await openPage(store.handler);
    const { page } = run;
    await page.click('nav button[aria-label="Tasks"]');
    await page.click('.task-row .row-main');
    const form = 'form.plan-editor';
    expect(await page.inputValue(`${form} input[type=date]`)).toBe('2025-03-04');
    expect(await page.isChecked(`${form} input[role=switch] >> nth=0`)).toBe(true);
    expect(await page.inputValue(`${form} select >> nth=0`)).toBe('weekly');
    expect(await page.inputValue(`${form} input[placeholder="10, 60"]`)).toBe('10, 60');
    expect(await page.isChecked(`${form} .subtasks input[type=checkbox]`)).toBe(true);
    expect(await page.getAttribute(`${form} .groups button.personal`, 'aria-pressed')).toBe('true');

    await page.selectOption(`${form} select >> nth=1`, '2');
    await page.fill(`${form} input[aria-label=Subtask]`, '  Socks ');
    await page.click(`${form} .subtask-add button`);
    expect(await page.inputValue(`${form} input[aria-label=Subtask]`)).toBe('');
    expect(await page.isDisabled(`${form} .subtask-add button`)).toBe(true);
    await page.click(`${form} .subtasks button[aria-label="Remove subtask"] >> nth=0`);
    await page.click(`${form} .groups button.health`);
    await page.click(`${form} button[type=submit]`);
    await closed(page);
    await expect.poll(() => stored(store, A)?.listId).toBe(2);
    expect(stored(store, A)).toMatchObject({ group: 'health', day: '2025-03-04', reminders: [10, 60], recurrence: 'weekly' });
    expect(stored(store, A)!.subtasks.map((s) => [s.title, s.is_done])).toEqual([['Socks', false]]);
    expect(await page.textContent('.task-row .list-name')).toBe('Trip');
    await run.close();
  });

  it('Enter in the Subtask field adds the subtask and keeps the editor open', async () => {
    const store = storeWith({});
    const run = await openPage(store.handler);
    const { page } = run;
    await page.click('nav button[aria-label="Tasks"]');
    await page.click('.tasks-toolbar button.primary');
    const form = 'dialog[open] form.plan-editor';
    await page.fill(`${form} input[type=text] >> nth=0`, 'Groceries');
    const field = `${form} input[aria-label=Subtask]`;
    await page.fill(field, ' Milk ');
    await page.press(field, 'Enter');
    expect(await page.locator(`${form} .subtasks li`).allTextContents()).toEqual(['Milk']);
    expect(await page.inputValue(field)).toBe('');
    // Enter on an empty field adds nothing and saves nothing either.
    await page.press(field, 'Enter');
    await page.type(field, 'Bread');
    await page.press(field, 'Enter');
    expect(await page.locator(`${form} .subtasks li`).allTextContents()).toEqual(['Milk', 'Bread']);
    expect(await page.$('dialog[open][data-kind=edit]')).not.toBeNull();
    expect(store.state.saves).toBe(0);
    // Enter in the title still saves the whole task.
    await page.press(`${form} input[type=text] >> nth=0`, 'Enter');
    await closed(page);
    await expect.poll(() => storedItems(store).map((value) => [value.title, value.subtasks.map((s) => s.title)])).toEqual([
      ['Groceries', ['Milk', 'Bread']],
    ]);
    await run.close();
  });

  it('"Add" beside the Subtask field keeps the focus there, so the next subtask can be typed at once', async () => {
    const run = await openPage(storeWith({}).handler);
    const { page } = run;
    await page.click('nav button[aria-label="Tasks"]');
    await page.click('.tasks-toolbar button.primary');
    const form = 'dialog[open] form.plan-editor';
    await page.fill(`${form} input[aria-label=Subtask]`, 'Milk');
    await page.click(`${form} .subtask-add button`);
    // Typed with the keyboard only: the keys go wherever the focus is.
    await page.keyboard.type('Bread');
    await page.keyboard.press('Enter');
    expect(await page.locator(`${form} .subtasks li`).allTextContents()).toEqual(['Milk', 'Bread']);
    expect(await page.$('dialog[open][data-kind=edit]')).not.toBeNull();
    await run.close();
  });

  it('after saving an event the day view scrolls to its hour', async () => {
    const store = storeWith({});
    const run = await openPage(store.handler);
    const { page } = run;
    await page.click('.segments button:has-text("Day")');
    await page.click('.board button.primary.add');
    await page.fill('form.plan-editor input[type=text]', 'Afternoon call');
    await page.fill('form.plan-editor input[type=datetime-local]', '2025-03-04T14:20');
    await page.click('form.plan-editor button[type=submit]');
    await closed(page);
    await page.waitForSelector('.week .event');
    expect(await page.textContent('.board h2')).toBe('March 2025');
    const hour = (await page.locator('.axis .hour').first().boundingBox())!.height;
    await expect.poll(() => page.evaluate(() => document.querySelector('.week-scroll')!.scrollTop)).toBeCloseTo(12.35 * hour, 0);
    await run.close();
  });

  it('refuses a reminders text that is no list of minutes and keeps the editor open', async () => {
    const store = storeWith({});
    const run = await openPage(store.handler);
    const { page } = run;
    await page.click('.board button.primary.add');
    await page.fill('form.plan-editor input[type=text]', 'Call');
    await page.click('form.plan-editor input[role=switch] >> nth=1');
    await page.fill('form.plan-editor input[placeholder="10, 60"]', '10, soon');
    await page.click('form.plan-editor button[type=submit]');
    await page.waitForSelector('dialog[open] .alert');
    expect(await page.textContent('dialog .alert')).toBe('Could not complete. Check your connection and input.');
    expect(await page.inputValue('form.plan-editor input[type=text]')).toBe('Call');
    await expect.poll(() => usage(run)).toContain('save_failure:event:unknown');
    expect(store.state.saves).toBe(0);
    await run.close();
  });
});

describe('search, completion and filters', () => {
  const plans = () => ({
    [A]: entry(item({ title: 'Team Sync', at: utc(today(), '09:00'), group: 'work' })),
    [B]: entry(task({ title: 'Sync passwords' })),
    [C]: entry(task({ title: 'Buy milk', at: utc(today(), '18:00'), hasTime: true })),
  });

  it('lists every item for an empty query, undated last, and filters by title', async () => {
    const run = await openPage(storeWith(plans()).handler);
    const { page } = run;
    await page.click('aside button.search');
    await page.waitForSelector('dialog[open] .search-panel');
    const results = () => page.locator('.search-panel .item-row').allInnerTexts();
    expect((await results()).map((text) => text.replace(/\s+/g, ' ').trim())).toEqual([
      `Team Sync ${today()} 09:00`,
      `Buy milk ${today()} 18:00`,
      'Sync passwords Task',
    ]);
    await page.fill('.search-panel input', '  SYNC ');
    expect(await page.locator('.search-panel .row-main').allTextContents()).toEqual(['Team Sync', 'Sync passwords']);
    await page.fill('.search-panel input', 'nothing like it');
    expect(await page.textContent('.search-panel .empty')).toBe('No results.');
    await page.fill('.search-panel input', 'milk');
    await page.click('.search-panel .item-row');
    await page.waitForSelector('dialog[open][data-kind=edit]');
    expect(await page.inputValue('form.plan-editor input[type=text]')).toBe('Buy milk');
    await run.close();
  });

  for (const reducedMotion of ['no-preference', 'reduce'] as const) {
    it(`completing a task fills the meter and ${reducedMotion === 'reduce' ? 'shows no burst' : 'bursts'} (${reducedMotion})`, async () => {
      const store = storeWith(plans());
      const run = await openPage(store.handler);
      const { page } = run;
      await page.emulateMedia({ reducedMotion });
      await page.click('nav button[aria-label="Tasks"]');
      const meter = '.tasks [role=progressbar]';
      expect(await page.getAttribute(meter, 'aria-valuetext')).toBe('0/2');
      // Every burst that appears, however briefly, with its ray count.
      await page.evaluate(() => {
        const seen: number[] = ((window as unknown as { bursts: number[] }).bursts = []);
        new MutationObserver(() => {
          const burst = document.querySelector('.burst');
          if (burst && !burst.hasAttribute('data-seen')) {
            burst.setAttribute('data-seen', '');
            seen.push(burst.querySelectorAll('.burst-ray').length);
          }
        }).observe(document.body, { childList: true, subtree: true });
      });
      const bursts = () => page.evaluate(() => (window as unknown as { bursts: number[] }).bursts);
      await page.click('.task-section.open .task-row:has-text("Sync passwords") button.toggle');
      await expect.poll(() => page.getAttribute(meter, 'aria-valuetext')).toBe('1/2');
      expect(stored(store, B)!.done).toBe(true);
      expect(await bursts()).toEqual(reducedMotion === 'reduce' ? [] : [8]);
      // Reopening shows no burst.
      await page.click('.task-section.completed button.toggle');
      await expect.poll(() => page.getAttribute(meter, 'aria-valuetext')).toBe('0/2');
      expect(await bursts()).toEqual(reducedMotion === 'reduce' ? [] : [8]);
      await run.close();
    });
  }

  it('hides a group from the board, and saving an item of it shows the group again', async () => {
    const run = await openPage(storeWith(plans()).handler);
    const { page } = run;
    await page.waitForSelector('.week .event.work');
    await page.click('.calendars button.work');
    expect(await page.getAttribute('.calendars button.work', 'aria-pressed')).toBe('false');
    expect(await page.locator('.week .event.work').count()).toBe(0);
    expect(await page.textContent('[data-digest=events]')).toBe('Events today · 1');
    await page.click('aside button.search');
    await page.fill('.search-panel input', 'team');
    await page.click('.search-panel .item-row');
    await page.click('form.plan-editor button[type=submit]');
    await page.waitForSelector('.week .event.work');
    expect(await page.getAttribute('.calendars button.work', 'aria-pressed')).toBe('true');
    await run.close();
  });

  it('"Events today" shows the list of today', async () => {
    const run = await openPage(storeWith(plans()).handler);
    const { page } = run;
    await page.click('nav button[aria-label="Tasks"]');
    await page.click('[data-digest=events]');
    await page.waitForSelector('.pane.agenda');
    expect(await page.locator('.agenda .row-main').allTextContents()).toEqual(['Team Sync', 'Buy milk']);
    expect(await page.getAttribute('.segments button[aria-label="List"]', 'aria-pressed')).toBe('true');
    await run.close();
  });
});
