// The note dialog's footer and record mode in Chromium against a stand-in native side: the PDF
// e-mail, importing a package over a draft, drops while recording, the recorder's focus, its
// plans link and the wallet refreshes it asks for.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildNotePackage } from '../../src/backup/note-package';
import type { Note, Workspace } from '../../src/model';
import { plainNote, richNote } from '../backup/fixtures';
import { memoryStore, microphone, openPage, serviceSide, startHarness, stopHarness, type PageRun } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

const NOTE_ID = 'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa';
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const SILENCE = Buffer.alloc(3200).toString('base64');
const STORED: Note = { kind: 'note', title: 'Trip', body: 'Saved note', createdAt: Date.UTC(2026, 2, 14, 9, 30), manualOrder: null };
const wallet = (owner: string, plan: string | null = null) => ({
  id: owner, remaining: 1000, limit: 5000, resetsAt: null, renewsAt: null, plan, store: plan ? 'apple' : null,
});

type Action = (body: Record<string, unknown>) => unknown;

// A stand-in native side with one stored note; `owner` signs it in. Backend actions are
// answered from `actions` (the wallet and an empty catalog by default, anything else offline);
// `capture` waits until `stop_capture`.
function nativeSide(options: { owner?: string; note?: Note | null; actions?: Record<string, Action> } = {}) {
  const owner = options.owner ?? 'local';
  const store = memoryStore(owner === 'local' ? {} : { owner, email: 'ada@example.test' });
  const note = options.note === undefined ? STORED : options.note;
  store.state.data = {
    plans: note ? { [NOTE_ID]: { rev: 1, base: note, value: note } } : {},
    cursor: 0, enabled: false, notes: [], flight: [], schema: 2,
  };
  store.state.version = 1;
  const actions: Record<string, Action> = { wallet: () => wallet(owner), catalog: () => ({}), ...options.actions };
  const { requests, handler } = serviceSide(store, microphone(SILENCE), (action, body, args) => {
    if (args.owner !== owner) throw 'account_changed';
    if (actions[action]) return actions[action]!(body);
    throw 'offline';
  });
  const sent = (action: string) => requests.filter((r) => r.action === action).map((r) => r.body);
  return { store, handler, requests, sent };
}

async function openNotes(side: ReturnType<typeof nativeSide>): Promise<PageRun> {
  const run = await openPage(side.handler);
  await run.page.click('nav button[aria-label="Notes"]');
  await run.page.waitForSelector('section.notes');
  return run;
}

async function openStored(page: Page) {
  await page.click(`.note-row[data-id="${NOTE_ID}"]`);
  await page.waitForSelector('dialog[open][data-kind=note] .note-dialog');
}

const panelAlert = (page: Page) => page.textContent('dialog.panel[open] .alert');
const focused = (page: Page, selector: string) => page.evaluate((s) => document.activeElement?.matches(s) ?? false, selector);

