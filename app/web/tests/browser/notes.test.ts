// The notes tab and the note dialog in Chromium against the stand-in store: creating, editing,
// rich formatting and attachments dropped as files.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Note, PlanEntry, Workspace } from '../../src/model';
import { frameGate, holdFrames, memoryStore, openPage, releaseFrames, startHarness, stopHarness, type PageRun } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

const NOTE_ID = 'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa';
const workspaceOf = (store: ReturnType<typeof memoryStore>) => store.state.data as Workspace;
const notesOf = (store: ReturnType<typeof memoryStore>) =>
  Object.entries(workspaceOf(store)?.plans ?? {}).filter(([, entry]) => entry.value?.kind === 'note') as [string, PlanEntry & { value: Note }][];
const usage = (run: PageRun) =>
  run.calls
    .filter((c) => c.command === 'report_usage')
    .flatMap((c) => (c.args.batch as { events: { event: string; target?: string; reason?: string }[] }).events)
    .map((e) => [e.event, e.target, e.reason].filter(Boolean).join(':'));
// The panel, not just any dialog: a plans or update dialog that is not open must not pass.
const closed = (page: Page) => page.waitForSelector('dialog.panel:not([open])', { state: 'attached' });

function storeWithNote(note: Note | null, owner?: string) {
  const store = memoryStore(owner ? { owner, email: 'a@example.com' } : {});
  if (note) {
    store.state.data = { plans: { [NOTE_ID]: { rev: 1, base: note, value: note } }, cursor: 0, enabled: false, notes: [], flight: [], schema: 2 };
    store.state.version = 1;
  }
  return store;
}

// Opens the notes tab once the store holds the page's first save (an empty store is upgraded).
async function openNotes(store: ReturnType<typeof memoryStore>, prepare?: (page: Page) => Promise<unknown>): Promise<PageRun> {
  const empty = store.state.data === null;
  const run = await openPage(store.handler, undefined, prepare ? { prepare } : {});
  if (empty) await expect.poll(() => store.state.saves).toBeGreaterThan(0);
  await run.page.click('nav button[aria-label="Notes"]');
  await run.page.waitForSelector('section.notes');
  return run;
}

async function newNote(page: Page) {
  await page.click('section.notes .notes-toolbar button.primary');
  await page.waitForSelector('dialog[open] .note-dialog');
}

// Drops files (name and bytes) on the element as one drag of "Files".
async function dropFiles(page: Page, selector: string, files: { name: string; bytes: number[] | { size: number } }[]) {
  await page.evaluate(
    ({ selector, files }) => {
      const target = document.querySelector(selector)!;
      const transfer = new DataTransfer();
      for (const file of files) {
        const bytes = Array.isArray(file.bytes) ? new Uint8Array(file.bytes) : new Uint8Array(file.bytes.size).fill(120);
        transfer.items.add(new File([bytes], file.name));
      }
      for (const type of ['dragenter', 'dragover', 'drop']) {
        target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
      }
    },
    { selector, files },
  );
}

const PNG = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, 0, 0, 0, 2, 0, 0, 0, 3, 8, 6, 0, 0, 0];
const TEXT = Array.from(new TextEncoder().encode('just some text'));
const base64 = (bytes: number[]) => Buffer.from(bytes).toString('base64');

