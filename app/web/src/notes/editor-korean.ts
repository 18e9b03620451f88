// The note editor's own small Korean table, for an editor made without the page's lookup. The
// page always passes its lookup, so its main tables serve the editor too; this table is taken
// from the main Korean one so that the two can never disagree.
import { interpolate, noteEditorKeys, type MessageParams } from '../i18n';
import { ko } from '../i18n/tables/ko';

export type NoteEditorKey = (typeof noteEditorKeys)[number];

export const noteEditorKorean: Readonly<Record<NoteEditorKey, string>> = Object.freeze(
  Object.fromEntries(noteEditorKeys.map((key) => [key, ko[key]])) as Record<NoteEditorKey, string>,
);

const isKorean = (language: string | undefined) => (language ?? '').toLowerCase().split(/[-_]/)[0] === 'ko';

// The editor's lookup without the page's: Korean for a Korean interface, else the English key.
export function noteEditorText(language: string | undefined): (key: string, params?: MessageParams) => string {
  const table: Readonly<Record<string, string>> | null = isKorean(language) ? noteEditorKorean : null;
  return (key, params) => interpolate(table && Object.hasOwn(table, key) ? table[key]! : key, params);
}