describe('e-mailing a note as PDF', () => {
  it('asks a guest to sign in and sends nothing', async () => {
    const side = nativeSide();
    const run = await openNotes(side);
    const { page } = run;
    await openStored(page);
    expect(await page.textContent('.note-dialog [data-note-pdf]')).toBe('Email PDF');
    await page.click('.note-dialog [data-note-pdf]');
    await page.waitForSelector('dialog.panel[open][data-kind=phone]');
    expect(await panelAlert(page)).toBe('Sign in to email a PDF.');
    expect(side.requests.filter((r) => r.action.startsWith('note_pdf'))).toEqual([]);
    await run.close();
  });

  it('a refusal for want of a subscription opens the plans with its notice and keeps the draft', async () => {
    const side = nativeSide({
      owner: 'acct-1',
      actions: {
        note_pdf_access: () => Promise.reject('subscription_required'),
        note_pdf_email: () => ({ ok: true }),
      },
    });
    const run = await openNotes(side);
    const { page } = run;
    await openStored(page);
    await page.fill('.note-dialog textarea', 'Unsaved words');
    await page.click('.note-dialog [data-note-pdf]');
    await page.waitForSelector('dialog.plans[open] p.notice[role=status]');
    expect(await page.textContent('dialog.plans p.notice')).toBe('Emailing a PDF requires a subscription.');
    expect(side.sent('note_pdf_email')).toEqual([]);
    await page.click('dialog.plans button.close');
    await page.waitForSelector('dialog.plans', { state: 'detached' });
    expect(await page.getAttribute('dialog.panel[open]', 'data-kind')).toBe('note');
    expect(await page.inputValue('.note-dialog textarea')).toBe('Unsaved words');
    await run.close();
  });

  it('a subscription that a refresh brings turns the notice into the ordinary plans view', async () => {
    let plan: string | null = null;
    const side = nativeSide({
      owner: 'acct-1',
      actions: { wallet: () => wallet('acct-1', plan), note_pdf_access: () => Promise.reject('subscription_required') },
    });
    const run = await openNotes(side);
    const { page } = run;
    await openStored(page);
    await page.click('.note-dialog [data-note-pdf]');
    await page.waitForSelector('dialog.plans[open] p.notice');
    plan = 'com.mirabont.monthly.plus';
    await page.click('dialog.plans [data-refresh-plans]');
    await page.waitForSelector('dialog.plans[open] p.notice', { state: 'detached' });
    expect(await page.textContent('dialog.plans .mobile')).toContain('Current plan');
    await run.close();
  });

  it('a retry of the same note reuses its request id; an edit of the note makes a new one', async () => {
    const answers: (() => unknown)[] = [() => Promise.reject('offline'), () => ({ ok: false }), () => ({ ok: true }), () => ({ ok: true })];
    const side = nativeSide({
      owner: 'acct-1',
      actions: { note_pdf_access: () => ({ ok: true }), note_pdf_email: () => answers.shift()!() },
    });
    const run = await openNotes(side);
    const { page } = run;
    await openStored(page);
    // What the dialog holds unsaved is not part of the PDF.
    await page.fill('.note-dialog textarea', 'Not saved yet');
    await page.click('.note-dialog [data-note-pdf]');
    await expect.poll(() => panelAlert(page)).toBe('Could not email the PDF. Try again.');
    await page.click('.note-dialog [data-note-pdf]:not([disabled])');
    await expect.poll(() => side.sent('note_pdf_email').length).toBe(2);
    await expect.poll(() => panelAlert(page)).toBe('Could not email the PDF. Try again.');
    // Closed and opened again in between: still the same content, so still the same id.
    await page.click('dialog.panel .close');
    await openStored(page);
    await page.click('.note-dialog [data-note-pdf]');
    await page.waitForSelector('.toast.show');
    expect(await page.textContent('.toast')).toBe('PDF sent to your account email.');
    expect(await page.$('dialog.panel[open] .alert')).toBeNull();

    const [first, second, third] = side.sent('note_pdf_email');
    expect(Object.keys(first!)).toEqual(['title', 'body', 'date', 'language', 'requestId']);
    expect(first).toMatchObject({ title: 'Trip', body: 'Saved note', language: 'en' });
    expect(first!.date).toMatch(/2026/);
    expect(first!.requestId).toMatch(UUID);
    expect(second).toEqual(first);
    expect(third).toEqual(first);
    expect(side.sent('note_pdf_access')).toEqual([{}, {}, {}]);

    await page.fill('.note-dialog textarea', 'Saved note, edited');
    await page.click('.note-dialog button.save');
    await page.waitForSelector('dialog:not([open])', { state: 'attached' });
    await openStored(page);
    await page.click('.note-dialog [data-note-pdf]');
    await expect.poll(() => side.sent('note_pdf_email').length).toBe(4);
    const fourth = side.sent('note_pdf_email')[3]!;
    expect(fourth.body).toBe('Saved note, edited');
    expect(fourth.requestId).toMatch(UUID);
    expect(fourth.requestId).not.toBe(first!.requestId);
    await run.close();
  });

  it.each([
    ['unauthorized', 'Sign in to email a PDF.', 'phone'],
    ['note_account_required', 'Sign in to email a PDF.', 'phone'],
    ['server_error', 'Could not email the PDF. Try again.', 'note'],
  ])('a %s answer shows "%s" in the %s panel', async (code, text, kind) => {
    const side = nativeSide({ owner: 'acct-1', actions: { note_pdf_access: () => ({ ok: true }), note_pdf_email: () => Promise.reject(code) } });
    const run = await openNotes(side);
    const { page } = run;
    await openStored(page);
    await page.click('.note-dialog [data-note-pdf]');
    await page.waitForSelector(`dialog.panel[open][data-kind=${kind}] .alert`);
    expect(await panelAlert(page)).toBe(text);
    expect(await page.$('dialog.plans')).toBeNull();
    await run.close();
  });

  it('is not offered for a new note and is disabled while recording', async () => {
    const side = nativeSide({ owner: 'acct-1' });
    const run = await openNotes(side);
    const { page } = run;
    await page.click('section.notes .notes-toolbar button.primary');
    await page.waitForSelector('dialog[open] .note-dialog');
    expect(await page.$('.note-dialog [data-note-pdf]')).toBeNull();
    await page.click('dialog.panel .close');
    await openStored(page);
    await page.click('.note-dialog [data-record-button]');
    await page.waitForSelector('.note-dialog [data-record-button]:has-text("Stop")');
    expect(await page.isDisabled('.note-dialog [data-note-pdf]')).toBe(true);
    await page.click('.note-dialog [data-record-button]');
    await page.waitForSelector('.note-dialog [data-send-clip]');
    expect(await page.isDisabled('.note-dialog [data-note-pdf]')).toBe(false);
    await run.close();
  });
});

