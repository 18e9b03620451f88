// E-mailing a PDF of a stored note to the account's address. The service renders the PDF from
// the content sent here; unsaved changes in the dialog are not part of it. The request id
// belongs to the content: a retry of the same note as stored sends the same id, so the service
// can recognise the repeat, and any change of the note (or of the account) makes a new one.
import { dateFormat, type LanguageCode } from '../i18n';
import { newId } from '../model/ids';
import type { RichDocument } from '../model/document';
import type { Note } from '../model/records';
import { knownZone } from '../model/zones';
import { codeError } from '../shell/errors';

export const PDF_SIGN_IN = 'Sign in to email a PDF.';
export const PDF_SENT = 'PDF sent to your account email.';
export const PDF_FAILED = 'Could not email the PDF. Try again.';

export interface PdfContent {
  title: string;
  body: string;
  document?: RichDocument;
  date: string;
  language: LanguageCode;
}

// `zone` is the reference time zone, or empty for the device's; a zone the platform does not
// know (any text can arrive by sync or restore) dates the note in the device's zone.
export function pdfContent(note: Note, language: LanguageCode, zone = ''): PdfContent {
  const timeZone = knownZone(zone);
  const date =
    note.createdAt > 0
      ? dateFormat(language, { dateStyle: 'medium', timeStyle: 'short', ...(timeZone ? { timeZone } : {}) }).format(note.createdAt)
      : '';
  return {
    title: note.title,
    body: note.body,
    ...(note.document ? { document: note.document } : {}),
    date,
    language,
  };
}

// The request id of the last content that was not sent yet; kept for the page's life.
export interface PdfRequestMemory {
  key: string;
  requestId: string;
}

export function pdfRequestId(memory: PdfRequestMemory, owner: string, noteId: string, content: PdfContent): string {
  const key = JSON.stringify([owner, noteId, content]);
  if (key !== memory.key) {
    memory.key = key;
    memory.requestId = newId();
  }
  return memory.requestId;
}

export type PdfOutcome = 'sent' | 'plans' | 'sign_in' | 'failed' | 'dropped';

export interface PdfDeps {
  owner: () => string;
  request: (action: string, body: unknown) => Promise<unknown>;
  memory: PdfRequestMemory;
}

const isOk = (answer: unknown) => (answer as { ok?: unknown } | null)?.ok === true;

// Asks for access, then sends. What the user is shown follows from the outcome; `dropped`
// (the account changed meanwhile) shows nothing.
export async function sendNotePdf(deps: PdfDeps, noteId: string, content: PdfContent): Promise<PdfOutcome> {
  const owner = deps.owner();
  try {
    const access = await deps.request('note_pdf_access', {});
    if (deps.owner() !== owner) return 'dropped';
    if (!isOk(access)) throw codeError('unexpected_response');
    const requestId = pdfRequestId(deps.memory, owner, noteId, content);
    const answer = await deps.request('note_pdf_email', { ...content, requestId });
    if (deps.owner() !== owner) return 'dropped';
    if (!isOk(answer)) throw codeError('unexpected_response');
    deps.memory.key = '';
    deps.memory.requestId = '';
    return 'sent';
  } catch (error) {
    if (deps.owner() !== owner) return 'dropped';
    // Exact tests: the service's bare codes only.
    if (error === 'subscription_required') return 'plans';
    if (error === 'note_account_required' || error === 'unauthorized') return 'sign_in';
    return 'failed';
  }
}
