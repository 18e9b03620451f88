// Notes for the backup and package tests: a plain note and a rich one with a photo.
import type { Note, RichDocument } from '../../src/model';

export const PHOTO = '11111111-1111-4111-8111-111111111111';
export const FILE = '22222222-2222-4222-8222-222222222222';

export function plainNote(fields: Partial<Note> = {}): Note {
  return { kind: 'note', title: 'Groceries', body: 'milk', createdAt: 1700000000000, manualOrder: null, ...fields };
}

export function paragraph(text: string) {
  return { type: 'paragraph', content: [{ type: 'text', text }] };
}

// A document with the given text, then a photo and a file (either may be left out).
export function richDocument(text: string, attachments: { photo?: string; file?: string } = {}): RichDocument {
  const content: RichDocument['doc']['content'] = [paragraph(text)];
  if (attachments.photo) content.push({ type: 'image', attrs: { assetId: attachments.photo, name: 'beach.png' } });
  if (attachments.file) content.push({ type: 'fileAttachment', attrs: { assetId: attachments.file, name: 'plan.pdf' } });
  return { version: 1, doc: { type: 'doc', content } };
}

export function richNote(text: string, attachments: { photo?: string; file?: string } = { photo: PHOTO }): Note {
  const document = richDocument(text, attachments);
  const names = [text, attachments.photo && 'beach.png', attachments.file && 'plan.pdf'].filter(Boolean);
  return { kind: 'note', title: 'Trip', body: names.join('\n'), createdAt: 1700000000000, manualOrder: 3, document };
}
