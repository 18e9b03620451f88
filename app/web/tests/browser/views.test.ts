// The planner's screens in Chromium against the stand-in store: creating, moving and
// reordering items by drag and drop, and what may not be dragged.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { itemRows, taskOrder, type Item, type PlanEntry, type Workspace } from '../../src/model';
import { A, B, C, D, item, task, workspaceOf } from '../model/fixtures';
import { memoryStore, openPage, startHarness, stopHarness } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

const DAY = 86_400_000;
const todayKey = () => new Date().toISOString().slice(0, 10);
const shift = (key: string, days: number) => new Date(Date.parse(`${key}T12:00Z`) + days * DAY).toISOString().slice(0, 10);
// The Tuesday of this week (weeks start on Sunday), as the week view shows it.
const tuesday = () => shift(todayKey(), 2 - new Date(`${todayKey()}T12:00Z`).getUTCDay());
const utc = (key: string, time: string) => Date.parse(`${key}T${time}:00Z`);

// A store holding `plans` in the UTC reference zone, so that stored times read plainly.
function storeWith(plans: Record<string, PlanEntry>) {
  const store = memoryStore();
  store.state.data = workspaceOf(plans, 'UTC');
  store.state.version = 1;
  return store;
}
const entry = (value: Item, extra: Partial<PlanEntry> = {}): PlanEntry => ({ rev: 1, base: value, value, ...extra });
const stored = (store: ReturnType<typeof memoryStore>, id: string) =>
  (store.state.data as Workspace).plans[id]?.value as Item | undefined;
const storedItems = (store: ReturnType<typeof memoryStore>) =>
  Object.values((store.state.data as Workspace).plans)
    .map((e) => e.value)
    .filter((v): v is Item => v?.kind === 'event' || v?.kind === 'todo');

async function dragTo(page: Page, source: string, target: string, y?: (box: { source: Box; target: Box }) => number) {
  const sourceBox = (await page.locator(source).boundingBox())!;
  const targetBox = (await page.locator(target).boundingBox())!;
  await page.dragAndDrop(source, target, {
    sourcePosition: { x: sourceBox.width / 2, y: 10 },
    targetPosition: { x: targetBox.width / 2, y: y ? y({ source: sourceBox, target: targetBox }) : targetBox.height / 2 },
  });
}
type Box = { x: number; y: number; width: number; height: number };

async function usageEvents(run: Awaited<ReturnType<typeof openPage>>) {
  return run.calls
    .filter((c) => c.command === 'report_usage')
    .flatMap((c) => (c.args.batch as { events: { event: string; target?: string }[] }).events)
    .map((e) => `${e.event}:${e.target ?? ''}`);
}

