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

// Local storage may be unavailable or full; the synced setting still carries the choice, so a
// failure here only loses the device's copy.
export function readStoredChoice(storage: ChoiceStorage): string | null {
  try {
    return storage.getItem(LANGUAGE_STORAGE_KEY);
  } catch {
    return null;
  }
}

export function storeChoice(storage: ChoiceStorage, entry: typeof SYSTEM_CHOICE | LanguageCode): void {
  try {
    storage.setItem(LANGUAGE_STORAGE_KEY, entry);
  } catch {
    // Kept in the settings record; see above.
  }
}
