// The assistant panel and the recorder in Chromium against a stand-in native side that
// records clips of silence and answers the assistant and transcription actions.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Item, Workspace } from '../../src/model';
import { A, clean, item, workspaceOf } from '../model/fixtures';
import { memoryStore, microphone, openPage, serviceSide, startHarness, stopHarness } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

// A tenth of a second of 16-bit silence at 16 kHz.
const SILENCE = Buffer.alloc(3200).toString('base64');
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const WALLET = { id: 'w1', remaining: 1000, limit: 5000, resetsAt: 0, renewsAt: 0, plan: null, store: null };

type Answer = (body: Record<string, unknown>) => unknown;

function nativeSide(answers: Record<string, Answer>) {
  const store = memoryStore({ owner: 'acct-1', email: 'ada@example.test' });
  store.state.data = workspaceOf({ [A]: clean(item({ title: 'Dentist', at: Date.UTC(2025, 2, 4, 15, 30) })) }, 'UTC');
  store.state.version = 1;
  const mic = microphone(SILENCE);
  const { requests, handler } = serviceSide(store, mic, (action, body) => {
    if (answers[action]) return answers[action]!(body);
    if (action === 'catalog') return {};
    if (action === 'sync_full') return { enabled: false };
    throw 'service_unavailable';
  });
  return {
    store,
    requests,
    get stops() {
      return mic.stops;
    },
    handler,
  };
}

const usage = (run: Awaited<ReturnType<typeof openPage>>) =>
  run.calls
    .filter((c) => c.command === 'report_usage')
    .flatMap((c) => (c.args.batch as { events: { event: string; target?: string; reason?: string }[] }).events)
    .map((e) => [e.event, e.target, e.reason].filter(Boolean).join(':'));
const stored = (side: ReturnType<typeof nativeSide>) => (side.store.state.data as Workspace).plans[A]?.value as Item;

async function openAssistant(page: Page) {
  await page.waitForSelector('.voice-orb');
  await page.click('.voice-orb');
  await page.waitForSelector('dialog[open][data-kind=voice] textarea');
}

