// Long lists in Chromium against the stand-in store: the task list, the search results and the
// notes mount the rows in view, yet every row is reachable where it belongs (by scrolling, by
// Tab, by a drag that scrolls the list), and what a row does is saved on its own record.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Item, Note, PlanEntry, Workspace } from '../../src/model';
import { task, workspaceOf } from '../model/fixtures';
import { memoryStore, openPage, startHarness, stopHarness, type PageRun } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

const TASKS = 600;
const NOTES = 400;
// Record ids clear of the settings record's.
const id = (n: number) => `00000000-0000-4000-8000-${String(100_000 + n).padStart(12, '0')}`;
const title = (n: number) => `Task ${String(n).padStart(4, '0')}`;

// TASKS open tasks in hand order, Task 0000 first, and then 40 completed ones.
function longStore(notes = 0) {
  const plans: Record<string, PlanEntry> = {};
  const add = (key: string, value: Item | Note) => (plans[key] = { rev: 1, base: value, value });
  for (let n = 0; n < TASKS; n++) add(id(n), task({ title: title(n), manualOrder: n }));
  for (let n = 0; n < 40; n++) add(id(10_000 + n), task({ title: `Done ${n}`, manualOrder: TASKS + n, done: true }));
  for (let n = 0; n < notes; n++) {
    add(id(20_000 + n), { kind: 'note', title: `Note ${String(n).padStart(4, '0')}`, body: '', createdAt: 1, manualOrder: n });
  }
  const store = memoryStore();
  store.state.data = workspaceOf(plans, 'UTC');
  store.state.version = 1;
  return store;
}
const stored = (store: ReturnType<typeof memoryStore>, key: string) => (store.state.data as Workspace).plans[key]?.value as Item;

// Reduced motion: no entrance animation moves the rows while a test measures them.
async function openTasks(store: ReturnType<typeof memoryStore>): Promise<PageRun> {
  const run = await openPage(store.handler, undefined, { reducedMotion: 'reduce' });
  await run.page.click('nav button[aria-label="Tasks"]');
  await run.page.waitForSelector('.task-section.open .task-row');
  return run;
}

// The titles of the rows of `rows` that lie wholly inside the scroller `pane`, top to bottom.
const shownTitles = (page: Page, pane: string, rows: string, text: string) =>
  page.evaluate(
    ([pane, rows, text]) => {
      const box = document.querySelector(pane)!.getBoundingClientRect();
      return [...document.querySelectorAll(rows)]
        .filter((row) => {
          const r = row.getBoundingClientRect();
          return r.top >= box.top - 1 && r.bottom <= box.bottom + 1;
        })
        .map((row) => row.querySelector(text)!.textContent);
    },
    [pane, rows, text],
  );

// The focused element: its row's title, its class, and whether it lies inside the scroller.
const focused = (page: Page, pane: string) =>
  page.evaluate((pane) => {
    const element = document.activeElement as HTMLElement;
    const row = element.closest('.task-row, .search-panel .item-row');
    const box = document.querySelector(pane)!.getBoundingClientRect();
    const r = element.getBoundingClientRect();
    return {
      title: row?.querySelector('.row-main')?.textContent ?? null,
      part: element.classList.contains('toggle') ? 'toggle' : element.classList.contains('row-main') ? 'title' : element.className,
      inView: r.top >= box.top - 1 && r.bottom <= box.bottom + 1,
    };
  }, pane);

const scrollTo = (page: Page, pane: string, top: number) =>
  page.evaluate(
    async ([pane, top]) => {
      document.querySelector(pane as string)!.scrollTop = top as number;
      // Scroll events come with the next frame; the rows follow the frame after.
      for (let n = 0; n < 3; n++) await new Promise((resolve) => requestAnimationFrame(resolve));
    },
    [pane, top],
  );

