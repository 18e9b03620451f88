// Placeholder filling and the one lookup every screen uses. A missing table or key is not an
// error: the English key itself is shown. Only tables already fetched are looked in; the page
// shows a language once its table is here (shell/useLocale.ts).
import type { MessageKey } from './keys';
import type { LanguageCode } from './languages';
import { messageTables } from './tables';

export type MessageParams = Readonly<Record<string, unknown>>;

const placeholder = /\{([A-Za-z][A-Za-z0-9_]*)\}/g;

// Only own properties count, so "{constructor}" or "{toString}" are never filled from the
// prototype. The replacement is a function so that "$&" and the like in a value stay literal.
export function interpolate(text: string, params: MessageParams = {}): string {
  return text.replace(placeholder, (written, name: string) =>
    Object.prototype.hasOwnProperty.call(params, name) ? String(params[name]) : written,
  );
}

// `key` is typed loosely on purpose: texts that are not in the tables (or a code without a
// table) still come back as themselves, filled.
export function translate(code: LanguageCode | string, key: MessageKey | string, params: MessageParams = {}): string {
  const table = messageTables.loaded(code) as Readonly<Record<string, string>> | null;
  const text = table && Object.prototype.hasOwnProperty.call(table, key) ? table[key] : key;
  return interpolate(text, params);
}

export type Translator = (key: MessageKey | string, params?: MessageParams) => string;

// The short lookup a screen binds to the current language.
export function translator(code: LanguageCode | string): Translator {
  return (key, params) => translate(code, key, params);
}