describe('assistant', () => {
  it('asks with the context and applies a reviewed change through the editor', async () => {
    const side = nativeSide({
      assistant: () => ({
        reply: 'Moved it to the evening.',
        proposals: [{ tool: 'edit_event', arguments: { target_id: A, time: '18:00' } }],
        wallet: WALLET,
      }),
    });
    const run = await openPage(side.handler);
    const { page } = run;
    await openAssistant(page);
    expect(await page.getAttribute('.voice-orb', 'aria-label')).toBe('AI assistant');
    expect(await page.textContent('dialog[open] #panel-title')).toBe('AI assistant');
    expect(await page.isDisabled('[data-ask]')).toBe(true);
    await page.fill('dialog[open] textarea', '  Move the dentist to 6 PM ');
    await page.check('dialog[open] input[type=checkbox]');
    await page.click('[data-ask]');
    await page.waitForSelector('.assistant-reply');
    expect(await page.textContent('.assistant-reply')).toBe('Moved it to the evening.');

    const sent = side.requests.find((r) => r.action === 'assistant')!.body;
    expect(Object.keys(sent)).toEqual(['requestId', 'input', 'items', 'locale', 'time_zone', 'now', 'capabilities']);
    expect(sent).toMatchObject({
      input: 'Move the dentist to 6 PM',
      items: [{ id: A, kind: 'event', title: 'Dentist', date: '2025-03-04', time: '15:30', has_time: true, is_done: false }],
      locale: 'en',
      time_zone: 'UTC',
      capabilities: ['todo_completion'],
    });
    expect(sent.requestId).toMatch(UUID);
    expect(sent.now).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
    // The draft stays after the answer.
    expect(await page.inputValue('dialog[open] textarea')).toBe('  Move the dentist to 6 PM ');

    expect((await page.textContent('[data-proposal="0"]'))?.trim()).toBe('Review change Dentist');
    await page.click('[data-proposal="0"]');
    await page.waitForSelector('dialog[open][data-kind=edit] form.plan-editor');
    expect(await page.inputValue('form.plan-editor input[type=datetime-local]')).toBe('2025-03-04T18:00');
    await page.click('form.plan-editor button[type=submit]');
    await page.waitForSelector('dialog:not([open])', { state: 'attached' });
    await expect.poll(() => stored(side).at).toBe(Date.UTC(2025, 2, 4, 18));
    expect(stored(side).title).toBe('Dentist');
    expect(usage(run)).toEqual(expect.arrayContaining(['assistant_open', 'assistant_start', 'assistant_success']));
    expect(usage(run).some((e) => e.startsWith('editor_') || e.startsWith('save_'))).toBe(false);
    await run.close();
  });

  it('shows "Calendar changed. Please ask again." when a sync changed the target after the request', async () => {
    let release: () => void = () => undefined;
    const synced = new Promise<void>((resolve) => (release = resolve));
    let exchanges = 0;
    const side = nativeSide({
      assistant: () => ({ reply: 'Deleting it.', proposals: [{ tool: 'delete_event', arguments: { target_id: A } }], wallet: WALLET }),
      // The first exchange waits until the request was answered, then brings another
      // device's change of the same event.
      sync_full: async () => {
        exchanges += 1;
        if (exchanges > 1) return { enabled: true, cursor: 5, rows: [], conflicts: [] };
        await synced;
        const remote = item({ title: 'Dentist (moved)', at: Date.UTC(2025, 2, 5, 9) });
        return { enabled: true, cursor: 5, rows: [{ id: A, rev: 4, value: remote }], conflicts: [] };
      },
    });
    const run = await openPage(side.handler);
    const { page } = run;
    await openAssistant(page);
    await page.fill('dialog[open] textarea', 'Delete the dentist');
    await page.click('[data-ask]');
    await page.waitForSelector('[data-proposal="0"]');
    expect((await page.textContent('[data-proposal="0"]'))?.trim()).toBe('Review deletion Dentist');
    release();
    await expect.poll(() => stored(side)?.title).toBe('Dentist (moved)');
    await page.click('[data-proposal="0"]');
    await page.waitForSelector('dialog[open] p.alert');
    expect(await page.textContent('dialog[open] p.alert')).toBe('Calendar changed. Please ask again.');
    expect(await page.getAttribute('dialog[open]', 'data-kind')).toBe('voice');
    expect(stored(side).title).toBe('Dentist (moved)');
    await run.close();
  });

  it('an answer without a wallet leaves no balance, and a malformed proposal keeps its button', async () => {
    const side = nativeSide({
      wallet: () => ({ ...WALLET, id: 'acct-1' }),
      assistant: () => ({
        reply: 'Here you go.',
        proposals: [{ tool: 'add_event', arguments: { title: 'Run', date: '2025-03-05' } }, 'garbage', { tool: 7 }],
      }),
    });
    const run = await openPage(side.handler);
    const { page } = run;
    await openAssistant(page);
    await page.waitForSelector('dialog[open] [data-plans]:has-text("1,000 tokens left")');
    await page.fill('dialog[open] textarea', 'Add a run tomorrow');
    await page.click('[data-ask]');
    await page.waitForSelector('.assistant-reply');
    await page.waitForSelector('dialog[open] [data-plans]:has-text("Could not check your subscription.")');
    expect(await page.textContent('dialog[open] [data-plans]')).not.toContain('tokens left');
    const buttons = await page.$$eval('[data-proposal]', (all) => all.map((b) => b.textContent?.trim()));
    expect(buttons).toEqual(['Review change Run', 'Review change', 'Review change']);
    for (const index of [1, 2]) {
      await page.click(`[data-proposal="${index}"]`);
      await page.waitForSelector('dialog[open] p.alert');
      expect(await page.textContent('dialog[open] p.alert')).toBe('Calendar changed. Please ask again.');
      expect(await page.getAttribute('dialog[open]', 'data-kind')).toBe('voice');
    }
    // The well-formed one still opens in the editor.
    await page.click('[data-proposal="0"]');
    await page.waitForSelector('dialog[open][data-kind=edit] form.plan-editor');
    expect(await page.inputValue('form.plan-editor input[type=text]')).toBe('Run');
    await run.close();
  });

  it('keeps the draft when the account has not enough tokens', async () => {
    const side = nativeSide({
      assistant: () => {
        throw 'insufficient_tokens';
      },
    });
    const run = await openPage(side.handler);
    const { page } = run;
    await openAssistant(page);
    await page.fill('dialog[open] textarea', 'Plan my week');
    await page.click('[data-ask]');
    // The refusal opens the plans dialog with its notice; the assistant keeps the draft.
    await page.waitForSelector('dialog.plans[open] p.notice[role=status]');
    expect(await page.textContent('dialog.plans p.notice')).toBe('Not enough tokens.');
    expect(await page.inputValue('dialog.panel textarea')).toBe('Plan my week');
    await expect.poll(() => usage(run)).toContain('assistant_failure:insufficient_tokens');
    await run.close();
  });

  it('offers only sign-in while signed out', async () => {
    const run = await openPage(memoryStore().handler);
    const { page } = run;
    await page.click('.voice-orb');
    await page.waitForSelector('dialog[open][data-kind=voice] .assistant');
    expect(await page.textContent('dialog[open] .assistant')).toContain('Sign in to use dictation and the AI assistant.');
    expect(await page.$('dialog[open] textarea')).toBeNull();
    await page.click('dialog[open] .assistant button.primary');
    await page.waitForSelector('dialog[open][data-kind=phone]');
    await run.close();
  });
});