describe('importing a note package over a draft', () => {
  const reader = () => ({ name: 'beach.png', data: Buffer.from([0x89, 0x50, 0x4e, 0x47]).toString('base64') });

  it('keeps the dialog and what was typed, shows why a package was refused, and adds a good one', async () => {
    const side = nativeSide({ note: null });
    const run = await openNotes(side);
    const { page } = run;
    await page.click('section.notes .notes-toolbar button.primary');
    await page.waitForSelector('dialog[open] .note-dialog');
    await page.fill('.note-dialog input[type=text]', 'Draft title');
    await page.fill('.note-dialog textarea', 'Draft body');
    const withFiles = Buffer.from(await buildNotePackage(richNote('sun'), reader));
    const plain = Buffer.from(await buildNotePackage(plainNote({ title: 'Imported', body: 'From a package' }), reader));
    const attempts: [string, Buffer, string][] = [
      ['no zip archive', Buffer.from('not a package at all'), 'Could not complete. Check your connection and input.'],
      ['a package with a broken manifest', Buffer.from(plain.toString('latin1').replace('"mirnote"', '"mirnotX"'), 'latin1'), 'Choose a valid Mirabont backup file.'],
      ['a package with attachments while signed out', withFiles, 'Session expired. Sign out and sign in again.'],
    ];
    for (const [what, bytes, message] of attempts) {
      await page.setInputFiles('.note-dialog input[type=file]', { name: 'a.mirnote', mimeType: 'application/octet-stream', buffer: bytes });
      await expect.poll(() => panelAlert(page), { message: what }).toBe(message);
      expect(await page.getAttribute('dialog.panel[open]', 'data-kind')).toBe('note');
      expect(await page.inputValue('.note-dialog input[type=text]')).toBe('Draft title');
      expect(await page.inputValue('.note-dialog textarea')).toBe('Draft body');
      // The input was emptied, so choosing the same file again reads it again.
      expect(await page.$eval('.note-dialog input[type=file]', (input) => (input as HTMLInputElement).files?.length ?? 0)).toBe(0);
    }
    const notes = () => Object.values((side.store.state.data as Workspace).plans).map((entry) => entry.value).filter((v) => v?.kind === 'note');
    expect(notes()).toEqual([]);

    await page.setInputFiles('.note-dialog input[type=file]', { name: 'b.mirnote', mimeType: 'application/octet-stream', buffer: plain });
    await expect.poll(() => notes().length).toBe(1);
    expect(notes()[0]).toMatchObject({ title: 'Imported', body: 'From a package' });
    await page.waitForSelector('.note-dialog input[type=file]:not([disabled])', { state: 'attached' });
    expect(await page.$('dialog.panel[open] .alert')).toBeNull();
    expect(await page.inputValue('.note-dialog input[type=text]')).toBe('Draft title');
    expect(await page.inputValue('.note-dialog textarea')).toBe('Draft body');
    await page.waitForSelector('section.notes .note-row:has-text("Imported")');
    await run.close();
  });
});