describe('week and month views', () => {
  it('creates an event from a week slot and moves it by day, by time and on the month board', async () => {
    const store = storeWith({});
    const run = await openPage(store.handler);
    const { page } = run;
    const day = tuesday();
    await page.click(`.slot[aria-label="${day} 10:00"]`);
    await page.waitForSelector('dialog[open][data-kind=edit] form.plan-editor');
    expect(await page.inputValue('form.plan-editor input[type=datetime-local]')).toBe(`${day}T10:00`);
    await page.fill('form.plan-editor input[type=text]', 'Design review');
    await page.fill('form.plan-editor input[type=datetime-local]', `${day}T10:10`);
    await page.click('form.plan-editor button[type=submit]');
    await page.waitForSelector('dialog:not([open])', { state: 'attached' });
    await expect.poll(() => storedItems(store).length).toBe(1);
    const [created] = storedItems(store);
    expect(created).toMatchObject({ kind: 'event', title: 'Design review', at: utc(day, '10:10'), hasTime: true, group: 'work' });
    await expect.poll(() => usageEvents(run)).toEqual(expect.arrayContaining(['editor_open:event', 'save_start:event', 'save_success:event']));
    expect(await usageEvents(run)).not.toContain('editor_cancel:event');

    const block = '.week .event';
    const saves = () => store.state.saves;
    let before = saves();
    // Sideways at the same height: the time stays exactly.
    const next = `.day[aria-label="${shift(day, 1)}"]`;
    await dragTo(page, block, next, ({ source, target }) => source.y + 10 - target.y);
    await expect.poll(saves).toBe(before + 1);
    expect(storedItems(store)[0]!.at).toBe(utc(shift(day, 1), '10:10'));
    await page.waitForSelector('.toast.show');

    // Half an hour lower: the start snaps to the quarter hour.
    before = saves();
    const hour = (await page.locator(`${next} .slot`).first().boundingBox())!.height;
    await dragTo(page, block, next, ({ source, target }) => source.y + 10 + hour / 2 - target.y);
    await expect.poll(saves).toBe(before + 1);
    expect(storedItems(store)[0]!.at).toBe(utc(shift(day, 1), '10:45'));

    // On a month cell the time of day stays.
    await page.click('.segments button:has-text("Month")');
    before = saves();
    await dragTo(page, '.month-board .strip', `.cell:has(button[aria-label="${shift(day, 2)}"])`);
    await expect.poll(saves).toBe(before + 1);
    expect(storedItems(store)[0]!.at).toBe(utc(shift(day, 2), '10:45'));
    await run.close();
  });

  it('shows the drop time while dragging over a column, as synthetic drag events do too', async () => {
    const day = tuesday();
    const store = storeWith({ [A]: entry(item({ title: 'Dentist', at: utc(day, '10:10') })) });
    const run = await openPage(store.handler);
    const { page } = run;
    await page.waitForSelector('.week .event');
    const target = shift(day, 1);
    // One data transfer through dragstart, dragover, drop and dragend, the way a driver sends them.
    const marker = await page.evaluate((key) => {
      const block = document.querySelector<HTMLElement>('.week .event')!;
      const column = document.querySelector<HTMLElement>(`.day[aria-label="${key}"]`)!;
      const slot = column.querySelector<HTMLElement>('.slot')!.getBoundingClientRect().height;
      const start = block.getBoundingClientRect();
      const dataTransfer = new DataTransfer();
      const send = (element: HTMLElement, type: string, y: number) =>
        element.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer, clientX: element.getBoundingClientRect().x + 5, clientY: y }));
      // Drag-start and drag-over in one go, with no render between them.
      send(block, 'dragstart', start.y + 5);
      const accepted = !send(column, 'dragover', start.y + 5 + slot / 2);
      return new Promise<{ accepted: boolean; text: string | undefined; dropDate: boolean }>((resolve) =>
        requestAnimationFrame(() => {
          const text = column.querySelector('.drop-time')?.textContent ?? undefined;
          const dropDate = column.classList.contains('drop-date');
          send(column, 'drop', start.y + 5 + slot / 2);
          send(block, 'dragend', 0);
          resolve({ accepted, text, dropDate });
        }),
      );
    }, target);
    expect(marker).toEqual({ accepted: true, text: '10:45', dropDate: false });
    await expect.poll(() => stored(store, A)!.at).toBe(utc(target, '10:45'));
    await page.waitForSelector('.drop-time', { state: 'detached' });
    await run.close();
  });

  it('starts no drag once a save was refused', async () => {
    const day = tuesday();
    const store = storeWith({ [A]: entry(item({ title: 'Dentist', at: utc(day, '10:10') })) });
    const run = await openPage((command, args) => {
      if (command === 'save') throw 'write_failed';
      return store.handler(command, args);
    });
    const { page } = run;
    await page.click('.week .event');
    await page.fill('form.plan-editor input[type=text]', 'Dentist again');
    await page.click('form.plan-editor button[type=submit]');
    await page.waitForSelector('p.stop');
    await page.keyboard.press('Escape');
    const started = await page.evaluate(() =>
      document.querySelector('.week .event')!.dispatchEvent(new DragEvent('dragstart', { bubbles: true, cancelable: true, dataTransfer: new DataTransfer() })),
    );
    expect(started).toBe(false);
    expect(stored(store, A)!.title).toBe('Dentist');
    await run.close();
  });

  it('offers no drag for a repeating item and takes no drop of one', async () => {
    const day = tuesday();
    const store = storeWith({
      [A]: entry(item({ title: 'Standup', at: utc(day, '09:00'), recurrence: 'daily' })),
      [B]: entry(task({ title: 'Water plants', recurrence: 'weekly' })),
    });
    const run = await openPage(store.handler);
    const { page } = run;
    await page.waitForSelector('.week .event');
    const blocks = page.locator('.week .event');
    expect(await blocks.count()).toBeGreaterThan(1);
    for (const draggable of await blocks.evaluateAll((all) => all.map((b) => (b as HTMLElement).draggable))) expect(draggable).toBe(false);
    await page.click('.segments button:has-text("Month")');
    for (const draggable of await page.locator('.strip').evaluateAll((all) => all.map((b) => (b as HTMLElement).draggable))) expect(draggable).toBe(false);

    // A repeating task drags in the task list, but no date of the month overview takes it.
    await page.click('nav button[aria-label="Tasks"]');
    const before = store.state.saves;
    await dragTo(page, '.task-row', `.mini button[aria-label="${shift(day, 3)}"]`);
    // Saves are queued in order: once the completion below is stored, a save of the drop would be too.
    await page.click('.task-row button.toggle');
    await expect.poll(() => stored(store, B)!.done).toBe(true);
    expect(store.state.saves).toBe(before + 1);
    expect(stored(store, B)!.at).toBeNull();
    await run.close();
  });

  it('shows repetitions from their start on: strips and "+N" in month cells, marks in the overview', async () => {
    const day = tuesday();
    const store = storeWith({
      [A]: entry(item({ title: 'Standup', at: utc(day, '09:00'), recurrence: 'daily' })),
      [B]: entry(item({ title: 'Early', at: utc(shift(day, 1), '07:00') })),
      [C]: entry(item({ title: 'Late', at: utc(shift(day, 1), '18:00') })),
      [D]: entry(item({ title: 'Gym', at: utc(shift(day, -3), '06:30'), recurrence: 'weekly' })),
    });
    const run = await openPage(store.handler);
    const { page } = run;
    await page.click('.segments button:has-text("Month")');
    const cell = (key: string) => page.locator(`.cell:has(button[aria-label="${key}"])`);
    const strips = (key: string) => cell(key).locator('.strip .strip-title').allTextContents();
    await expect.poll(() => strips(shift(day, 1))).toEqual(['Early', 'Standup']);
    expect(await cell(shift(day, 1)).locator('.more').textContent()).toBe('+1');
    expect(await strips(day)).toEqual(['Standup']);
    expect(await strips(shift(day, 4))).toEqual(['Gym', 'Standup']);
    expect(await cell(shift(day, 4)).locator('.more').count()).toBe(0);
    expect(await strips(shift(day, -1))).toEqual([]);
    // Marked: the weekly item's start and every day from the daily item's start on.
    const marks = await page.locator('.mini-grid button.marked').evaluateAll((all) => all.map((b) => b.getAttribute('aria-label')));
    const shown = await page.locator('.mini-grid button[aria-label]').evaluateAll((all) => all.map((b) => b.getAttribute('aria-label')!));
    expect(marks).toEqual(shown.filter((key) => key >= day || key === shift(day, -3)));
    await run.close();
  });

  it('opens the account panel instead of the editor for an item in conflict', async () => {
    const day = tuesday();
    const store = storeWith({
      [A]: entry(item({ title: 'Disputed', at: utc(day, '14:00') }), { conflict: true }),
      [B]: entry(task({ title: 'Disputed task' }), { conflict: true }),
    });
    const run = await openPage(store.handler);
    const { page } = run;
    await page.click('.week .event');
    await page.waitForSelector('dialog[open][data-kind=phone]');
    await page.keyboard.press('Escape');
    await page.click('nav button[aria-label="Tasks"]');
    await page.click('.task-row button.toggle');
    await page.waitForSelector('dialog[open][data-kind=phone]');
    await page.keyboard.press('Escape');
    await page.click('.task-row .row-main');
    await page.waitForSelector('dialog[open][data-kind=phone]');
    expect(store.state.saves).toBe(0);
    await run.close();
  });
});

