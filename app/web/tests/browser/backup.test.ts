import type { FileChooser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildNotePackage } from '../../src/backup/note-package';
import { SETTINGS_ID } from '../../src/model';
import { SyncService } from '../sync/service';
import { frameGate, holdFrames, memoryStore, openPage, releaseFrames, startHarness, stopHarness, type NativeHandler } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

const A = '3f2a6c1e-9b7d-4e5f-8a1b-2c3d4e5f6a7b';
const B = '5d1e2f3a-4b5c-4d6e-8f70-8192a3b4c5d6';
const task = (title: string) => ({
  kind: 'todo', title, at: null, hasTime: false, day: null, done: false, group: 'work', recurrence: 'none',
  createdAt: Date.UTC(2026, 11, 1), reminders: null, subtasks: [], manualOrder: null, calendarOrder: null, listId: null,
});
const workspace = (plans: Record<string, unknown>, extra: Record<string, unknown> = {}) => ({
  plans: Object.fromEntries(Object.entries(plans).map(([id, value]) => [id, { rev: 1, base: value, value }])),
  cursor: 0, enabled: false, notes: [], flight: [], schema: 2, ...extra,
});
type Saved = { plans: Record<string, { value: { title?: string } | null }>; imported?: boolean };

// A signed-in native side: one stored row, the export action scripted, the rest of `request`
// answered by the sync service model.
function signedIn(data: unknown, native: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  const service = new SyncService();
  const row = { version: 1, data };
  const exports: { body: Record<string, unknown>; owner: unknown }[] = [];
  let exportAnswers: (() => unknown)[] = [];
  const handler: NativeHandler = (command, args) => {
    if (command === 'load') return { ...row, owner: 'acct', email: 'ada@example.test', smoke: false };
    if (command === 'save') {
      if (args.version !== row.version) throw 'stale_window';
      row.version += 1;
      row.data = JSON.parse(JSON.stringify(args.data));
      return row.version;
    }
    if (command === 'request' && args.action === 'planner_export_email') {
      exports.push({ body: args.body as Record<string, unknown>, owner: args.owner });
      return exportAnswers.shift()!();
    }
    if (command === 'request') return service.handle(args.action as string, args.body as Record<string, unknown>);
    if (native[command]) return native[command]!(args);
    if (command === 'report_usage') return true;
    throw `command ${command} not found`;
  };
  return { handler, row, exports, answerExports: (answers: (() => unknown)[]) => (exportAnswers = answers) };
}

