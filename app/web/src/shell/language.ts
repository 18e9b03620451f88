// The page's language: the stored menu choice (not read or written in smoke-test mode), the
// synced setting that overrides it, and the resolved locale the whole page uses.
import { languageChoice, readStoredChoice, resolveLocale, SYSTEM_CHOICE, type LanguageCode } from '../i18n';
import { settingsOf, type Workspace } from '../model';

// Read when the main component is created. A storage that cannot be read (or reached) leaves
// the page to follow the device's languages: the choice is unknown, and a preference is no
// reason to keep the user from the planner.
export function readStoredLanguage(smoke: boolean, storage: () => Pick<Storage, 'getItem'> | undefined): string {
  if (smoke) return 'en';
  try {
    const store = storage();
    if (!store) return 'en';
    return readStoredChoice(store) ?? 'en';
  } catch {
    return SYSTEM_CHOICE;
  }
}

export function effectiveLanguage(workspace: Workspace, stored: string): string {
  return languageChoice(settingsOf(workspace).uiLanguage, stored);
}

export function resolvedLocale(effective: string, device: readonly string[]): LanguageCode {
  return resolveLocale(effective, device);
}

// The locale the page opens in, before the main component exists: the start fetches its
// table first, so the first render that shows text already speaks it.
export function startLocale(workspace: Workspace, smoke: boolean, storage: () => Pick<Storage, 'getItem'> | undefined,
  device: readonly string[]): LanguageCode {
  return resolvedLocale(effectiveLanguage(workspace, readStoredLanguage(smoke, storage)), device);
}