describe('the task list at length', () => {
  it('mounts the rows in view, with the whole list reachable by scrolling', async () => {
    const run = await openTasks(longStore());
    const { page } = run;
    const pane = '.task-sections';
    const mounted = () => page.locator('.task-row').count();
    expect(await mounted()).toBeLessThan(120);
    expect((await shownTitles(page, pane, '.task-section.open .task-row', '.row-main'))[0]).toBe(title(0));

    // The scrollbar spans every row: the middle of the list shows the rows of the middle.
    const { height, stride } = await page.evaluate(() => {
      const rows = document.querySelectorAll('.task-section.open .task-row');
      return {
        height: document.querySelector('.task-sections')!.scrollHeight,
        stride: (rows[10]!.getBoundingClientRect().top - rows[0]!.getBoundingClientRect().top) / 10,
      };
    });
    expect(height).toBeGreaterThan(TASKS * stride);
    const firstTop = await page.evaluate(() => document.querySelector('.task-section.open .task-row')!.getBoundingClientRect().top - document.querySelector('.task-sections')!.getBoundingClientRect().top);
    await scrollTo(page, pane, firstTop + 300 * stride);
    await expect.poll(async () => (await shownTitles(page, pane, '.task-section.open .task-row', '.row-main'))[0]).toBe(title(300));
    const middle = await shownTitles(page, pane, '.task-section.open .task-row', '.row-main');
    expect(middle).toEqual(middle.map((_, n) => title(300 + n)));
    expect(await mounted()).toBeLessThan(120);

    // Where the sections meet, the last open row stands above the completed heading.
    const boundary = await page.evaluate(() => {
      const list = document.querySelector('.task-sections')!;
      return document.querySelector('.task-section.completed')!.getBoundingClientRect().top - list.getBoundingClientRect().top + list.scrollTop - 200;
    });
    await scrollTo(page, pane, boundary);
    await expect.poll(() => shownTitles(page, pane, '.task-section.open .task-row', '.row-main')).toContain(title(TASKS - 1));
    expect((await shownTitles(page, pane, '.task-section.completed .task-row', '.row-main'))[0]).toBe('Done 0');

    // The end shows the last completed row.
    await scrollTo(page, pane, height);
    await expect.poll(() => shownTitles(page, pane, '.task-section.completed .task-row', '.row-main')).toContain('Done 39');
    await run.close();
  });

  it('moves focus by Tab and Shift+Tab through rows beyond the first screen, each scrolled into view', async () => {
    const run = await openTasks(longStore());
    const { page } = run;
    const pane = '.task-sections';
    await page.focus('.task-section.open .task-row button.toggle');
    const seen: { title: string | null; part: string; inView: boolean }[] = [await focused(page, pane)];
    for (let n = 0; n < 79; n++) {
      await page.keyboard.press('Tab');
      seen.push(await focused(page, pane));
    }
    const expected = (from: number, count: number) =>
      Array.from({ length: count }, (_, n) => ({ title: title(from + Math.floor(n / 2)), part: n % 2 === 0 ? 'toggle' : 'title', inView: true }));
    expect(seen).toEqual(expected(0, 80));

    for (let n = 0; n < 20; n++) await page.keyboard.press('Shift+Tab');
    expect(await focused(page, pane)).toEqual({ title: title(29), part: 'title', inView: true });

    // A focused row scrolled far away by the wheel stays focused and comes back as it was.
    const before = await page.evaluate(() => (document.activeElement as HTMLElement).closest('.task-row')!.querySelector('.row-main')!.textContent);
    await scrollTo(page, pane, 10 ** 6);
    expect(await page.evaluate(() => document.activeElement?.closest('.task-row')?.querySelector('.row-main')?.textContent)).toBe(before);
    await page.keyboard.press('Tab');
    expect(await focused(page, pane)).toEqual({ title: title(30), part: 'toggle', inView: true });
    await run.close();
  });

  it('scrolls while a drag rests near the bottom edge and drops between the rows under the pointer', async () => {
    const store = longStore();
    const run = await openTasks(store);
    const { page } = run;
    const pane = (await page.locator('.task-sections').boundingBox())!;
    const source = (await page.locator(`.task-row:has(.row-main:text-is("${title(1)}"))`).boundingBox())!;
    await page.mouse.move(source.x + 10, source.y + source.height / 2);
    await page.mouse.down();
    await page.mouse.move(source.x + 40, source.y + source.height / 2 + 30, { steps: 4 });
    // Keep the pointer moving a pixel at a time near the bottom edge (the browser sends dragover
    // while it moves) until row 120 is in view.
    const shown = () => shownTitles(page, '.task-sections', '.task-section.open .task-row', '.row-main');
    const edgeY = pane.y + pane.height - 10;
    for (let n = 0; n < 4000 && !(await shown()).includes(title(120)); n++) await page.mouse.move(source.x + 40 + (n % 2), edgeY);
    expect(await shown()).toContain(title(120));
    // In the middle, away from the edges, the list stands still.
    const scrollTop = () => page.evaluate(() => new Promise<number>((resolve) => requestAnimationFrame(() => resolve(document.querySelector('.task-sections')!.scrollTop))));
    let last = -1;
    for (let n = 0; n < 400 && last !== (await scrollTop()); n++) {
      last = await scrollTop();
      await page.mouse.move(source.x + 40 + (n % 2), pane.y + pane.height / 2);
    }
    // Onto the lower half of the row in the middle, until it shows the drop line below it.
    const rows = await shown();
    const middle = Number(rows[Math.floor(rows.length / 2)]!.slice(5));
    expect(middle).toBeGreaterThan(110);
    const target = `.task-row:has(.row-main:text-is("${title(middle)}"))`;
    const marked = () => page.locator(`${target}.drop-after`).count();
    for (let n = 0; n < 400 && (await marked()) === 0; n++) {
      const box = (await page.locator(target).boundingBox())!;
      await page.mouse.move(box.x + 60 + (n % 2), box.y + box.height - 8);
    }
    expect(await marked()).toBe(1);
    const saves = store.state.saves;
    await page.mouse.up();

    // Saved: Task 0001 now stands right below that row.
    await expect.poll(() => store.state.saves).toBe(saves + 1);
    const order = (n: number) => stored(store, id(n)).manualOrder!;
    expect(order(middle)).toBeLessThan(order(1));
    expect(order(1)).toBeLessThan(order(middle + 1));
    expect(order(0)).toBeLessThan(order(2));
    const after = await shown();
    expect(after.slice(after.indexOf(title(middle)), after.indexOf(title(middle)) + 3)).toEqual([title(middle), title(1), title(middle + 1)]);
    await expect.poll(() => page.locator('.task-row.dragging').count()).toBe(0);
    await run.close();
  });

  it('completes a row far down the list and shows it completed, with the toggles disabled only while saving', async () => {
    const store = longStore();
    let release: () => void = () => {};
    let hold = false;
    const base = store.handler;
    // The save of the toggle waits until the test lets it go.
    store.handler = async (command, args) => {
      if (command === 'save' && hold) await new Promise<void>((resolve) => (release = resolve));
      return base(command, args);
    };
    const run = await openTasks(store);
    const { page } = run;
    await scrollTo(page, '.task-sections', 450 * 52);
    const row = `.task-row:has(.row-main:text-is("${title(455)}"))`;
    await page.waitForSelector(row);
    hold = true;
    await page.click(`${row} button.toggle`);
    await expect.poll(() => page.locator('.task-row button.toggle:not([disabled])').count()).toBe(0);
    expect(await page.locator('.task-row button.toggle[disabled]').count()).toBeGreaterThan(5);
    release();
    await expect.poll(() => stored(store, id(455)).done).toBe(true);
    await expect.poll(() => page.locator('.task-row button.toggle[disabled]').count()).toBe(0);
    expect(stored(store, id(454)).done).toBe(false);
    expect(stored(store, id(456)).done).toBe(false);
    // First among the completed, by its hand order.
    const completed = await page.evaluate(() => {
      const list = document.querySelector('.task-sections')!;
      return document.querySelector('.task-section.completed')!.getBoundingClientRect().top - list.getBoundingClientRect().top + list.scrollTop;
    });
    await scrollTo(page, '.task-sections', completed);
    await expect.poll(() => page.locator(`.task-section.completed ${row} button.toggle[aria-label="Reopen"]`).count()).toBe(1);
    await run.close();
  });
});

