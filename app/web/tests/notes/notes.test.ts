// Notes as records: the content handed over by the editor, the derived title, saving and
// deleting under the snapshot, and staging and reading attachments.
import { describe, expect, it } from 'vitest';
import { emptyWorkspace, type Note, type RichDocument, type Workspace } from '../../src/model';
import { openNoteTarget, readAttachment, stageAttachments, type AttachmentHost } from '../../src/notes/attachments';
import { contentOf, documentFromText } from '../../src/notes/content';
import { deleteNote, derivedTitle, saveNote, type NoteForm } from '../../src/notes/note-form';
import { A, B, C } from '../model/fixtures';

const p = (...content: unknown[]) => (content.length ? { type: 'paragraph', content } : { type: 'paragraph' });
const text = (value: string, marks?: unknown[]) => (marks ? { type: 'text', text: value, marks } : { type: 'text', text: value });
const doc = (...content: unknown[]) => ({ type: 'doc', content });
const codeOf = (run: () => unknown) => {
  try {
    run();
  } catch (error) {
    return (error as Error).message;
  }
  return 'no error';
};

describe('contentOf', () => {
  it('keeps a note plain while its content is only lines of text', () => {
    expect(contentOf(doc(p(text('one')), p(), p(text('two'))), false)).toEqual({ body: 'one\n\ntwo' });
    expect(documentFromText('one\n\ntwo')).toEqual({ version: 1, doc: doc(p(text('one')), p(), p(text('two'))) });
  });

  it('gives the document once anything is formatted, or when the note had one', () => {
    const bold = doc(p(text('a '), text('b', [{ type: 'bold' }])));
    expect(contentOf(bold, false)).toEqual({ body: 'a b', document: { version: 1, doc: bold } });
    expect(contentOf(doc(p(text('x'))), true)).toEqual({ body: 'x', document: { version: 1, doc: doc(p(text('x'))) } });
  });

  it('rebuilds the toolkit form: link attributes beyond href and null list types are dropped', () => {
    const link = { type: 'link', attrs: { href: 'https://example.test/', target: '_blank', rel: 'noopener', class: null, title: null } };
    const list = { type: 'orderedList', attrs: { start: 1, type: null }, content: [{ type: 'listItem', content: [p(text('i'))] }] };
    expect(contentOf(doc(p(text('l', [link])), list), false).document).toEqual({
      version: 1,
      doc: doc(p(text('l', [{ type: 'link', attrs: { href: 'https://example.test/' } }])), {
        type: 'orderedList', attrs: { start: 1 }, content: [{ type: 'listItem', content: [p(text('i'))] }],
      }),
    });
  });

  it.each([
    ['a link the document refuses', doc(p(text('l', [{ type: 'link', attrs: { href: 'javascript:alert(1)' } }]))), 'invalid_document'],
    ['a heading of level 4', doc({ type: 'heading', attrs: { level: 4 } }), 'invalid_document'],
    ['text over the note limit', doc(p(text('x'.repeat(600_000)))), 'note_too_large'],
    ['multi-byte text over the limit in UTF-8 only', doc(p(text('é'.repeat(300_000)))), 'note_too_large'],
  ])('refuses %s', (_name, content, code) => {
    expect(codeOf(() => contentOf(content, false))).toBe(code);
  });
});

describe('derivedTitle', () => {
  it.each([
    ['  Own  ', 'body', 'Own'],
    ['', '\n\n  First line  \nsecond', 'First line'],
    ['   ', 'a\rb', 'a'],
    ['', 'one\u2028two', 'one'],
    ['', 'one\u2029two', 'one'],
    ['', '  \n \t ', ''],
  ])('title %j and body %j give %j', (title, body, expected) => {
    expect(derivedTitle(title, body)).toBe(expected);
  });
});

const noteForm = (fields: Partial<NoteForm> = {}): NoteForm => ({ id: '', snapshot: '', title: '', body: 'Body line', ...fields });
const storedNote = (fields: Partial<Note> = {}): Note => ({ kind: 'note', title: 'Old', body: 'old', createdAt: 1000, manualOrder: 4, ...fields });
const withNote = (note: Note): Workspace => ({ ...emptyWorkspace(), plans: { [A]: { rev: 2, base: note, value: note } } });

