// The page's language as state: the stored menu choice, the device's languages (followed as
// they change), the locale they and the workspace's setting resolve to (language.ts), `t`, and
// the document's language attributes. A language is shown once its table has been fetched:
// until then the page keeps the language it showed (never English or the keys in between),
// and a failed fetch leaves it there; the next change of language fetches again. `prepare`
// fetches the table of a menu choice, so that the choice can wait for it before it is made.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import {
  applyDocumentLanguage,
  deviceLanguages,
  messageTables,
  translate,
  type LanguageCode,
  type MessageParams,
} from '../i18n';
import type { Workspace } from '../model';
import { effectiveLanguage, readStoredLanguage, resolvedLocale } from './language';
import { localStore } from './local-store';

export function useLocale(workspace: Workspace, smoke: boolean) {
  const [storedLanguage, setStoredLanguage] = useState(() => readStoredLanguage(smoke, localStore));
  const [device, setDevice] = useState<readonly string[]>(() =>
    typeof navigator === 'undefined' ? [] : deviceLanguages(window),
  );
  const wanted: LanguageCode = resolvedLocale(effectiveLanguage(workspace, storedLanguage), device);
  const shown = useRef<LanguageCode>('en');
  if (messageTables.loaded(wanted)) shown.current = wanted;
  const locale = shown.current;
  const [, tableArrived] = useState(0);
  const t = useCallback((key: string, params?: MessageParams) => translate(locale, key, params), [locale]);

  useEffect(() => {
    if (messageTables.loaded(wanted)) return;
    let current = true;
    messageTables.load(wanted).then(
      () => current && tableArrived((count) => count + 1),
      () => {},
    );
    return () => {
      current = false;
    };
  }, [wanted]);

  // Before the frame is painted, so that the text and the document's language change together.
  useLayoutEffect(() => {
    if (typeof document !== 'undefined') applyDocumentLanguage(document, locale);
  }, [locale]);

  useEffect(() => {
    const onLanguages = () => setDevice(deviceLanguages(window));
    window.addEventListener('languagechange', onLanguages);
    return () => window.removeEventListener('languagechange', onLanguages);
  }, []);

  const prepare = useCallback(
    async (choice: string) => void (await messageTables.load(resolvedLocale(choice, device))),
    [device],
  );

  return { storedLanguage, setStoredLanguage, locale, t, prepare };
}
