// The bodies of the two metered backend actions: `transcribe` (a recorded clip) and
// `assistant` (a request with optional context). Pure: the caller passes the clock, the
// ids and the rows, so the key order and the limits can be checked without a page.
import { settingsOf, type ItemRow, type Workspace } from '../model';

export const CONTEXT_LIMIT = 40;
export const INPUT_LIMIT = 1800;

export interface ContextItem {
  id: string;
  kind: 'event' | 'todo';
  title: string;
  date?: string;
  time: string | null;
  has_time: boolean;
  is_done: boolean;
}

// One row as the service reads it; `date` is left out for an undated item.
export function contextItem(row: ItemRow): ContextItem {
  const { item } = row;
  const timed = item.hasTime && item.when !== null;
  return {
    id: row.id,
    kind: item.kind,
    title: item.title,
    ...(item.when !== null ? { date: item.when.slice(0, 10) } : {}),
    time: timed ? item.when!.slice(11, 16) : null,
    has_time: timed,
    is_done: item.done,
  };
}

export function contextItems(rows: ItemRow[], include: boolean): ContextItem[] {
  return include ? rows.slice(0, CONTEXT_LIMIT).map(contextItem) : [];
}

// The settings' dictation language wins over the interface language.
export function speechLanguage(workspace: Workspace, locale: string): string {
  const chosen = settingsOf(workspace).speechLanguage;
  return typeof chosen === 'string' && chosen !== '' ? chosen : locale;
}

export function transcribeBody(requestId: string, pcm: string, language: string) {
  return { requestId, pcm, language };
}

export function assistantBody(parts: {
  requestId: string;
  input: string;
  items: ContextItem[];
  locale: string;
  zone: string;
  now: number;
}) {
  return {
    requestId: parts.requestId,
    input: parts.input.trim(),
    items: parts.items,
    locale: parts.locale,
    time_zone: parts.zone !== '' ? parts.zone : Intl.DateTimeFormat().resolvedOptions().timeZone,
    now: new Date(parts.now).toISOString(),
    capabilities: ['todo_completion'],
  };
}

// A transcript joins a non-empty text after `separator` (a blank for the assistant's input,
// a line break for a note body).
export function joinTranscript(existing: string, text: string, separator: string): string {
  return existing === '' ? text : existing + separator + text;
}

// For the note editor's recorder mode: a transcript starts a new line of the body.
export function appendToNoteBody(body: string, transcript: string): string {
  return joinTranscript(body, transcript, '\n');
}