describe('search and notes at length', () => {
  it('lists every match in order, mounts the results in view and scrolls the one reached by Tab into view', async () => {
    const run = await openPage(longStore().handler);
    const { page } = run;
    await page.waitForSelector('.board');
    await page.keyboard.press('Control+k');
    await page.waitForSelector('dialog[open] .search-panel .item-row');
    const rows = () => page.locator('.search-panel .item-row').count();
    expect(await rows()).toBeLessThan(120);
    // Undated tasks tie in `when`; their order is the stored order of the records.
    await page.fill('.search-panel input', 'task 03');
    await expect.poll(() => page.locator('.search-panel .row-main').first().textContent()).toBe(title(300));
    for (let n = 0; n < 60; n++) await page.keyboard.press('Tab');
    expect(await focused(page, '.search-panel .results')).toEqual({ title: title(359), part: 'item-row personal', inView: true });
    expect(await rows()).toBeLessThan(120);
    await page.keyboard.press('Enter');
    await page.waitForSelector('dialog[open] form.plan-editor');
    expect(await page.inputValue('form.plan-editor input[type=text]')).toBe(title(359));
    await run.close();
  });

  it('mounts the notes in view and opens one from the end of the list', async () => {
    const run = await openPage(longStore(NOTES).handler);
    const { page } = run;
    await page.click('nav button[aria-label="Notes"]');
    await page.waitForSelector('.note-row');
    expect(await page.locator('.note-row').count()).toBeLessThan(120);
    await scrollTo(page, '.note-rows', 10 ** 6);
    const last = `.note-row[data-id="${id(20_000 + NOTES - 1)}"]`;
    await expect.poll(() => shownTitles(page, '.note-rows', '.note-row', 'span')).toContain(`Note 0${NOTES - 1}`);
    await page.click(last);
    await page.waitForSelector('dialog[open] .note-dialog');
    expect(await page.inputValue('.note-dialog input[type=text]')).toBe(`Note 0${NOTES - 1}`);
    await run.close();
  });
});