describe('recorder', () => {
  it('records a clip, retries its transcription with the same request id and appends the text', async () => {
    let attempts = 0;
    const side = nativeSide({
      transcribe: () => {
        attempts += 1;
        if (attempts === 1) throw 'offline';
        return { text: 'with Ana at noon', wallet: WALLET };
      },
    });
    const run = await openPage(side.handler);
    const { page } = run;
    await openAssistant(page);
    await page.fill('dialog[open] textarea', 'Lunch');
    await page.click('[data-record-button]');
    await page.waitForSelector('[data-record-button]:has-text("Stop")');
    expect(await page.isDisabled('[data-ask]')).toBe(true);
    await page.click('[data-record-button]');
    await page.waitForSelector('[data-send-clip]');

    await page.click('[data-send-clip]');
    await page.waitForSelector('dialog[open] p.alert');
    expect(await page.$('[data-send-clip]')).not.toBeNull();
    await page.click('[data-send-clip]');
    await page.waitForFunction(() => document.querySelector('[data-send-clip]') === null);
    expect(await page.inputValue('dialog[open] textarea')).toBe('Lunch with Ana at noon');

    const sent = side.requests.filter((r) => r.action === 'transcribe').map((r) => r.body);
    expect(sent).toHaveLength(2);
    expect(sent[0]).toEqual({ requestId: expect.stringMatching(UUID), pcm: SILENCE, language: 'en' });
    expect(sent[1]).toEqual(sent[0]);
    await expect.poll(() => usage(run)).toEqual(
      expect.arrayContaining(['record_start', 'record_success', 'transcribe_start', 'transcribe_failure:network', 'transcribe_success']),
    );

    // A new recording is a new request.
    await page.click('[data-record-button]');
    await page.waitForSelector('[data-record-button]:has-text("Stop")');
    await page.click('[data-record-button]');
    await page.click('[data-send-clip]');
    await page.waitForFunction(() => document.querySelector('[data-send-clip]') === null);
    const third = side.requests.filter((r) => r.action === 'transcribe')[2]!.body;
    expect(third.requestId).not.toBe(sent[0]!.requestId);
    await run.close();
  });

  it('an empty transcript says no speech was detected and leaves the draft alone', async () => {
    const side = nativeSide({ transcribe: () => ({ text: '', wallet: WALLET }) });
    const run = await openPage(side.handler);
    const { page } = run;
    await openAssistant(page);
    await page.fill('dialog[open] textarea', 'Lunch');
    await page.click('[data-record-button]');
    await page.waitForSelector('[data-record-button]:has-text("Stop")');
    await page.click('[data-record-button]');
    await page.click('[data-send-clip]');
    await page.waitForSelector('dialog[open] p.alert');
    expect(await page.textContent('dialog[open] p.alert')).toBe('No speech detected.');
    expect(await page.inputValue('dialog[open] textarea')).toBe('Lunch');
    expect(await page.$('[data-send-clip]')).toBeNull();
    await expect.poll(() => usage(run)).toContain('transcribe_failure:empty');
    await run.close();
  });

  it('counts whole seconds while recording and stops counting at 30', async () => {
    const side = nativeSide({});
    const run = await openPage(side.handler);
    const { page } = run;
    await openAssistant(page);
    await page.clock.install();
    await page.click('[data-record-button]');
    await page.waitForSelector('[data-record-button]:has-text("Stop")');
    await page.clock.runFor(3000);
    await expect.poll(() => page.textContent('[data-record-button]')).toBe('Stop · 3s');
    await page.clock.runFor(45_000);
    await expect.poll(() => page.textContent('[data-record-button]')).toBe('Stop · 30s');
    await page.click('[data-record-button]');
    await page.waitForSelector('[data-send-clip]');
    expect(await page.textContent('[data-record-button]')).toBe('Record');
    await run.close();
  });

  it('closing the panel while recording stops it, records a cancel and drops its clip', async () => {
    const side = nativeSide({});
    const run = await openPage(side.handler);
    const { page } = run;
    await openAssistant(page);
    await page.click('[data-record-button]');
    await page.waitForSelector('[data-record-button]:has-text("Stop")');
    await page.keyboard.press('Escape');
    await page.waitForSelector('dialog:not([open])', { state: 'attached' });
    await expect.poll(() => side.stops).toBe(1);
    await openAssistant(page);
    expect(await page.textContent('[data-record-button]')).toBe('Record');
    expect(await page.$('[data-send-clip]')).toBeNull();
    await expect.poll(() => usage(run)).toContain('record_failure:cancelled');
    expect(usage(run)).not.toContain('record_success');
    await run.close();
  });

  it.each([
    ['microphone_denied', 'permission'],
    ['too_short', 'empty'],
    ['no_microphone', 'unavailable'],
    ['recording_failed', 'unknown'],
  ])('a %s recording shows the microphone hint and records %s', async (code, reason) => {
    const side = nativeSide({});
    const handler = (command: string, args: Record<string, unknown>) => {
      if (command === 'capture') throw code;
      return side.handler(command, args);
    };
    const run = await openPage(handler);
    const { page } = run;
    await openAssistant(page);
    await page.click('[data-record-button]');
    await page.waitForSelector('dialog[open] p.alert');
    expect(await page.textContent('dialog[open] p.alert')).toBe('Check microphone access and try a longer recording.');
    expect(await page.textContent('[data-record-button]')).toBe('Record');
    await expect.poll(() => usage(run)).toContain(`record_failure:${reason}`);
    await run.close();
  });
});