describe('record mode', () => {
  it('"Record" opens a new note with the focus on the record button', async () => {
    const side = nativeSide({ owner: 'acct-1', note: null });
    const run = await openNotes(side);
    const { page } = run;
    await page.click('section.notes .notes-toolbar button.plain:has-text("Record")');
    await page.waitForSelector('dialog[open][data-kind=note] [data-record-button]');
    expect(await page.textContent('#panel-title')).toBe('Record');
    await expect.poll(() => focused(page, '.note-dialog [data-record-button]')).toBe(true);
    await run.close();
  });

  it('files dropped while recording are refused: the recorder and its stop button stay', async () => {
    const side = nativeSide({ owner: 'acct-1' });
    const run = await openNotes(side);
    const { page } = run;
    await openStored(page);
    await page.click('.note-dialog [data-record-button]');
    await page.waitForSelector('.note-dialog [data-record-button]:has-text("Stop")');
    // The zone does not take the drag (no highlight); the window still keeps the web view from
    // opening the file.
    const highlighted = await page.evaluate(() => {
      const area = document.querySelector('.note-dialog textarea')!;
      const transfer = new DataTransfer();
      transfer.items.add(new File(['hello'], 'hello.txt'));
      const send = (type: string) => area.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
      send('dragenter');
      send('dragover');
      const marked = area.classList.contains('note-file-drop-active');
      send('drop');
      return marked;
    });
    expect(highlighted).toBe(false);
    expect(await page.$('.rich-note-editor')).toBeNull();
    expect(await page.textContent('.note-dialog [data-record-button]')).toMatch(/^Stop · \d+s$/);
    expect((side.store.state.data as Workspace).assets ?? {}).toEqual({});
    await page.click('.note-dialog [data-record-button]');
    await page.waitForSelector('.note-dialog [data-send-clip]');
    await run.close();
  });

  it('a guest gets no recorder and no plans link in a saved note', async () => {
    const side = nativeSide();
    const run = await openNotes(side);
    const { page } = run;
    await openStored(page);
    expect(await page.$('.note-dialog [data-record-button]')).toBeNull();
    expect(await page.$('.note-dialog [data-plans]')).toBeNull();
    expect(await page.isVisible('.note-dialog textarea')).toBe(true);
    await run.close();
  });

  it('shows the plans link above the recorder and refreshes the wallet on opening, focus and online', async () => {
    const side = nativeSide({ owner: 'acct-1' });
    const run = await openNotes(side);
    const { page } = run;
    const walletCalls = () => side.sent('wallet').length;
    // The mount's refresh.
    await expect.poll(walletCalls).toBe(1);
    // A new note is not in record mode and needs no wallet.
    await page.click('section.notes .notes-toolbar button.primary');
    await page.waitForSelector('dialog[open] .note-dialog');
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    expect(await page.$('.note-dialog [data-plans]')).toBeNull();
    await page.click('dialog.panel .close');
    expect(walletCalls()).toBe(1);

    await openStored(page);
    await expect.poll(walletCalls).toBe(2);
    const order = await page.$$eval('.note-dialog [data-place=recorder] > *', (nodes) =>
      nodes.map((node) => (node.matches('[data-plans]') ? 'plans' : node.matches('.recorder') ? 'recorder' : node.className)),
    );
    expect(order).toEqual(['plans', 'recorder']);
    await expect.poll(() => page.textContent('.note-dialog [data-plans]')).toContain('1,000 tokens left');
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await expect.poll(walletCalls).toBe(3);
    await page.evaluate(() => window.dispatchEvent(new Event('online')));
    await expect.poll(walletCalls).toBe(4);
    // Not while recording; the link is disabled then.
    await page.click('.note-dialog [data-record-button]');
    await page.waitForSelector('.note-dialog [data-record-button]:has-text("Stop")');
    expect(await page.isDisabled('.note-dialog [data-plans]')).toBe(true);
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await page.click('.note-dialog [data-record-button]');
    await page.waitForSelector('.note-dialog [data-send-clip]');
    expect(walletCalls()).toBe(4);
    await page.click('.note-dialog [data-plans]');
    await page.waitForSelector('dialog.plans[open]');
    expect(await page.$('dialog.plans p.notice')).toBeNull();
    await run.close();
  });
});
