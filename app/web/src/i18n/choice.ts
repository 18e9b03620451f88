// Where the language choice comes from and where it goes. The choice is "system" (or "" in
// the settings record) to follow the device, otherwise a code. A new user who never opened
// the language menu gets English, not the device language.
import type { LanguageCode } from './languages';
import { SYSTEM_CHOICE } from './locale';

export const LANGUAGE_STORAGE_KEY = 'mirabont-language';

type ChoiceStorage = Pick<Storage, 'getItem' | 'setItem'>;

// The synced setting wins when present, an empty text included; then the device's last menu
// choice; then English.
export function languageChoice(uiLanguage: string | undefined, stored: string | null): string {
  if (uiLanguage !== undefined) return uiLanguage;
  return stored ?? 'en';
}

// The settings value for a menu entry: "" for "system", else the code.
export function settingForChoice(entry: typeof SYSTEM_CHOICE | LanguageCode): string {
  return entry === SYSTEM_CHOICE ? '' : entry;
}

// The entry the menu shows as selected.
export function menuSelection(choice: string, resolved: LanguageCode): typeof SYSTEM_CHOICE | LanguageCode {
  return choice === '' || choice === SYSTEM_CHOICE ? SYSTEM_CHOICE : resolved;
}

// No guard against storage exceptions here, on purpose: the caller decides. A failed read at
// start leaves the page to the device's languages; a failed write fails the language choice
// with its message (the settings record is already committed by then).
export function readStoredChoice(storage: Pick<Storage, 'getItem'>): string | null {
  return storage.getItem(LANGUAGE_STORAGE_KEY);
}

export function storeChoice(storage: ChoiceStorage, entry: typeof SYSTEM_CHOICE | LanguageCode): void {
  storage.setItem(LANGUAGE_STORAGE_KEY, entry);
}
