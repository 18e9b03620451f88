// The message table of every supported language. English is in the first script (its keys
// are its texts); every other table is a chunk of its own, fetched when its language is
// first wanted, so a page never carries the twenty it does not show. `loaded` gives a table
// once it is here; `load` fetches it once, and after a failed fetch the next call tries again.
import { lazyModule, type LazyModule } from '../../lazy-module';
import type { MessageTable } from '../keys';
import type { LanguageCode } from '../languages';
import { en } from './en';

type Fetched = Exclude<LanguageCode, 'en'>;

// One literal import per language, so that the build makes each its own chunk.
const fetches: Readonly<Record<Fetched, () => Promise<MessageTable>>> = {
  ko: async () => (await import('./ko')).ko,
  ja: async () => (await import('./ja')).ja,
  'zh-Hans': async () => (await import('./zh-Hans')).zhHans,
  'zh-Hant': async () => (await import('./zh-Hant')).zhHant,
  ar: async () => (await import('./ar')).ar,
  de: async () => (await import('./de')).de,
  es: async () => (await import('./es')).es,
  'es-419': async () => (await import('./es-419')).es419,
  fr: async () => (await import('./fr')).fr,
  hi: async () => (await import('./hi')).hi,
  id: async () => (await import('./id')).id,
  it: async () => (await import('./it')).it,
  nl: async () => (await import('./nl')).nl,
  pl: async () => (await import('./pl')).pl,
  'pt-BR': async () => (await import('./pt-BR')).ptBR,
  ru: async () => (await import('./ru')).ru,
  th: async () => (await import('./th')).th,
  tr: async () => (await import('./tr')).tr,
  uk: async () => (await import('./uk')).uk,
  vi: async () => (await import('./vi')).vi,
};

const modules = new Map<string, LazyModule<MessageTable>>(
  Object.entries(fetches).map(([code, fetch]) => [code, lazyModule(fetch)]),
);

export interface MessageTables {
  // Every code that has a table, English first.
  codes: readonly LanguageCode[];
  loaded: (code: string) => MessageTable | null;
  load: (code: LanguageCode) => Promise<MessageTable>;
}

export const messageTables: MessageTables = {
  codes: ['en', ...(Object.keys(fetches) as Fetched[])],
  loaded: (code) => (code === 'en' ? en : (modules.get(code)?.loaded() ?? null)),
  load: (code) => (code === 'en' ? Promise.resolve(en) : modules.get(code)!.load()),
};
