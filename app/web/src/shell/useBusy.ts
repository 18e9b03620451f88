// One user action at a time, and the busy flag twice over: as page state the screens render,
// and as a flag set the moment an action starts, for the sync engine and the wallet, which
// read it between renders. A failed action's message goes to the panel's message line, and
// to the toast as well while the panel is closed; running out of tokens opens the plans.
import { useMemo, useRef, useState } from 'preact/hooks';
import { translate, type LanguageCode } from '../i18n';
import { createBusyRunner } from './commits';
import { errorMessage } from './errors';

export function useBusy(failure: {
  locale: LanguageCode;
  setMessage: (text: string) => void;
  isPanelOpen: () => boolean;
  showToast: (text: string) => void;
  outOfTokens: () => void;
}) {
  const { locale, showToast } = failure;
  const [busy, setBusy] = useState(false);
  const flag = useRef(false);
  // As last rendered.
  const rendered = useRef(false);
  rendered.current = busy;

  const runBusy = useMemo(
    () =>
      createBusyRunner({
        setBusy: (value) => {
          flag.current = value;
          setBusy(value);
        },
        clearMessage: () => failure.setMessage(''),
        onFailure: (error) => {
          if (String(error) === 'insufficient_tokens') return failure.outOfTokens();
          const message = errorMessage(error);
          failure.setMessage(message);
          if (!failure.isPanelOpen() && message) showToast(translate(locale, message));
        },
      }),
    // Made anew when the locale changes: the toast is translated with it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [showToast, locale],
  );

  return { busy, busyNow: () => flag.current, busyRendered: () => rendered.current, runBusy };
}