describe('saveNote and deleteNote', () => {
  it('saves a new note under a fresh id with the creation time and no order', () => {
    const workspace = emptyWorkspace();
    const id = saveNote(workspace, noteForm({ body: '\nGroceries\nmilk' }), 5000);
    expect(workspace.plans[id]!.value).toEqual({ kind: 'note', title: 'Groceries', body: '\nGroceries\nmilk', createdAt: 5000, manualOrder: null });
  });

  it('keeps the creation time and order of the edited note', () => {
    const note = storedNote();
    const workspace = withNote(note);
    const document = { version: 1, doc: doc(p(text('b', [{ type: 'bold' }]))) } as RichDocument;
    saveNote(workspace, noteForm({ id: A, snapshot: JSON.stringify(note), title: 'New', body: 'b', document }), 9999);
    expect(workspace.plans[A]!.value).toEqual({ kind: 'note', title: 'New', body: 'b', createdAt: 1000, manualOrder: 4, document });
  });

  it('refuses a blank note and a note changed since the dialog opened', () => {
    expect(codeOf(() => saveNote(emptyWorkspace(), noteForm({ title: ' ', body: ' \n ' })))).toBe('invalid_input');
    const workspace = withNote(storedNote());
    const snapshot = JSON.stringify(storedNote({ body: 'what the dialog saw' }));
    expect(codeOf(() => saveNote(workspace, noteForm({ id: A, snapshot })))).toBe('stale');
    expect(codeOf(() => deleteNote(workspace, noteForm({ id: A, snapshot })))).toBe('stale');
    expect(workspace.plans[A]!.value).toEqual(storedNote());
  });

  it('deletes the note it opened, and nothing for a new note', () => {
    const note = storedNote();
    const workspace = withNote(note);
    expect(deleteNote(workspace, noteForm())).toBe(false);
    expect(deleteNote(workspace, noteForm({ id: A, snapshot: JSON.stringify(note) }))).toBe(true);
    expect(workspace.plans[A]?.value ?? null).toBeNull();
  });
});

function fakeHost(owner: string, answers: Record<string, unknown> = {}) {
  let workspace = emptyWorkspace();
  let commits = 0;
  const calls: [string, unknown][] = [];
  const host: AttachmentHost = {
    owner: () => owner,
    commit: async (mutate) => {
      const draft = structuredClone(workspace);
      if (mutate(draft) === false) return false;
      workspace = draft;
      commits += 1;
      return true;
    },
    workspace: () => workspace,
    request: async (action, body) => {
      calls.push([action, body]);
      return answers[action];
    },
    invoke: async (command, args) => {
      calls.push([command, args]);
      return null;
    },
  };
  return { host, calls, workspace: () => workspace, commits: () => commits };
}

describe('staging and reading attachments', () => {
  it('refuses a guest and commits a signed-in user\'s files under their ids, all in one commit', async () => {
    const guest = fakeHost('local');
    await expect(stageAttachments(guest.host, [{ id: A, name: 'a.png', image: true, data: 'iVBOR' }])).rejects.toThrow('note_account_required');
    expect(guest.workspace().assets).toBeUndefined();
    const user = fakeHost('owner-1');
    await stageAttachments(user.host, [{ id: A, name: 'a.png', image: true, data: 'iVBORw0=' }]);
    const commits = user.commits();
    await stageAttachments(user.host, [{ id: B, name: 'b.txt', image: false, data: 'YQ==' }, { id: C, name: 'c.txt', image: false, data: 'Yg==' }]);
    expect(user.commits()).toBe(commits + 1);
    expect(user.workspace().assets).toEqual({
      [A]: { id: A, name: 'a.png', image: true, data: 'iVBORw0=' },
      [B]: { id: B, name: 'b.txt', image: false, data: 'YQ==' },
      [C]: { id: C, name: 'c.txt', image: false, data: 'Yg==' },
    });
  });

  it.each([
    [true, 'iVBORw0KGgo=', 'image/png'],
    [true, '/9j/4AAQ', 'image/jpeg'],
    [true, 'R0lGODlh', 'image/gif'],
    [true, 'UklGRg==', 'image/webp'],
    [false, 'iVBORw0KGgo=', 'application/octet-stream'],
  ])('reads a staged attachment (photo %s, data %s) as %s', async (image, data, mime) => {
    const user = fakeHost('owner-1');
    await stageAttachments(user.host, [{ id: A, name: 'n', image, data }]);
    expect(await readAttachment(user.host, A)).toEqual({ name: 'n', data, mime });
    expect(user.calls).toEqual([]);
  });

  it('asks the service for an attachment that is not staged here', async () => {
    const user = fakeHost('owner-1', { note_file_read: { name: 'far.pdf', data: 'JVBE', mime: 'application/pdf' } });
    expect(await readAttachment(user.host, B)).toEqual({ name: 'far.pdf', data: 'JVBE', mime: 'application/pdf' });
    expect(user.calls).toEqual([['note_file_read', { id: B }]]);
    await expect(readAttachment(fakeHost('owner-1', { note_file_read: { ok: true } }).host, B)).rejects.toThrow('unexpected_response');
  });

  it('opens a link as it is and an attachment at its download address on the API host', async () => {
    const user = fakeHost('owner-1');
    await openNoteTarget(user.host, 'https://example.test/page', false);
    await openNoteTarget(user.host, B, true);
    expect(user.calls).toEqual([
      ['open_note_link', { owner: 'owner-1', link: 'https://example.test/page' }],
      ['open_note_link', { owner: 'owner-1', link: `https://api.mirabont.example/account/files/${B}?download` }],
    ]);
  });
});
