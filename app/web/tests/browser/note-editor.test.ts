// The note editor made on its own in Chromium: without the page's lookup it speaks Korean from
// its own table for a Korean interface and English otherwise; a given lookup always wins.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { memoryStore, openPage, startHarness, stopHarness } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

interface Seen {
  toolbar: string | null;
  bold: string | null;
  limits: string | null;
  hint: string | null;
  body: string | null;
  empty: string;
}

describe('the note editor without the page lookup', () => {
  it.each<[string, string | undefined, boolean, Partial<Seen>]>([
    ['Korean', 'ko', false, {
      toolbar: '메모 서식', bold: '굵게', limits: '파일당 최대 8 MiB · 계정당 256 MiB. 업로드는 저장 후 동기화할 때 진행됩니다.',
      hint: '첨부할 사진이나 파일을 여기에 놓으세요.', body: '메모 본문', empty: '빈 파일입니다.',
    }],
    ['a Korean region tag', 'ko-KR', false, { toolbar: '메모 서식', empty: '빈 파일입니다.' }],
    ['English', 'en', false, { toolbar: 'Note formatting', bold: 'Bold', body: 'Note body', empty: 'This file is empty.' }],
    ['no language', undefined, false, { toolbar: 'Note formatting', empty: 'This file is empty.' }],
    ['Korean with a lookup given', 'ko', true, { toolbar: '[Note formatting]', bold: '[Bold]', empty: '[This file is empty.]' }],
  ])('%s', async (_, language, withLookup, expected) => {
    const run = await openPage(memoryStore().handler);
    // The editor module as the dev server serves it, loaded into the page beside the planner.
    await run.page.addScriptTag({
      type: 'module',
      content: "import { createNoteEditor } from '/src/notes/editor.ts'; window.createNoteEditor = createNoteEditor;",
    });
    await run.page.waitForFunction(() => 'createNoteEditor' in window);
    const seen = await run.page.evaluate(
      async ({ language, withLookup }) => {
        const { createNoteEditor } = window as unknown as { createNoteEditor: typeof import('../../src/notes/editor').createNoteEditor };
        // `valid` reports false while the file is prepared and true once it was worked.
        let prepared = false;
        let worked: () => void = () => undefined;
        const attached = new Promise<void>((resolve) => (worked = resolve));
        const host = document.body.appendChild(document.createElement('div'));
        const editor = createNoteEditor(host, {
          body: 'text',
          ...(language ? { language } : {}),
          ...(withLookup ? { translate: (key: string) => `[${key}]` } : {}),
          change: () => undefined,
          valid: (valid: boolean) => {
            if (!valid) prepared = true;
            else if (prepared) worked();
          },
          stage: async () => undefined,
          image: async () => '',
          open: () => undefined,
        });
        editor.attach([new File([], 'empty.txt')], 'file');
        const status = host.querySelector('.rich-status')!;
        await attached;
        const read = (selector: string, attribute?: string) => {
          const element = host.querySelector(selector);
          return attribute ? (element?.getAttribute(attribute) ?? null) : (element?.textContent ?? null);
        };
        const result = {
          toolbar: read('.rich-tools', 'aria-label'),
          bold: read('.rich-tools button', 'aria-label'),
          limits: read('.note-attachment-limits'),
          hint: read('.note-drop-hint'),
          body: read('[role=textbox]', 'aria-label'),
          empty: status.textContent ?? '',
        };
        editor.destroy();
        return result;
      },
      { language, withLookup },
    );
    expect(seen).toMatchObject(expected);
    await run.close();
  });
});
