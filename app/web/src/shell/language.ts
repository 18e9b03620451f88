// The page's language: the stored menu choice (not read or written in smoke-test mode), the
// synced setting that overrides it, and the resolved locale the whole page uses.
import {
  LANGUAGE_STORAGE_KEY,
  languageChoice,
  resolveLocale,
  type LanguageCode,
} from '../i18n';
import { settingsOf, type Workspace } from '../model';

// Read when the main component is created. A storage that throws fails the start, as the page
// cannot know which language the user chose.
export function readStoredLanguage(smoke: boolean, storage: Pick<Storage, 'getItem'> | undefined): string {
  if (smoke || !storage) return 'en';
  return storage.getItem(LANGUAGE_STORAGE_KEY) ?? 'en';
}

export function effectiveLanguage(workspace: Workspace, stored: string): string {
  return languageChoice(settingsOf(workspace).uiLanguage, stored);
}

export function resolvedLocale(effective: string, device: readonly string[]): LanguageCode {
  return resolveLocale(effective, device);
}
