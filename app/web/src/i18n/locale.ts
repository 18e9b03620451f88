// Mapping language tags to the supported codes, and choosing the page's language from the
// user's choice and the device's languages. Tag parsing and likely-subtag expansion are the
// platform's (Intl.Locale), so "zh-TW", "zh-HK" and "zh-Hant-CN" all come out right.
import { isLanguageCode, type LanguageCode } from './languages';

// The menu's entry that follows the device; the settings record stores it as "".
export const SYSTEM_CHOICE = 'system';

// A POSIX locale name as WebKitGTK passes it on ("de-DE@euro", "C" from C.UTF-8) reads as its
// language and region: the codeset and the modifier are left off.
export function normalizeLocale(tag: string): LanguageCode | undefined {
  let locale: Intl.Locale;
  try {
    locale = new Intl.Locale(tag.replaceAll('_', '-').replace(/[.@].*$/s, ''));
  } catch {
    return undefined;
  }
  switch (locale.language) {
    case 'zh':
      return locale.maximize().script === 'Hant' ? 'zh-Hant' : 'zh-Hans';
    case 'pt':
      return 'pt-BR';
    case 'es':
      if (locale.region !== undefined && locale.region !== 'ES' && locale.region !== 'GQ') return 'es-419';
      break;
  }
  return isLanguageCode(locale.language) ? locale.language : undefined;
}

// `choice` is "" or "system" to follow the device, otherwise a code (or any tag).
export function resolveLocale(choice: string, deviceLanguages: readonly string[] = []): LanguageCode {
  if (choice === '' || choice === SYSTEM_CHOICE) {
    for (const tag of deviceLanguages) {
      const code = normalizeLocale(tag);
      if (code) return code;
    }
  }
  return normalizeLocale(choice === '' ? 'en' : choice) ?? 'en';
}
