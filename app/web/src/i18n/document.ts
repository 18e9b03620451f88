// The document side of the language: `lang` and `dir` on the root element, and following the
// device's languages. Both take the document or window so they work on stand-ins in tests.
import type { LanguageCode } from './languages';

export type TextDirection = 'ltr' | 'rtl';

export function textDirection(code: LanguageCode): TextDirection {
  return code === 'ar' ? 'rtl' : 'ltr';
}

// The direction of a field holding the user's own text: the page's while it is empty, so the
// placeholder reads from the page's side, then the text's own (dir=auto), so a Latin title in
// an Arabic page keeps its brackets and quotes where they were typed.
export function typedDirection(text: string): 'auto' | undefined {
  return text === '' ? undefined : 'auto';
}

// Languages written right to left, by their primary subtag.
const RIGHT_TO_LEFT = new Set(['ar', 'arc', 'ckb', 'dv', 'fa', 'he', 'iw', 'ks', 'ps', 'sd', 'syr', 'ug', 'ur', 'yi']);

// The direction of a date or time field. The engine writes its digits and separators in the
// device's locale (the window's `navigator.language`), whatever the page's language, and reads
// them in that locale's direction: forced the other way, an Arabic locale's field is garbled,
// and a Latin one in an Arabic page reads 10:00 as 00:10.
export function formattedFieldDirection(deviceLocale: string | undefined): TextDirection {
  const primary = (deviceLocale ?? '').split(/[-_@.]/)[0]!.toLowerCase();
  return RIGHT_TO_LEFT.has(primary) ? 'rtl' : 'ltr';
}

export interface LanguageDocument {
  readonly documentElement: { lang: string; dir: string };
}

export function applyDocumentLanguage(doc: LanguageDocument, code: LanguageCode): void {
  doc.documentElement.lang = code;
  doc.documentElement.dir = textDirection(code);
}

export interface LanguageWindow {
  readonly navigator: { readonly languages?: readonly string[] };
  addEventListener(type: 'languagechange', listener: () => void): void;
  removeEventListener(type: 'languagechange', listener: () => void): void;
}

export function deviceLanguages(win: LanguageWindow): readonly string[] {
  return [...(win.navigator.languages ?? [])];
}

// Calls `onChange` with the fresh device list on every `languagechange`; answers the function
// that stops listening.
export function watchDeviceLanguages(
  win: LanguageWindow,
  onChange: (languages: readonly string[]) => void,
): () => void {
  const listener = () => onChange(deviceLanguages(win));
  win.addEventListener('languagechange', listener);
  return () => win.removeEventListener('languagechange', listener);
}
