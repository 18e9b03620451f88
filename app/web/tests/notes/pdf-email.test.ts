// The PDF e-mail of a note: its content, the request id that belongs to the content, and what
// each answer of the service leads to, including an account that changed meanwhile.
import { describe, expect, it } from 'vitest';
import type { Note } from '../../src/model';
import { pdfContent, sendNotePdf, type PdfRequestMemory } from '../../src/notes/pdf-email';
import { plainNote, richNote } from '../backup/fixtures';
import { A, B } from '../model/fixtures';

// 23:30 UTC: already the next day in Seoul.
const LATE = Date.UTC(2026, 2, 14, 23, 30);

describe('pdfContent', () => {
  it.each<[string, Note, string, Record<string, unknown>]>([
    ['a plain note has no document', plainNote({ createdAt: LATE }), '', { title: 'Groceries', body: 'milk', language: 'en' }],
    ['no date before the epoch', plainNote({ createdAt: -1 }), '', { date: '' }],
    ['no date at 0', plainNote({ createdAt: 0 }), '', { date: '' }],
    ['the date in the reference zone', plainNote({ createdAt: LATE }), 'Asia/Seoul', { date: expect.stringMatching(/Mar 15, 2026/) }],
    ['the date in another zone', plainNote({ createdAt: LATE }), 'UTC', { date: expect.stringMatching(/Mar 14, 2026.*11:30/) }],
  ])('%s', (_, note, zone, expected) => {
    const content = pdfContent(note, 'en', zone);
    expect(content).toMatchObject(expected);
    expect('document' in content).toBe(false);
  });

  // Any text up to 128 characters can arrive as the zone by sync or restore.
  it.each(['Nowhere/Atlantis', 'not a zone', 'Europe/'])('dates the note in the device zone when the zone %j is unknown', (zone) => {
    const note = plainNote({ createdAt: LATE });
    const content = pdfContent(note, 'en', zone);
    expect(content.date).not.toBe('');
    expect(content.date).toBe(pdfContent(note, 'en', '').date);
  });

  it('keeps a rich note document and lists the fields in order', () => {
    const note = richNote('sun');
    const content = pdfContent(note, 'ko', 'UTC');
    expect(Object.keys(content)).toEqual(['title', 'body', 'document', 'date', 'language']);
    expect(content.document).toEqual(note.document);
    expect(content.language).toBe('ko');
  });
});

type Step = () => unknown;

// A service whose two actions answer from the given steps, and an owner that a step may change.
function service(access: Step, email: Step) {
  const state = { owner: 'acct-1', emails: [] as Record<string, unknown>[] };
  const deps = {
    owner: () => state.owner,
    memory: { key: '', requestId: '' } as PdfRequestMemory,
    request: async (action: string, body: unknown) => {
      if (action === 'note_pdf_access') return access();
      state.emails.push(body as Record<string, unknown>);
      return email();
    },
  };
  return { state, deps };
}

const fail = (error: unknown) => () => Promise.reject(error);
const ok = () => ({ ok: true });

describe('sendNotePdf', () => {
  const content = pdfContent(plainNote(), 'en');

  it.each<[string, Step, Step, string, number]>([
    ['success', ok, ok, 'sent', 1],
    ['no subscription', fail('subscription_required'), ok, 'plans', 0],
    ['an expired session at access', fail('unauthorized'), ok, 'sign_in', 0],
    ['an account needed for the e-mail', ok, fail('note_account_required'), 'sign_in', 1],
    ['access answered without ok', () => ({ ok: 'yes' }), ok, 'failed', 0],
    ['an e-mail answered without ok', ok, () => null, 'failed', 1],
    ['no tokens', ok, fail('insufficient_tokens'), 'failed', 1],
    ['a page error naming the code', fail(new Error('subscription_required')), ok, 'failed', 0],
  ])('%s gives %s', async (_, access, email, outcome, emails) => {
    const { state, deps } = service(access, email);
    expect(await sendNotePdf(deps, A, content)).toBe(outcome);
    expect(state.emails).toHaveLength(emails);
  });

  // The answer after which the account is another one.
  const switching = (answer: Step): Step => () => {
    made.state.owner = 'acct-2';
    return answer();
  };
  let made = service(ok, ok);
  it.each<[string, Step, Step, number]>([
    ['during access', switching(ok), ok, 0],
    ['during a refused access', switching(fail('subscription_required')), ok, 0],
    ['during a failed e-mail', ok, switching(fail('offline')), 1],
    ['during a sent e-mail', ok, switching(ok), 1],
  ])('an account that changed %s drops the outcome', async (_, access, email, emails) => {
    made = service(access, email);
    expect(await sendNotePdf(made.deps, A, content)).toBe('dropped');
    expect(made.state.emails).toHaveLength(emails);
  });

  it('sends the same request id until the content, the note or the account differs, and forgets it once sent', async () => {
    let answer: Step = fail('offline');
    const { state, deps } = service(ok, () => answer());
    const ids = async (noteId: string, sent: typeof content) => {
      await sendNotePdf(deps, noteId, sent);
      return state.emails.at(-1)!.requestId;
    };
    const first = await ids(A, content);
    expect(await ids(A, { ...content })).toBe(first);
    const edited = await ids(A, { ...content, body: 'milk and eggs' });
    expect(edited).not.toBe(first);
    const other = await ids(B, { ...content, body: 'milk and eggs' });
    expect(other).not.toBe(edited);
    state.owner = 'acct-2';
    const account = await ids(B, { ...content, body: 'milk and eggs' });
    expect(account).not.toBe(other);
    answer = ok;
    expect(await ids(B, { ...content, body: 'milk and eggs' })).toBe(account);
    expect(await ids(B, { ...content, body: 'milk and eggs' })).not.toBe(account);
    expect(state.emails.map((body) => Object.keys(body))).toContainEqual(['title', 'body', 'date', 'language', 'requestId']);
  });
});
