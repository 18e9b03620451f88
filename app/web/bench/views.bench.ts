// Rendering the week and month views in headless Chromium with 100 and 10,000 events and
// tasks (a tenth of them repeating): from a click on "Next" (every shown day is new) to the
// frame after the new render was painted, timed in the page. The anchor is the same wait for
// a painted frame in the same page with nothing changed. One page at a time, so that the
// pages' own animations do not slow each other down.
import { afterAll, beforeAll, it } from 'vitest';
import { memoryStore, openPage, startHarness, stopHarness } from '../tests/browser/harness';
import { printRows, takeTurns, type Row } from './turns';
import { aroundToday, workspaceOf } from './workspaces';

const ROUNDS = Number(process.env.PAGE_BENCH_ROUNDS ?? 40);
const rows: Row[] = [];

beforeAll(startHarness);
afterAll(async () => {
  await stopHarness();
  printRows('views: "Next" to painted frame (headless Chromium)', 'an empty frame in the same page', rows);
});

// The page as it starts, and with reduced motion, which stops the scene's animations and so
// leaves the views' own work.
const CASES = [100, 10_000].flatMap((count) =>
  ['Week', 'Month'].flatMap((mode) => [false, true].map((reduced) => ({ count, mode, reduced }))),
);

it('renders', async () => {
  for (const { count, mode, reduced } of CASES) {
    const store = memoryStore();
    store.state.data = workspaceOf(count, 'UTC', aroundToday());
    store.state.version = 1;
    const run = await openPage(store.handler);
    try {
      if (reduced) await run.page.emulateMedia({ reducedMotion: 'reduce' });
      await run.page.waitForSelector('.board');
      await run.page.click(`.segments button:has-text("${mode}")`);
      const frame = (step: boolean) => () =>
        run.page.evaluate(async (next) => {
          const start = performance.now();
          if (next) document.querySelector<HTMLButtonElement>('.board-steps button[aria-label="Next"]')!.click();
          await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
          return performance.now() - start;
        }, step);
      const name = `${mode.toLowerCase()} view, ${count} events and tasks${reduced ? ', reduced motion' : ''}`;
      rows.push(await takeTurns(name, ROUNDS, frame(true), frame(false)));
    } finally {
      await run.close();
    }
  }
});
