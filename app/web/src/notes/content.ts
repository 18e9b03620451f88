// Between the editor's content and a note: the plain-text document of a body, and what one
// change of the editor's content hands to the dialog. A note stays plain (no document) while
// its content says nothing that its plain text would not.
import { codeError } from '../shell/errors';
import { documentToText, validateDocument, type DocNode, type RichDocument } from '../model/document';
import { NOTE_LIMIT_BYTES, utf8Length } from './limits';

export function documentFromText(text: string): RichDocument {
  const content: DocNode[] = text.split('\n').map((line) =>
    line === '' ? { type: 'paragraph' } : { type: 'paragraph', content: [{ type: 'text', text: line }] },
  );
  return { version: 1, doc: { type: 'doc', content } };
}

export interface NoteContent {
  body: string;
  document?: RichDocument;
}

// Raises `invalid_document` or `note_too_large`.
export function contentOf(doc: unknown, hadDocument: boolean): NoteContent {
  const document = validateDocument({ version: 1, doc });
  const body = documentToText(document);
  if (utf8Length(JSON.stringify({ body, document })) > NOTE_LIMIT_BYTES) throw codeError('note_too_large');
  const rich = JSON.stringify(document) !== JSON.stringify(documentFromText(body));
  return rich || hadDocument ? { body, document } : { body };
}
