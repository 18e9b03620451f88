import { describe, expect, it } from 'vitest';
import { createGenerations } from '../../src/assistant/generation';
import { appendToNoteBody, assistantBody, contextItems, joinTranscript, speechLanguage } from '../../src/assistant/requests';
import { itemRows, SETTINGS_ID } from '../../src/model';
import { A, allDay, B, C, clean, item, task, workspaceOf } from '../model/fixtures';

describe('context items', () => {
  const workspace = workspaceOf(
    {
      [A]: clean(item({ title: 'Dentist' })),
      [B]: clean(task({ title: 'Undated', done: true })),
      [C]: clean(allDay('2025-03-09', { title: 'Trip' })),
    },
    'Europe/Berlin',
  );

  it('writes timed, undated and all-day rows with keys in order', () => {
    const items = contextItems(itemRows(workspace), true);
    expect(items.map((entry) => JSON.stringify(entry))).toEqual([
      `{"id":"${A}","kind":"event","title":"Dentist","date":"2025-03-04","time":"16:30","has_time":true,"is_done":false}`,
      `{"id":"${B}","kind":"todo","title":"Undated","time":null,"has_time":false,"is_done":true}`,
      `{"id":"${C}","kind":"event","title":"Trip","date":"2025-03-09","time":null,"has_time":false,"is_done":false}`,
    ]);
  });

  it('sends nothing without the switch and the first 40 rows with it', () => {
    const plans = Object.fromEntries(
      Array.from({ length: 55 }, (_, n) => [`00000000-0000-4000-8000-${String(n + 100).padStart(12, '0')}`, clean(task({ title: `T${n}` }))]),
    );
    const rows = itemRows(workspaceOf(plans));
    expect(contextItems(rows, false)).toEqual([]);
    const sent = contextItems(rows, true);
    expect(sent).toHaveLength(40);
    expect(sent.map((entry) => entry.id)).toEqual(rows.slice(0, 40).map((row) => row.id));
  });
});

describe('request bodies', () => {
  it('asks with the trimmed input, the zone and the time in UTC with milliseconds, keys in order', () => {
    const body = assistantBody({
      requestId: 'r1', input: '  lunch tomorrow \n', items: [], locale: 'de', zone: 'Europe/Berlin', now: Date.UTC(2025, 0, 2, 3, 4, 5, 6),
    });
    expect(JSON.stringify(body)).toBe(
      '{"requestId":"r1","input":"lunch tomorrow","items":[],"locale":"de","time_zone":"Europe/Berlin",' +
        '"now":"2025-01-02T03:04:05.006Z","capabilities":["todo_completion"]}',
    );
  });

  it("uses the device's zone name when no reference zone is set", () => {
    const body = assistantBody({ requestId: 'r', input: 'x', items: [], locale: 'en', zone: '', now: 0 });
    expect(body.time_zone).toBe(Intl.DateTimeFormat().resolvedOptions().timeZone);
    expect(body.time_zone).not.toBe('');
  });

  it.each([
    ['the dictation language when set', 'uk', 'uk'],
    ['the interface language when empty', '', 'fr'],
  ])('transcribes in %s', (_name, chosen, expected) => {
    const workspace = workspaceOf({ [SETTINGS_ID]: clean({ kind: 'settings', speechLanguage: chosen }) });
    expect(speechLanguage(workspace, 'fr')).toBe(expected);
  });
});

describe('transcripts and generations', () => {
  it.each([
    ['', 'hello', ' ', 'hello'],
    ['Lunch', 'with Ana', ' ', 'Lunch with Ana'],
  ])('joins %j and %j for the assistant', (existing, text, separator, expected) => {
    expect(joinTranscript(existing, text, separator)).toBe(expected);
  });

  it('starts a new line in a non-empty note body and takes an empty one as it is', () => {
    expect(appendToNoteBody('Groceries', 'Transcript')).toBe('Groceries\nTranscript');
    expect(appendToNoteBody('', 'Transcript')).toBe('Transcript');
  });

  it('leaves an older generation behind once a new one starts', () => {
    const generations = createGenerations();
    const first = generations.next();
    expect(generations.isCurrent(first)).toBe(true);
    const second = generations.next();
    expect(generations.isCurrent(first)).toBe(false);
    expect(generations.isCurrent(second)).toBe(true);
  });
});