describe('notes', () => {
  it('a new note focuses its body and refuses to save while blank', async () => {
    const store = storeWithNote(null);
    const run = await openNotes(store);
    const { page } = run;
    const saves = store.state.saves;
    expect(await page.textContent('section.notes .note-rows')).toContain('No notes yet.');
    await newNote(page);
    expect(await page.textContent('#panel-title')).toBe('New Note');
    await expect.poll(() => page.evaluate(() => document.activeElement?.matches('.note-dialog textarea') ?? false)).toBe(true);
    await page.fill('.note-dialog input[type=text]', '   ');
    await page.fill('.note-dialog textarea', ' \n\n  \n');
    expect(await page.isDisabled('.note-dialog button.save')).toBe(true);
    await page.click('.note-dialog .actions button.plain');
    await closed(page);
    expect(store.state.saves).toBe(saves);
    await run.close();
  });

  it('a guest dropping a file is told to sign in and the note stays as it was', async () => {
    const store = storeWithNote(null);
    const run = await openNotes(store);
    const { page } = run;
    const saved = JSON.stringify(store.state.data);
    await newNote(page);
    await page.fill('.note-dialog textarea', 'kept text');
    await dropFiles(page, '.note-dialog textarea', [{ name: 'photo.png', bytes: PNG }]);
    await page.waitForSelector('dialog[open] .alert:text("Sign in to attach files.")');
    expect(await page.$('.rich-note-editor')).toBeNull();
    expect(await page.inputValue('.note-dialog textarea')).toBe('kept text');
    expect(JSON.stringify(store.state.data)).toBe(saved);
    await run.close();
  });

  it('saves a body whose first line becomes the title, then edits the same note', async () => {
    const store = storeWithNote(null);
    const run = await openNotes(store);
    const { page } = run;
    await newNote(page);
    await page.fill('.note-dialog textarea', '\n   Shopping list  \nmilk\neggs');
    await page.click('.note-dialog button.save');
    await closed(page);
    await expect.poll(() => notesOf(store).length).toBe(1);
    const [id, entry] = notesOf(store)[0]!;
    expect(entry.value).toMatchObject({ title: 'Shopping list', body: '\n   Shopping list  \nmilk\neggs', manualOrder: null });
    expect(entry.value.document).toBeUndefined();
    await expect.poll(() => usage(run)).toEqual(expect.arrayContaining(['editor_open:note', 'save_start:note', 'save_success:note']));

    await page.click(`.note-row[data-id="${id}"]`);
    await page.waitForSelector('dialog[open] .note-dialog');
    expect(await page.textContent('#panel-title')).toBe('Edit Note');
    await expect.poll(() => page.inputValue('.note-dialog input[type=text]')).toBe('Shopping list');
    await page.fill('.note-dialog input[type=text]', 'Groceries');
    await page.fill('.note-dialog textarea', 'milk');
    await page.click('.note-dialog button.save');
    await closed(page);
    await expect.poll(() => notesOf(store)[0]?.[1].value.title).toBe('Groceries');
    expect(notesOf(store)).toHaveLength(1);
    expect(notesOf(store)[0]![0]).toBe(id);
    expect(notesOf(store)[0]![1].value).toMatchObject({ body: 'milk', createdAt: entry.value.createdAt });
    expect(usage(run).filter((e) => e.startsWith('save_start'))).toHaveLength(1);
    await run.close();
  });

  // On a loaded machine the frame that gives the note its first focus (the text area, the
  // rich editor) can come after the user has clicked into the title and begun typing.
  const BOLD_NOTE: Note = {
    kind: 'note', title: 'Trip', body: 'Saved note', createdAt: 1, manualOrder: null,
    document: { version: 1, doc: { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: 'Saved ' }, { type: 'text', text: 'note', marks: [{ type: 'bold' }] }] }] } },
  };
  const PLAIN_NOTE: Note = { kind: 'note', title: 'Trip', body: 'Saved note', createdAt: 1, manualOrder: null };
  it.each([
    ['a plain note', PLAIN_NOTE, false],
    ['a rich note', BOLD_NOTE, false],
    ['a plain note switched to rich mode', PLAIN_NOTE, true],
  ])('a title typed before the late first focus of %s stays in the title', async (_, note, switchToRich) => {
    const store = storeWithNote(note);
    const run = await openNotes(store, frameGate);
    const { page } = run;
    await holdFrames(page);
    await page.click(`.note-row[data-id="${NOTE_ID}"]`);
    await page.waitForSelector('dialog[open] .note-dialog');
    if (switchToRich) await page.click('.note-dialog button.rich-switch');
    if (note.document || switchToRich) await page.waitForSelector('.rich-note-editor .note-body');
    await page.click('.note-dialog input[type=text]');
    await releaseFrames(page);
    await page.keyboard.press('Control+A');
    await page.keyboard.type('Groceries');
    expect(await page.inputValue('.note-dialog input[type=text]')).toBe('Groceries');
    await page.click('.note-dialog button.save');
    await closed(page);
    await expect.poll(() => notesOf(store)[0]?.[1].value.title).toBe('Groceries');
    const saved = notesOf(store)[0]![1].value;
    expect(saved.body).toBe('Saved note');
    expect(saved.document).toEqual(note.document);
    await run.close();
  });

  it('while its save waits for the store the dialog offers nothing to click, and the edit lands once it answers', async () => {
    const store = storeWithNote(PLAIN_NOTE);
    let answer: (() => void) | null = null;
    const held = (command: string, args: Record<string, unknown>) =>
      command === 'save' ? new Promise((done) => (answer = () => done(store.handler(command, args)))) : store.handler(command, args);
    const run = await openPage(held);
    const { page } = run;
    await page.click('nav button[aria-label="Notes"]');
    await page.click(`.note-row[data-id="${NOTE_ID}"]`);
    await page.waitForSelector('dialog[open] .note-dialog');
    await page.fill('.note-dialog input[type=text]', 'Groceries');
    await page.click('.note-dialog button.save');
    await expect.poll(() => answer !== null).toBe(true);
    await page.waitForSelector('.note-dialog button.save[disabled]');
    for (const label of ['Save', 'Delete', 'Cancel', 'Email PDF', 'Download note']) {
      expect(await page.locator('.note-dialog .actions').getByRole('button', { name: label, exact: true }).isDisabled(), label).toBe(true);
    }
    expect(await page.isDisabled('dialog.panel header button.close')).toBe(true);
    await page.keyboard.press('Escape');
    expect(await page.getAttribute('dialog.panel', 'open')).toBe('');
    answer!();
    await closed(page);
    await expect.poll(() => notesOf(store)[0]?.[1].value.title).toBe('Groceries');
    await run.close();
  });

  it('deletes a note after its confirmation and records no save', async () => {
    const store = storeWithNote({ kind: 'note', title: 'Old', body: 'Old\ntext', createdAt: 5, manualOrder: null });
    const run = await openNotes(store);
    const { page } = run;
    await page.click(`.note-row[data-id="${NOTE_ID}"]`);
    await page.waitForSelector('dialog[open] .note-dialog');
    await page.fill('.note-dialog textarea', 'edited before deleting');
    await page.click('.note-dialog button.danger');
    await page.waitForSelector('dialog[open] .confirm p:text("Delete this note?")');
    await page.click('dialog[open] .confirm button.plain');
    // Cancelling the confirmation brings the dialog back with what was typed.
    expect(await page.inputValue('.note-dialog textarea')).toBe('edited before deleting');
    await page.click('.note-dialog button.danger');
    await page.click('dialog[open] .confirm button.primary');
    await closed(page);
    await expect.poll(() => notesOf(store).length).toBe(0);
    expect(await page.textContent('section.notes .note-rows')).toContain('No notes yet.');
    expect(usage(run).some((e) => e.startsWith('save_'))).toBe(false);
    await run.close();
  });

  it('rich mode saves bold as a mark and reopens it', async () => {
    const store = storeWithNote(null);
    const run = await openNotes(store);
    const { page } = run;
    await newNote(page);
    await page.click('.note-dialog button.rich-switch');
    await page.waitForSelector('.rich-note-editor .note-body');
    await page.click('.rich-note-editor .note-body');
    await page.keyboard.type('Plain ');
    await page.click('.rich-tools button[aria-label="Bold"]');
    expect(await page.getAttribute('.rich-tools button[aria-label="Bold"]', 'aria-pressed')).toBe('true');
    await page.keyboard.type('strong');
    await page.click('.note-dialog button.save');
    await closed(page);
    await expect.poll(() => notesOf(store).length).toBe(1);
    const [id, entry] = notesOf(store)[0]!;
    expect(entry.value.title).toBe('Plain strong');
    expect(entry.value.document).toEqual({
      version: 1,
      doc: { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: 'Plain ' }, { type: 'text', text: 'strong', marks: [{ type: 'bold' }] }] }] },
    });

    await page.click(`.note-row[data-id="${id}"]`);
    await page.waitForSelector('dialog[open] .rich-note-editor .note-body');
    expect(await page.textContent('.rich-note-editor .note-body strong')).toBe('strong');
    await run.close();
  });

  it.each([
    ['the title field', '.note-dialog input[type="text"]', false],
    ['the text area', '.note-dialog textarea', false],
    ['the rich editor', '.rich-note-editor .note-body', true],
  ])('Escape in %s closes the note dialog and saves nothing', async (_, field, rich) => {
    const store = storeWithNote({ kind: 'note', title: 'Trip', body: 'Saved note', createdAt: 1, manualOrder: null });
    const run = await openNotes(store);
    const { page } = run;
    await page.click(`.note-row[data-id="${NOTE_ID}"]`);
    await page.waitForSelector('dialog[open] .note-dialog');
    if (rich) await page.click('.note-dialog button.rich-switch');
    await page.click(field);
    await page.keyboard.type(' more');
    await page.keyboard.press('Escape');
    await closed(page);
    expect(notesOf(store)[0]![1].value.body).toBe('Saved note');
    await run.close();
  });

  it('a plain note switched to rich mode and saved without formatting stays plain', async () => {
    const store = storeWithNote(null);
    const run = await openNotes(store);
    const { page } = run;
    await newNote(page);
    await page.fill('.note-dialog textarea', 'one\ntwo');
    await page.click('.note-dialog button.rich-switch');
    // The editor takes the focus a frame after it is drawn; keys pressed before then are lost.
    await page.waitForSelector('.rich-note-editor .note-body:focus');
    await page.keyboard.press('End');
    await page.keyboard.type('!');
    await page.click('.note-dialog button.save');
    await closed(page);
    await expect.poll(() => notesOf(store).length).toBe(1);
    const note = notesOf(store)[0]![1].value;
    expect(note.document).toBeUndefined();
    expect(note.body).toContain('!');
    expect(note.body.split('\n')).toHaveLength(2);
    await run.close();
  });

  it('inserts only allowed links and opens one through the native side on Ctrl+click', async () => {
    const store = storeWithNote(null, 'owner-1');
    const base = store.handler;
    store.handler = (command, args) => (command === 'open_note_link' ? null : base(command, args));
    const run = await openNotes(store);
    const { page } = run;
    await newNote(page);
    await page.click('.note-dialog button.rich-switch');
    await page.waitForSelector('.rich-note-editor .note-body');
    // Typing waits for the editor to hold the focus; on a loaded machine it may come late.
    await page.click('.rich-note-editor .note-body');
    await page.keyboard.type('see this');
    await expect.poll(() => page.textContent('.rich-note-editor .note-body')).toContain('see this');
    await page.click('.rich-tools button[aria-label="Select note body"]');
    await page.click('.rich-tools button[aria-label="Insert link"]');
    await page.fill('.rich-tools input.rich-link', 'javascript:alert(1)');
    await page.press('.rich-tools input.rich-link', 'Enter');
    await page.waitForSelector('.rich-status:text("Enter a web address.")');
    expect(await page.isVisible('.rich-tools input.rich-link')).toBe(true);
    await page.fill('.rich-tools input.rich-link', '  HTTPS://example.test/page  ');
    await page.press('.rich-tools input.rich-link', 'Enter');
    expect(await page.isVisible('.rich-tools input.rich-link')).toBe(false);
    await page.click('.rich-note-editor .note-body a', { modifiers: ['Control'] });
    await expect.poll(() => run.calls.filter((c) => c.command === 'open_note_link').map((c) => c.args)).toEqual([
      { owner: 'owner-1', link: 'HTTPS://example.test/page' },
    ]);
    expect(page.url()).toMatch(/index\.html$/);
    await page.click('.note-dialog button.save');
    await closed(page);
    await expect.poll(() => notesOf(store).length).toBe(1);
    expect(notesOf(store)[0]![1].value.document!.doc.content).toEqual([
      { type: 'paragraph', content: [{ type: 'text', text: 'see this', marks: [{ type: 'link', attrs: { href: 'HTTPS://example.test/page' } }] }] },
    ]);
    await run.close();
  });

  it('files dropped in a signed-in note become attachments in order with their exact bytes staged', async () => {
    const store = storeWithNote(null, 'owner-1');
    const run = await openNotes(store);
    const { page } = run;
    await newNote(page);
    await page.fill('.note-dialog textarea', 'Trip');
    await dropFiles(page, '.note-dialog textarea', [
      { name: 'photo.png', bytes: PNG },
      { name: 'empty.txt', bytes: [] },
      { name: 'notes.png', bytes: TEXT },
    ]);
    await page.waitForSelector('.rich-note-editor .note-asset >> nth=1');
    await page.waitForSelector('.rich-status:text("This file is empty.")');
    await page.click('.note-dialog button.save:not([disabled])');
    await closed(page);
    await expect.poll(() => notesOf(store).length).toBe(1);
    const document = notesOf(store)[0]![1].value.document!;
    const nodes = document.doc.content!;
    expect(nodes.map((node) => [node.type, node.attrs?.name ?? node.content?.[0]?.text])).toEqual([
      ['paragraph', 'Trip'],
      ['image', 'photo.png'],
      ['fileAttachment', 'notes.png'],
    ]);
    const assets = workspaceOf(store).assets!;
    const photo = assets[nodes[1]!.attrs!.assetId as string]!;
    const file = assets[nodes[2]!.attrs!.assetId as string]!;
    expect(photo).toMatchObject({ name: 'photo.png', image: true, data: base64(PNG) });
    expect(file).toMatchObject({ name: 'notes.png', image: false, data: base64(TEXT) });
    expect(Object.keys(assets)).toHaveLength(2);
    await run.close();
  });

  it('refuses a file one byte over 8 MiB and keeps nothing of it', async () => {
    const store = storeWithNote(null, 'owner-1');
    const run = await openNotes(store);
    const { page } = run;
    await newNote(page);
    await page.click('.note-dialog button.rich-switch');
    await page.waitForSelector('.rich-note-editor .note-body');
    await dropFiles(page, '.rich-note-editor .rich-area', [{ name: 'big.bin', bytes: { size: 8 * 1024 * 1024 + 1 } }]);
    await page.waitForSelector('.rich-status:text("Choose a file up to 8 MiB.")');
    expect(await page.$('.note-asset')).toBeNull();
    expect(workspaceOf(store)?.assets ?? {}).toEqual({});
    await run.close();
  });

  it('shows a staged photo in a reopened note and opens an attachment at its download address', async () => {
    const PHOTO = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=';
    const ids = ['bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb', 'cccccccc-cccc-4ccc-8ccc-cccccccccccc'];
    const note: Note = {
      kind: 'note', title: 'Album', body: 'photo.png\nreport.pdf', createdAt: 1, manualOrder: null,
      document: { version: 1, doc: { type: 'doc', content: [
        { type: 'image', attrs: { assetId: ids[0], name: 'photo.png' } },
        { type: 'fileAttachment', attrs: { assetId: ids[1], name: 'report.pdf' } },
      ] } },
    };
    const store = storeWithNote(note, 'owner-1');
    (store.state.data as Workspace).assets = { [ids[0]!]: { id: ids[0]!, name: 'photo.png', image: true, data: PHOTO } };
    const base = store.handler;
    store.handler = (command, args) => (command === 'open_note_link' ? null : base(command, args));
    const run = await openNotes(store);
    const { page } = run;
    await page.click(`.note-row[data-id="${NOTE_ID}"]`);
    await page.waitForSelector('.note-asset img[alt="photo.png"]');
    expect(await page.getAttribute('.note-asset img', 'src')).toBe(`data:image/png;base64,${PHOTO}`);
    await page.click('.note-asset button:text("report.pdf")');
    await expect.poll(() => run.calls.filter((c) => c.command === 'open_note_link').map((c) => c.args.link)).toEqual([
      `https://api.mirabont.example/account/files/${ids[1]}?download`,
    ]);
    expect(await page.getAttribute('.note-asset button', 'title')).toBe('Open attachment');
    await run.close();
  });

  describe('a note closed while its work goes on', () => {
    const B_ID = 'dddddddd-dddd-4ddd-8ddd-dddddddddddd';
    const richOf = (title: string, text: string): Note => ({
      kind: 'note', title, body: text, createdAt: 1, manualOrder: null,
      document: { version: 1, doc: { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text }] }] } },
    });
    const ALPHA = richOf('Alpha', 'Alpha text');
    const BETA = richOf('Beta', 'Beta text');

    // Two signed-in rich notes; while `hold` is set each save waits until the test lets it go.
    function twoNotes() {
      const store = storeWithNote(ALPHA, 'owner-1');
      (store.state.data as Workspace).plans[B_ID] = { rev: 1, base: BETA, value: BETA };
      const held: (() => void)[] = [];
      const side = { store, held, hold: false };
      const base = store.handler;
      store.handler = (command, args) =>
        command === 'save' && side.hold ? new Promise((done) => held.push(() => done(base(command, args)))) : base(command, args);
      return side;
    }
    const entry = (store: ReturnType<typeof memoryStore>, id: string) => workspaceOf(store).plans[id]!.value as Note;
    const openRow = async (page: Page, id: string) => {
      await page.click(`.note-row[data-id="${id}"]`);
      await page.waitForSelector('dialog[open] .rich-note-editor .note-body');
    };

    it("a file still staging for a cancelled note leaves the next note's dialog alone", async () => {
      const side = twoNotes();
      const run = await openNotes(side.store);
      const { page } = run;
      await openRow(page, NOTE_ID);
      side.hold = true;
      await dropFiles(page, '.rich-note-editor .rich-area', [{ name: 'late.png', bytes: PNG }]);
      await expect.poll(() => side.held.length).toBe(1);
      await page.click('.note-dialog .actions button.plain:text("Cancel")');
      await closed(page);
      await openRow(page, B_ID);
      await dropFiles(page, '.rich-note-editor .rich-area', [{ name: 'mine.txt', bytes: TEXT }]);
      await page.waitForSelector('.rich-status:text("Preparing attachment…")');
      // Any moment at which B could be saved while its own file is still being prepared.
      await page.evaluate(() => {
        const seen = window as unknown as { __savableWhilePreparing: boolean };
        seen.__savableWhilePreparing = false;
        new MutationObserver(() => {
          const save = document.querySelector<HTMLButtonElement>('.note-dialog button.save');
          const preparing = [...document.querySelectorAll('.rich-status')].some((p) => p.textContent === 'Preparing attachment…');
          if (save && !save.disabled && preparing) seen.__savableWhilePreparing = true;
        }).observe(document.body, { subtree: true, attributes: true, childList: true, characterData: true });
      });
      side.held.shift()!();
      // B's own staging waits behind A's in the save chain.
      await expect.poll(() => side.held.length).toBe(1);
      side.hold = false;
      side.held.shift()!();
      await page.waitForSelector('.rich-note-editor .note-asset');
      await page.click('.note-dialog button.save:not([disabled])');
      await closed(page);
      expect(await page.evaluate(() => (window as unknown as { __savableWhilePreparing: boolean }).__savableWhilePreparing)).toBe(false);
      const beta = entry(side.store, B_ID);
      const nodes = beta.document!.doc.content!;
      expect(nodes.map((node) => node.type)).toEqual(['paragraph', 'fileAttachment']);
      expect(nodes[0]!.content![0]!.text).toBe('Beta text');
      expect(workspaceOf(side.store).assets![nodes[1]!.attrs!.assetId as string]).toMatchObject({ name: 'mine.txt', data: base64(TEXT) });
      expect(entry(side.store, NOTE_ID)).toEqual(ALPHA);
      await run.close();
    });

    it('a note opened before the close event of the one cancelled shows and edits its own text', async () => {
      const side = twoNotes();
      const run = await openNotes(side.store);
      const { page } = run;
      await openRow(page, NOTE_ID);
      // Cancel and the next note in the same task: the close event comes after the opening.
      await page.evaluate((id) => {
        [...document.querySelectorAll<HTMLButtonElement>('.note-dialog .actions button')].find((b) => b.textContent === 'Cancel')!.click();
        (document.querySelector(`.note-row[data-id="${id}"]`) as HTMLButtonElement).click();
      }, B_ID);
      await page.waitForSelector('dialog[open] .rich-note-editor .note-body:has-text("Beta text")');
      expect(await page.inputValue('.note-dialog input[type=text]')).toBe('Beta');
      await page.click('.rich-note-editor .note-body');
      await page.keyboard.press('End');
      await page.keyboard.type(' more');
      await page.click('.note-dialog button.save:not([disabled])');
      await closed(page);
      await expect.poll(() => entry(side.store, B_ID).body).toBe('Beta text more');
      expect(entry(side.store, NOTE_ID)).toEqual(ALPHA);
      await run.close();
    });
  });

  describe('upload status', () => {
    const ASSET = 'bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb';
    const note: Note = {
      kind: 'note', title: 'Trip', body: 'Trip\nphoto.png', createdAt: 1, manualOrder: null,
      document: { version: 1, doc: { type: 'doc', content: [
        { type: 'paragraph', content: [{ type: 'text', text: 'Trip' }] },
        { type: 'image', attrs: { assetId: ASSET, name: 'photo.png' } },
      ] } },
    };

    // A signed-in store on the rich wire whose note refers to one staged photo; the upload
    // waits until the test settles it, every other service call is offline.
    function uploading() {
      const store = storeWithNote(note, 'owner-1');
      Object.assign(store.state.data as Workspace, {
        enabled: true, wireVersion: 3, assets: { [ASSET]: { id: ASSET, name: 'photo.png', image: true, data: base64(PNG) } },
      });
      let settle: (outcome: { error?: string }) => void = () => undefined;
      const settled = new Promise<{ error?: string }>((resolve) => (settle = resolve));
      let channel = '';
      const base = store.handler;
      store.handler = async (command, args) => {
        if (command !== 'request') return base(command, args);
        if (args.action !== 'note_file_upload') throw 'offline';
        channel = args.progress as string;
        const outcome = await settled;
        if (outcome.error) throw outcome.error;
        return { ok: true };
      };
      const send = (page: Page, percent: number) =>
        page.evaluate(([id, message]) => (window as unknown as { __mirabontChannel: (id: string, m: string) => void }).__mirabontChannel(id!, message!), [channel, String(percent)]);
      return { store, settle, send, channel: () => channel };
    }

    it('shows the running upload, then confirming storage with an indeterminate bar', async () => {
      const run = uploading();
      const page = (await openNotes(run.store)).page;
      await expect.poll(run.channel).not.toBe('');
      await run.send(page, 40);
      await expect.poll(() => page.textContent('.note-upload-status span')).toBe('photo.png · Uploading 40%');
      expect(await page.getAttribute('.note-upload-status progress', 'value')).toBe('40');
      expect(await page.getAttribute('.note-upload-status progress', 'aria-label')).toBe('Attachment upload');
      await run.send(page, 100);
      await expect.poll(() => page.textContent('.note-upload-status span')).toBe('photo.png · Confirming storage…');
      expect(await page.getAttribute('.note-upload-status progress', 'value')).toBeNull();
      run.settle({});
      await expect.poll(() => (run.store.state.data as Workspace).assets?.[ASSET]).toBeUndefined();
      await page.waitForSelector('.note-upload-status', { state: 'detached' });
      await page.context().close();
    });

    it.each([
      ['note_files_limit', 'Your account has reached the 256 MiB attachment limit. The file is saved on this device.'],
      ['note_file_too_large', 'This attachment exceeds the 8 MiB file limit.'],
      ['offline', 'The attachment is saved on this device. Upload will retry during sync.'],
    ])('explains a refused upload (%s) and keeps the file staged', async (error, text) => {
      const run = uploading();
      const page = (await openNotes(run.store)).page;
      await expect.poll(run.channel).not.toBe('');
      run.settle({ error });
      await page.waitForSelector(`p.note-upload-status[role=status]:text("${text}")`);
      expect((run.store.state.data as Workspace).assets?.[ASSET]?.name).toBe('photo.png');
      await page.context().close();
    });
  });
});