describe('backup section', () => {
  it('saves the workspace as an indented backup for the current owner and names the file', async () => {
    const store = memoryStore();
    store.state.data = workspace({ [A]: task('Pack bags') });
    store.state.version = 1;
    const saved: Record<string, unknown>[] = [];
    const run = await openPage((command, args) => {
      if (command !== 'save_backup') return store.handler(command, args);
      saved.push(args);
      return 'Mirabont-0c7e.json';
    });
    const page = run.page;
    await page.click('button.sync');
    await page.click('.backup button:has-text("Save backup to Downloads")');
    await expect.poll(() => page.textContent('dialog .alert')).toBe('Saved to Downloads · Mirabont-0c7e.json');
    expect(saved).toHaveLength(1);
    expect(saved[0]!.owner).toBe('local');
    const text = saved[0]!.data as string;
    expect(text.startsWith('{\n  "format": "mirabont",\n  "version": 1,\n  "exportedAt": ')).toBe(true);
    expect(JSON.parse(text).records).toEqual([{ id: A, value: task('Pack bags') }]);
    await run.close();
  });

  it('draws a saved backup\'s file name unlike a failure, so it does not read as one', async () => {
    const store = memoryStore();
    let answers = [() => Promise.reject('write_failed'), () => 'Mirabont-0c7e.json'];
    const run = await openPage((command, args) => (command === 'save_backup' ? answers.shift()!() : store.handler(command, args)));
    const page = run.page;
    await page.click('button.sync');
    const look = () => page.$eval('dialog .alert', (line) => [line.textContent, getComputedStyle(line).backgroundColor]);
    await page.click('.backup button:has-text("Save backup to Downloads")');
    await expect.poll(() => page.textContent('dialog .alert')).toBe('Could not complete. Check your connection and input.');
    const [, failure] = await look();
    await page.click('.backup button:has-text("Save backup to Downloads")');
    await expect.poll(() => page.textContent('dialog .alert')).toBe('Saved to Downloads · Mirabont-0c7e.json');
    const [, result] = await look();
    expect(result).not.toBe(failure);
    answers = [];
    await run.close();
  });

  // The browser draws a bare file input with its own texts, in its own language ("Choose
  // File", "no file selected"); the page's translated label stands in for it, and the input
  // itself stays in the keyboard's reach, also when the panel's late first focus comes only
  // after the keyboard has moved on (the frames are held from the opening click until the
  // Tab).
  const backupFile = async () => ({
    name: 'backup.json',
    mimeType: 'application/json',
    buffer: Buffer.from(JSON.stringify({ format: 'mirabont', version: 1, exportedAt: 1, records: [{ id: A, value: task('Kept') }] })),
  });
  const packageFile = async () => ({
    name: 'trip.mirnote',
    mimeType: 'application/octet-stream',
    buffer: Buffer.from(await buildNotePackage({ kind: 'note', title: 'Trip', body: 'Pack', createdAt: 1, manualOrder: null }, async () => ({ name: '', data: '' }))),
  });
  it.each([
    ['the backup file', 'de', 'Sicherungsdatei importieren', backupFile, async (page: Page) => {
      await page.click('button.sync');
      await page.focus('.backup button.plain');
    }, '.confirm'],
    ['a note package', 'ko', '메모 가져오기', packageFile, async (page: Page) => {
      await page.click('nav button:nth-child(3)');
      await page.click('section.notes .notes-toolbar button.primary');
      await page.focus('.note-dialog button.rich-switch');
    }, '.note-row'],
  ])('%s is chosen through a translated button that Tab and Space reach', async (_, language, label, file, open, done) => {
    const store = memoryStore();
    store.state.data = workspace({ [SETTINGS_ID]: { kind: 'settings', uiLanguage: language } });
    store.state.version = 1;
    const run = await openPage(store.handler, undefined, { prepare: frameGate });
    const page = run.page;
    // The driver starts catching choosers when the first listener comes, without waiting for
    // the browser to take that on; a chooser the page opens before then is never reported. So
    // the listener comes before the page is driven, not together with the key that opens it.
    const chosen = new Promise<FileChooser>((resolve) => page.on('filechooser', resolve));
    await page.waitForFunction((lang) => document.documentElement.lang === lang, language);
    await holdFrames(page);
    await open(page);
    await page.keyboard.press('Tab');
    await releaseFrames(page);
    const picker = await page.evaluate(() => {
      const input = document.activeElement as HTMLInputElement;
      const button = input.closest('label')!;
      return { type: input.type, text: button.textContent!.trim(), inputWidth: input.getBoundingClientRect().width, buttonWidth: button.getBoundingClientRect().width };
    });
    expect(picker).toMatchObject({ type: 'file', text: label });
    expect(picker.inputWidth).toBeLessThanOrEqual(1);
    expect(picker.buttonWidth).toBeGreaterThan(60);
    await page.keyboard.press('Space');
    await (await chosen).setFiles(await file());
    await page.waitForSelector(done);
    await run.close();
  });

  it('restores a chosen file only after the confirmation and counts the new items', async () => {
    const store = memoryStore();
    store.state.data = workspace({ [A]: task('Old title') });
    store.state.version = 1;
    const run = await openPage(store.handler);
    const page = run.page;
    await page.click('button.sync');
    const backup = {
      format: 'mirabont', version: 1, exportedAt: Date.UTC(2026, 11, 30),
      records: [{ id: A, value: task('Backed-up title') }, { id: B, value: task('Only in backup') }],
    };
    const pick = (name: string, text: string) =>
      page.setInputFiles('.backup-file input[type=file]', { name, mimeType: 'application/json', buffer: Buffer.from(text) });

    await pick('broken.json', JSON.stringify({ ...backup, version: 2 }));
    await expect.poll(() => page.textContent('dialog .alert')).toBe('Choose a valid Mirabont backup file.');
    expect(await page.$('.confirm')).toBeNull();

    await pick('backup.json', JSON.stringify(backup));
    await page.waitForSelector('.confirm');
    expect(await page.textContent('.confirm p')).toBe(
      'Restore the items, lists, and preferences in this file to their saved state?',
    );
    expect(store.state.saves).toBe(0);
    await page.click('.confirm button.primary');
    await expect.poll(() => page.textContent('dialog .alert')).toBe('Restored. 1 new items.');
    const data = store.state.data as Saved;
    expect(data.plans[A]!.value!.title).toBe('Backed-up title');
    expect(data.plans[B]!.value!.title).toBe('Only in backup');
    expect(await page.inputValue('.backup-file input[type=file]')).toBe('');
    await run.close();
  });

  it('copies the signed-out items into the account after asking, once', async () => {
    const local = workspace({ [B]: task('Local task') });
    const native = signedIn(workspace({ [A]: task('Account task') }), { local_data: () => local });
    const run = await openPage(native.handler);
    const page = run.page;
    await page.click('button.sync');
    await page.click('.account button:has-text("Import local events and tasks")');
    expect(await page.textContent('.confirm p')).toBe('Copy this PC’s signed-out events and tasks to this account?');
    await page.click('.confirm button.primary');
    await expect.poll(() => page.textContent('dialog .alert')).toBe('Local items copied.');
    const data = native.row.data as Saved;
    expect(Object.keys(data.plans).sort()).toEqual([A, B].sort());
    expect(data.plans[B]!.value!.title).toBe('Local task');
    expect(data.imported).toBe(true);
    expect(await page.$('.account button:has-text("Import local events and tasks")')).toBeNull();
    await run.close();
  });

  it('a retried export sends the same request id and snapshot; another format makes a new one', async () => {
    const native = signedIn(workspace({ [A]: task('Plan') }));
    native.answerExports([
      () => {
        throw 'server_error';
      },
      () => {
        throw 'planner_export_too_large';
      },
      () => ({ ok: true }),
    ]);
    const run = await openPage(native.handler);
    const page = run.page;
    await page.click('button.sync');
    await page.click('[data-planner-export-open]');
    expect(await page.inputValue('[data-planner-export] input[type=email]')).toBe('ada@example.test');
    await page.fill('[data-planner-export] input[type=email]', '  bob@example.test ');
    await page.click('[data-planner-export] button[type=submit]');
    await expect.poll(() => page.textContent('.export-status')).toBe('Could not send the export. Try again.');
    await page.click('[data-planner-export] button[type=submit]');
    await expect
      .poll(() => page.textContent('.export-status'))
      .toBe('This export is too large for email. Save the backup to a file instead.');
    expect(native.exports).toHaveLength(2);
    expect(JSON.stringify(native.exports[1]!.body)).toBe(JSON.stringify(native.exports[0]!.body));
    const first = native.exports[0]!.body;
    expect(Object.keys(first)).toEqual(['recipient', 'format', 'requestId', 'backup']);
    expect(first).toMatchObject({ recipient: 'bob@example.test', format: 'csv' });
    expect(native.exports[0]!.owner).toBe('acct');

    await page.selectOption('[data-planner-export] select', 'json');
    await page.click('[data-planner-export] button[type=submit]');
    await expect.poll(() => page.textContent('.export-status')).toBe('Export emailed.');
    expect(native.exports[2]!.body).toMatchObject({ recipient: 'bob@example.test', format: 'json' });
    expect(native.exports[2]!.body.requestId).not.toBe(first.requestId);
    expect(await page.$('[data-planner-export]')).toBeNull();
    await run.close();
  });

  it('a confirmation in between keeps the pending export; opening the panel again forgets it', async () => {
    const native = signedIn(workspace({ [A]: task('Plan') }));
    const offline = () => {
      throw 'offline';
    };
    native.answerExports([offline, () => ({ ok: true }), offline]);
    const run = await openPage(native.handler);
    const page = run.page;
    await page.click('button.sync');
    await page.click('[data-planner-export-open]');
    await page.click('[data-planner-export] button[type=submit]');
    await expect.poll(() => page.textContent('.export-status')).toBe('Could not send the export. Try again.');
    // The sign-out question replaces the panel's body for a moment.
    await page.click('.account > button:text-is("Sign out")');
    await page.waitForSelector('.confirm');
    expect(await page.$('[data-planner-export]')).toBeNull();
    await page.click('.confirm button.plain');
    await page.waitForSelector('[data-planner-export]');
    expect(await page.textContent('.export-status')).toBe('Could not send the export. Try again.');
    await page.click('[data-planner-export] button[type=submit]');
    await expect.poll(() => page.textContent('.export-status')).toBe('Export emailed.');
    expect(native.exports).toHaveLength(2);
    expect(JSON.stringify(native.exports[1]!.body)).toBe(JSON.stringify(native.exports[0]!.body));

    // A failed attempt, then the panel closed and opened again: the form and the export are gone.
    await page.click('[data-planner-export-open]');
    await page.click('[data-planner-export] button[type=submit]');
    await expect.poll(() => native.exports.length).toBe(3);
    await expect.poll(() => page.textContent('.export-status')).toBe('Could not send the export. Try again.');
    await page.click('dialog.panel .close');
    await page.click('button.sync');
    await page.waitForSelector('[data-planner-export-open]');
    expect(await page.$('[data-planner-export]')).toBeNull();
    expect(await page.$('.export-status')).toBeNull();
    native.answerExports([() => ({ ok: true })]);
    await page.click('[data-planner-export-open]');
    await page.click('[data-planner-export] button[type=submit]');
    await expect.poll(() => native.exports.length).toBe(4);
    expect(native.exports[3]!.body.requestId).not.toBe(native.exports[2]!.body.requestId);
    await run.close();
  });
});
