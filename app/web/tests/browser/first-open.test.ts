// The note dialog (with the rich text editor) and the plans dialog are fetched only when first
// shown, and that first showing works like any other: one click opens the dialog with its
// content and focus, and the keys work before and after. Watched in Chromium on the requests
// the page makes to the dev server, which serves each module on its own.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { richNote } from '../backup/fixtures';
import { memoryStore, openPage, startHarness, stopHarness } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

const NOTE_ID = 'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa';
// A rich note: its text is shown by the editor that comes with the dialog.
const STORED = richNote('Saved note body', {});

const NOTE_DIALOG = /\/src\/notes\/NoteDialog\.tsx/;
const EDITOR = /@tiptap|prosemirror/;
const PLANS_DIALOG = /\/src\/plans\/PlansDialog\.tsx/;

function storeWithNote() {
  const store = memoryStore();
  store.state.data = {
    plans: { [NOTE_ID]: { rev: 1, base: STORED, value: STORED } },
    cursor: 0, enabled: false, notes: [], flight: [], schema: 2,
  };
  store.state.version = 1;
  return store;
}

function watchRequests(page: Page): string[] {
  const urls: string[] = [];
  page.on('request', (request) => void urls.push(request.url()));
  return urls;
}

const fetched = (urls: string[], pattern: RegExp) => urls.some((url) => pattern.test(url));

// The page has started and reported itself ready, so everything its start fetches is in.
async function started(run: Awaited<ReturnType<typeof openPage>>) {
  await run.page.waitForSelector('aside nav');
  await expect
    .poll(() => run.calls.some((c) => c.command === 'report_usage' && JSON.stringify(c.args).includes('workspace_ready')))
    .toBe(true);
}

describe('dialogs fetched when first shown', () => {
  it('a started page holds neither dialog; one click on a rich note opens it with its text in the editor and the focus inside', async () => {
    const store = storeWithNote();
    let urls: string[] = [];
    const run = await openPage(store.handler, undefined, { prepare: async (page) => (urls = watchRequests(page)) });
    await started(run);
    // The calendar, the tabs and the keys all work without them.
    await run.page.click('nav button[aria-label="Notes"]');
    await run.page.waitForSelector('.note-row');
    expect(fetched(urls, NOTE_DIALOG) || fetched(urls, EDITOR) || fetched(urls, PLANS_DIALOG)).toBe(false);

    await run.page.click('.note-row');
    const panel = run.page.locator('dialog.panel[data-kind="note"][open] .note-dialog');
    await panel.waitFor();
    expect(await panel.locator('.ProseMirror').textContent()).toContain('Saved note body');
    await expect
      .poll(() => run.page.evaluate(() => !!document.activeElement?.closest('dialog.panel[data-kind="note"]')))
      .toBe(true);
    expect(fetched(urls, NOTE_DIALOG)).toBe(true);

    // Escape closes it, and it opens again on one click, as every later time.
    await run.page.keyboard.press('Escape');
    await run.page.waitForSelector('dialog.panel[data-kind="note"][open]', { state: 'detached' });
    await run.page.click('.note-row');
    await panel.waitFor();
    await run.close();
  });

  it('the plans dialog opens on the first click with both stores', async () => {
    let urls: string[] = [];
    const run = await openPage(memoryStore().handler, undefined, { prepare: async (page) => (urls = watchRequests(page)) });
    await started(run);
    await run.page.click('nav button[aria-label="Notes"]');
    await run.page.waitForSelector('.notes-toolbar button[data-plans]');
    expect(fetched(urls, PLANS_DIALOG)).toBe(false);
    await run.page.click('.notes-toolbar button[data-plans]');
    const dialog = run.page.locator('dialog.plans[open]');
    await dialog.waitFor();
    await expect.poll(() => dialog.textContent()).toMatch(/App Store[\s\S]*Google Play|Google Play[\s\S]*App Store/);
    expect(fetched(urls, PLANS_DIALOG)).toBe(true);
    await run.close();
  });

  it('"n" opens a new event before any dialog was fetched', async () => {
    let urls: string[] = [];
    const run = await openPage(memoryStore().handler, undefined, { prepare: async (page) => (urls = watchRequests(page)) });
    await started(run);
    await run.page.keyboard.press('n');
    await run.page.waitForSelector('dialog.panel[data-kind="edit"][open]');
    await run.page.keyboard.press('Escape');
    await run.page.waitForSelector('dialog.panel[open]', { state: 'detached' });
    expect(fetched(urls, NOTE_DIALOG)).toBe(false);
    await run.close();
  });
});