describe('task list', () => {
  const tasks = () => ({
    [A]: entry(task({ title: 'First', manualOrder: 0 })),
    [B]: entry(task({ title: 'Second', manualOrder: 1 })),
    [C]: entry(task({ title: 'Third', manualOrder: 2 })),
    [D]: entry(task({ title: 'Finished', manualOrder: 3, done: true })),
  });
  const titles = (page: Page, section: string) => page.locator(`.task-section.${section} .row-main`).allTextContents();

  it('reorders within a section, and a drop that changes nothing saves nothing', async () => {
    const store = storeWith(tasks());
    const run = await openPage(store.handler);
    const { page } = run;
    await page.click('nav button[aria-label="Tasks"]');
    await page.waitForSelector('.task-row');
    const row = (title: string) => `.task-row:has(.row-main:text-is("${title}"))`;

    // First onto the lower half of the last open task: it goes to the end of the section.
    await dragTo(page, row('First'), row('Third'), ({ target }) => target.height - 3);
    await expect.poll(() => titles(page, 'open')).toEqual(['Second', 'Third', 'First']);
    // What is stored reads back in that order; only the numbers it needs were changed.
    expect(taskOrder(itemRows(store.state.data as Workspace)).map((row) => row.item.title)).toEqual(['Second', 'Third', 'First', 'Finished']);
    expect([A, B, C, D].map((id) => stored(store, id)!.manualOrder)).toEqual([3, 1, 2, 4]);
    expect(store.state.saves).toBe(1);

    // Onto its own lower neighbour's upper half, onto itself, and onto the other section.
    await dragTo(page, row('Second'), row('Third'), () => 3);
    await dragTo(page, row('Second'), row('Second'));
    await dragTo(page, row('Second'), row('Finished'));
    // Saves are queued in order: once this last move is stored, a save of the drops above would be too.
    await dragTo(page, row('Third'), row('Second'), () => 3);
    await expect.poll(() => titles(page, 'open')).toEqual(['Third', 'Second', 'First']);
    expect(store.state.saves).toBe(2);
    expect(await titles(page, 'completed')).toEqual(['Finished']);
    await run.close();
  });

  it('gives an undated task a date at 10:00 when it is dropped on the month overview', async () => {
    const store = storeWith(tasks());
    const run = await openPage(store.handler);
    const { page } = run;
    await page.click('nav button[aria-label="Tasks"]');
    await dragTo(page, '.task-row:has(.row-main:text-is("Second"))', `.mini button[aria-label="${todayKey()}"]`);
    await expect.poll(() => stored(store, B)!.at).toBe(utc(todayKey(), '10:00'));
    expect(await page.textContent('.task-row:has(.row-main:text-is("Second")) .time')).toBe(`${todayKey()} 10:00`);
    await run.close();
  });
});
