// The note dialog's record writes: the derived title, saving and deleting inside a commit.
// Both re-check the stored record against the snapshot taken when the dialog opened.
import { codeError } from '../shell/errors';
import { fail } from '../model/errors';
import { newId } from '../model/ids';
import type { Note } from '../model/records';
import type { RichDocument } from '../model/document';
import { entryOf, stageEdit, type Workspace } from '../model/workspace';

export interface NoteForm {
  id: string; // empty for a new note
  snapshot: string; // the stored record's JSON text when the dialog opened
  title: string;
  body: string;
  document?: RichDocument;
}

const LINE_END = /[\r\n\u2028\u2029]/;

// The title field trimmed, else the first line of the trimmed body, trimmed again.
export function derivedTitle(title: string, body: string): string {
  const own = title.trim();
  if (own !== '') return own;
  return body.trim().split(LINE_END)[0]!.trim();
}

function checkSnapshot(workspace: Workspace, form: NoteForm): Note | undefined {
  if (form.id === '') return undefined;
  const stored = entryOf(workspace, form.id)?.value;
  if (JSON.stringify(stored) !== form.snapshot) fail('stale');
  return stored as Note;
}

// Returns the id saved under. Raises `invalid_input` for a blank note, `stale`, or what the
// record checks raise.
export function saveNote(workspace: Workspace, form: NoteForm, now: number = Date.now()): string {
  const title = derivedTitle(form.title, form.body);
  if (title === '') throw codeError('invalid_input');
  const stored = checkSnapshot(workspace, form);
  const id = form.id === '' ? newId() : form.id;
  stageEdit(workspace, id, {
    kind: 'note',
    title,
    body: form.body,
    ...(form.document ? { document: form.document } : {}),
    createdAt: stored?.createdAt ?? now,
    manualOrder: stored?.manualOrder ?? null,
  });
  return id;
}

export function deleteNote(workspace: Workspace, form: NoteForm): boolean {
  if (form.id === '') return false;
  checkSnapshot(workspace, form);
  stageEdit(workspace, form.id, null);
  return true;
}
