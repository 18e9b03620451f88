// The page's localisation: the languages, their tables and the lookup, language choice, the
// document's language and direction, and date texts.
export { languageNames, languageName, isLanguageCode, type LanguageCode } from './languages';
export { messageKeys, noteEditorKeys, type MessageKey, type MessageTable } from './keys';
export { messageTables, type MessageTables } from './tables';
export { translate, interpolate, translator, type MessageParams, type Translator } from './translate';
export { normalizeLocale, resolveLocale, SYSTEM_CHOICE } from './locale';
export {
  LANGUAGE_STORAGE_KEY,
  languageChoice,
  settingForChoice,
  menuSelection,
  readStoredChoice,
  storeChoice,
} from './choice';
export {
  applyDocumentLanguage,
  textDirection,
  typedDirection,
  formattedFieldDirection,
  deviceLanguages,
  watchDeviceLanguages,
  type TextDirection,
  type LanguageDocument,
  type LanguageWindow,
} from './document';
export { dateFormat, weekdayNames, type WeekdayStyle } from './dates';
export { greeting, greetingKey, hourIn, type GreetingKey } from './greeting';
