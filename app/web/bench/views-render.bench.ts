// Rendering the week and month views in headless Chromium with 100 and 10,000 events and
// tasks (a tenth of them repeating): from a change on screen (stepping on to the next week or
// month, so that every shown day is new) to the next painted frame. Each sample includes one
// round trip to the page and the wait for the frame.
import type { Page } from 'playwright-core';
import { afterAll, bench, describe } from 'vitest';
import { emptyWorkspace, newId, SETTINGS_ID, type Item, type Recurrence, type Workspace } from '../src/model';
import { memoryStore, openPage, startHarness, stopHarness, type PageRun } from '../tests/browser/harness';

const RECURRENCES: Recurrence[] = ['none', 'none', 'none', 'none', 'daily', 'none', 'none', 'none', 'none', 'weekly'];
const DAY = 86_400_000;
// Spread over the year around today, so that the shown week and month hold their share.
const START = Date.parse(`${new Date().toISOString().slice(0, 10)}T08:00:00Z`) - 182 * DAY;

function record(n: number): Item {
  const kind = n % 2 === 0 ? 'event' : 'todo';
  return {
    kind, title: `Item ${n}`, at: START + ((n * 7919) % 365) * DAY + (n % 24) * 1_800_000, hasTime: true, day: null,
    done: n % 5 === 0, group: (['work', 'personal', 'health', 'study'] as const)[n % 4]!,
    recurrence: RECURRENCES[n % RECURRENCES.length]!, createdAt: START, reminders: null, subtasks: [],
    manualOrder: kind === 'todo' ? n : null, calendarOrder: null, listId: null,
  };
}

function workspaceOf(count: number): Workspace {
  const workspace = emptyWorkspace();
  workspace.schema = 2;
  for (let n = 0; n < count; n++) {
    const value = record(n);
    workspace.plans[newId()] = { rev: 1, base: value, value };
  }
  workspace.plans[SETTINGS_ID] = { rev: 1, base: null, value: { kind: 'settings', timeZone: 'UTC' } };
  return workspace;
}

// Steps on and resolves once the frame after the new render was painted.
const step = (page: Page) =>
  page.evaluate(async () => {
    document.querySelector<HTMLButtonElement>('.board-steps button[aria-label="Next"]')!.click();
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  });

// Opened once for the file: the harness, then one page per view and size.
await startHarness();
const pages: { name: string; run: PageRun }[] = [];
for (const count of [100, 10_000]) {
  for (const mode of ['Week', 'Month']) {
    const store = memoryStore();
    store.state.data = workspaceOf(count);
    store.state.version = 1;
    const run = await openPage(store.handler);
    await run.page.waitForSelector('.board');
    await run.page.click(`.segments button:has-text("${mode}")`);
    pages.push({ name: `${mode.toLowerCase()} view, ${count} events and tasks`, run });
  }
}

describe('change to painted frame', () => {
  afterAll(async () => {
    for (const { run } of pages) await run.close();
    await stopHarness();
  });
  for (const { name, run } of pages) {
    bench(name, async () => {
      await step(run.page);
    }, { iterations: 40, time: 0 });
  }
});
