// The supported languages in the order of the language menu, each with its name in its own
// language. `LanguageCode` is the set of codes the page can resolve to.
export const languageNames = [
  { code: 'en', name: 'English' },
  { code: 'ko', name: '한국어' },
  { code: 'ja', name: '日本語' },
  { code: 'zh-Hans', name: '简体中文' },
  { code: 'zh-Hant', name: '繁體中文' },
  { code: 'ar', name: 'العربية' },
  { code: 'de', name: 'Deutsch' },
  { code: 'es', name: 'Español' },
  { code: 'es-419', name: 'Español (Latinoamérica)' },
  { code: 'fr', name: 'Français' },
  { code: 'hi', name: 'हिन्दी' },
  { code: 'id', name: 'Bahasa Indonesia' },
  { code: 'it', name: 'Italiano' },
  { code: 'nl', name: 'Nederlands' },
  { code: 'pl', name: 'Polski' },
  { code: 'pt-BR', name: 'Português (Brasil)' },
  { code: 'ru', name: 'Русский' },
  { code: 'th', name: 'ไทย' },
  { code: 'tr', name: 'Türkçe' },
  { code: 'uk', name: 'Українська' },
  { code: 'vi', name: 'Tiếng Việt' },
] as const;

export type LanguageCode = (typeof languageNames)[number]['code'];

const codes: ReadonlySet<string> = new Set(languageNames.map((entry) => entry.code));

export function isLanguageCode(value: string): value is LanguageCode {
  return codes.has(value);
}

// The own name of a code, as the button beside the language menu shows it.
export function languageName(code: LanguageCode): string {
  return languageNames.find((entry) => entry.code === code)!.name;
}
