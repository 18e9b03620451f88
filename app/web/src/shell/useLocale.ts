// The page's language as state: the stored menu choice, the device's languages (followed as
// they change), the locale they and the workspace's setting resolve to (language.ts), `t`, and
// the document's language attributes.
import { useCallback, useEffect, useState } from 'preact/hooks';
import { applyDocumentLanguage, deviceLanguages, translate, type LanguageCode, type MessageParams } from '../i18n';
import type { Workspace } from '../model';
import { effectiveLanguage, readStoredLanguage, resolvedLocale } from './language';
import { localStore } from './local-store';

export function useLocale(workspace: Workspace, smoke: boolean) {
  const [storedLanguage, setStoredLanguage] = useState(() => readStoredLanguage(smoke, localStore));
  const [device, setDevice] = useState<readonly string[]>(() =>
    typeof navigator === 'undefined' ? [] : deviceLanguages(window),
  );
  const locale: LanguageCode = resolvedLocale(effectiveLanguage(workspace, storedLanguage), device);
  const t = useCallback((key: string, params?: MessageParams) => translate(locale, key, params), [locale]);

  useEffect(() => {
    if (typeof document !== 'undefined') applyDocumentLanguage(document, locale);
  }, [locale]);

  useEffect(() => {
    const onLanguages = () => setDevice(deviceLanguages(window));
    window.addEventListener('languagechange', onLanguages);
    return () => window.removeEventListener('languagechange', onLanguages);
  }, []);

  return { storedLanguage, setStoredLanguage, locale, t };
}
