import type { Page, Route } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ja } from '../../src/i18n/tables/ja';
import { ko } from '../../src/i18n/tables/ko';
import { SETTINGS_ID } from '../../src/model';
import { memoryStore, openPage, startHarness, stopHarness } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

// A language's table as the page fetches it, held until the test lets it come or refused.
function tableRoute(page: Page, code: string) {
  const held: Route[] = [];
  let refuse = false;
  const ready = page.route(new RegExp(`/src/i18n/tables/${code}\\.ts(\\?|$)`), (route) => {
    if (refuse) return route.abort();
    held.push(route);
  });
  return {
    ready,
    requested: () => held.length,
    release: async () => {
      for (const route of held.splice(0)) await route.continue();
    },
    refuse: async (on: boolean) => {
      refuse = on;
    },
  };
}

// The names of the main tabs' buttons, as the page gives them.
const tabLabels = (page: Page) =>
  page.$$eval('aside nav button', (buttons) => buttons.map((button) => button.getAttribute('aria-label') ?? ''));

const storedLanguage = (store: ReturnType<typeof memoryStore>) =>
  (store.state.data as { plans: Record<string, { value: { uiLanguage?: string } }> }).plans[SETTINGS_ID]?.value.uiLanguage;

describe('message tables fetched with their language', () => {
  it('opens in the chosen language with nothing in English or keys before it', async () => {
    const store = memoryStore();
    let korean: ReturnType<typeof tableRoute> | null = null;
    const run = await openPage(store.handler, undefined, {
      prepare: async (page) => {
        korean = tableRoute(page, 'ko');
        await korean.ready;
        // Every text the page ever shows in its tab bar, from the first one on, with the document's
        // language at that moment.
        await page.addInitScript(() => {
          localStorage.setItem('mirabont-language', 'ko');
          const seen: string[] = ((window as unknown as { seenTabs: string[] }).seenTabs = []);
          new MutationObserver(() => {
            const nav = document.querySelector('aside nav')?.textContent ?? '';
            const text = nav && `${document.documentElement.lang} ${nav}`;
            if (text && seen.at(-1) !== text) seen.push(text);
          }).observe(document, { subtree: true, childList: true, characterData: true });
        });
      },
    });
    await expect.poll(() => korean!.requested()).toBe(1);
    // While the table is on its way the page shows nothing of the planner.
    expect(await run.page.$('aside nav')).toBeNull();
    await korean!.release();
    await run.page.waitForSelector('aside nav');
    expect(await run.page.evaluate(() => document.documentElement.lang)).toBe('ko');
    expect(await tabLabels(run.page)).toEqual(expect.arrayContaining([ko.Calendar, ko.Tasks, ko.Notes]));
    const seen = await run.page.evaluate(() => (window as unknown as { seenTabs: string[] }).seenTabs);
    expect(seen.length).toBeGreaterThan(0);
    // The document's language is Korean from the first text on.
    for (const text of seen)
      expect([text, text.startsWith('ko '), text.includes(ko.Calendar), /Calendar|Tasks|Notes/.test(text)]).toEqual([text, true, true, false]);
    await run.close();
  });

  it('keeps the old text until the new table is here, and a failed fetch keeps the old language', async () => {
    const store = memoryStore();
    const run = await openPage(store.handler);
    const { page } = run;
    const japanese = tableRoute(page, 'ja');
    await japanese.ready;
    await page.waitForSelector('aside select:not([disabled])');
    await expect.poll(() => store.state.saves).toBe(1);
    const english = await tabLabels(page);
    expect(english).toEqual(expect.arrayContaining(['Calendar', 'Tasks', 'Notes']));

    // Held: the page stays in English and nothing is saved yet.
    await page.selectOption('aside select', 'ja');
    await expect.poll(() => japanese.requested()).toBe(1);
    await page.waitForTimeout(300);
    expect([await tabLabels(page), await page.evaluate(() => document.documentElement.lang), store.state.saves]).toEqual([
      english,
      'en',
      1,
    ]);
    await japanese.release();
    await page.waitForFunction(() => document.documentElement.lang === 'ja');
    expect(await tabLabels(page)).toEqual(expect.arrayContaining([ja.Calendar, ja.Tasks, ja.Notes]));
    expect(storedLanguage(store)).toBe('ja');

    // Refused: the page stays in Japanese, says the choice failed, and the menu shows Japanese
    // again; the next choice of the same language fetches again and succeeds.
    const german = tableRoute(page, 'de');
    await german.ready;
    await german.refuse(true);
    await page.waitForSelector('aside select:not([disabled])');
    await page.selectOption('aside select', 'de');
    await page.waitForSelector('p.toast.show');
    await page.waitForSelector('aside select:not([disabled])');
    expect([
      await page.evaluate(() => document.documentElement.lang),
      await page.inputValue('aside select'),
      storedLanguage(store),
      await page.evaluate(() => localStorage.getItem('mirabont-language')),
    ]).toEqual(['ja', 'ja', 'ja', 'ja']);
    await german.refuse(false);
    await page.selectOption('aside select', 'de');
    // Let the table go only once it was asked for: a release before the request holds it for good.
    await expect.poll(() => german.requested()).toBe(1);
    await german.release();
    await page.waitForFunction(() => document.documentElement.lang === 'de');
    expect([storedLanguage(store), await page.evaluate(() => localStorage.getItem('mirabont-language'))]).toEqual(['de', 'de']);
    await run.close();
  });
});
