// Screenshots of every screen and of the editor and search panels in English, Korean and
// Arabic at the two window sizes the planner is laid out for, written to build/screenshots
// for review. Each must fit the window (nothing reaches past its edges, the sidebar needs no
// scrolling, nothing in the header band is cut off, each toolbar stays on one row, an open
// dialog stands inside the window) and draw the board right (`layoutProblems`).
import { mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Item, PlanEntry } from '../../src/model';
import { A, B, C, D, item, task, workspaceOf } from '../model/fixtures';
import { memoryStore, openPage, startHarness, stopHarness } from './harness';
import { layoutProblems } from './layout-problems';

beforeAll(startHarness);
afterAll(stopHarness);

const OUT = fileURLToPath(new URL('../../../../build/screenshots/', import.meta.url));
const DAY = 86_400_000;
// A Tuesday, so that the days before and after it stand in the same week; the clock shows NOW.
const today = '2026-01-06';
const NOW = '09:40';
const at = (days: number, time: string) => Date.parse(`${today}T${time}:00Z`) + days * DAY;
const entry = (value: Item): PlanEntry => ({ rev: 1, base: value, value });
const E = 'eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee';
const F = 'ffffffff-ffff-4fff-8fff-ffffffffffff';
const G = '99999999-9999-4999-8999-999999999999';

function sample(language: string) {
  const workspace = workspaceOf(
    {
      [A]: entry(item({ title: 'Design review with the whole product team', at: at(0, '10:00'), group: 'work' })),
      [B]: entry(item({ title: 'Lunch', at: at(0, '10:30'), group: 'personal' })),
      [C]: entry(item({ title: 'Run', at: at(1, '11:00'), group: 'health', recurrence: 'weekly' })),
      [D]: entry(item({ title: 'Reading group', at: at(-1, '09:15'), group: 'study' })),
      [E]: entry(task({ title: 'Send the quarterly report', at: at(0, '16:00'), hasTime: true })),
      [F]: entry(task({ title: 'Book flights', done: true })),
      [G]: entry(task({ title: 'Renew passport', group: 'work' })),
    },
    'UTC',
  );
  (workspace.plans['00000000-0000-4000-8000-000000000001']!.value as { uiLanguage?: string }).uiLanguage = language;
  const store = memoryStore();
  store.state.data = workspace;
  store.state.version = 1;
  return store;
}

const sizes = [
  { width: 820, height: 620 },
  { width: 1320, height: 860 },
];

describe('screenshots', () => {
  mkdirSync(OUT, { recursive: true });
  for (const language of ['en', 'ko', 'ar']) {
    for (const size of sizes) {
      it(`every screen in ${language} at ${size.width} x ${size.height}`, async () => {
        const run = await openPage(sample(language).handler, size, { reducedMotion: 'reduce', clock: `${today}T${NOW}:00Z` });
        const { page } = run;
        await page.waitForFunction((lang) => document.documentElement.lang === lang, language);
        const shoot = async (view: string) => {
          await page.screenshot({ path: `${OUT}${view}-${language}-${size.width}x${size.height}.png` });
          expect(await page.evaluate(layoutProblems, { today, now: NOW }), view).toEqual([]);
        };
        await page.waitForSelector('.week .event');
        await shoot('week');
        await page.click('.segments button:nth-child(1)');
        await shoot('day');
        await page.click('.segments button:nth-child(3)');
        await page.waitForSelector('.month-board .strip');
        await shoot('month');
        await page.click('.segments button:nth-child(4)');
        await page.waitForSelector('.agenda');
        await shoot('list');
        await page.click('.board .add');
        await page.waitForSelector('dialog[open] .plan-editor');
        await shoot('editor');
        await page.keyboard.press('Escape');
        await page.click('nav button:nth-child(2)');
        await page.waitForSelector('.task-row');
        await shoot('tasks');
        await page.click('.task-row .row-main');
        await page.waitForSelector('dialog[open] .subtask-add');
        await shoot('task-editor');
        await page.keyboard.press('Escape');
        await page.click('aside .search');
        await page.waitForSelector('dialog[open] .search-panel');
        await shoot('search');
        await page.keyboard.press('Escape');
        await page.click('nav button:nth-child(3)');
        await page.waitForSelector('.notes .empty');
        await shoot('notes');
        await run.close();
      });
    }
  }
});
