// The message table of every supported language. The tables are compiled into the page's
// main module; nothing is fetched at run time.
import type { MessageTable } from '../keys';
import type { LanguageCode } from '../languages';
import { ar } from './ar';
import { de } from './de';
import { en } from './en';
import { es } from './es';
import { es419 } from './es-419';
import { fr } from './fr';
import { hi } from './hi';
import { id } from './id';
import { it } from './it';
import { ja } from './ja';
import { ko } from './ko';
import { nl } from './nl';
import { pl } from './pl';
import { zhHans } from './zh-Hans';
import { zhHant } from './zh-Hant';

export const messageTables: Readonly<Partial<Record<LanguageCode, MessageTable>>> = {
  en,
  ko,
  ja,
  'zh-Hans': zhHans,
  'zh-Hant': zhHant,
  ar,
  de,
  es,
  'es-419': es419,
  fr,
  hi,
  id,
  it,
  nl,
  pl,
};
