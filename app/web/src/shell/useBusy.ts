// One user action at a time, and the busy flag twice over: as page state the screens render,
// and as a flag set the moment an action starts, for the sync engine and the wallet, which
// read it between renders. A failed action's message goes to the panel's message line, and
// to the toast as well while the panel is closed; running out of tokens opens the plans.
// The runner is made once for the page's life: its own flag is what drops a second action,
// so a runner made anew (say, when a sign-in or a sync brings another language) would let
// one run beside the action still going. Its failure handling reads the current locale.
import { useRef, useState } from 'preact/hooks';
import { translate, type LanguageCode } from '../i18n';
import { createBusyRunner } from './commits';
import { errorMessage } from './errors';

export interface BusyFailure {
  locale: LanguageCode;
  setMessage: (text: string) => void;
  isPanelOpen: () => boolean;
  showToast: (text: string) => void;
  outOfTokens: () => void;
}

export function useBusy(failure: BusyFailure) {
  const [busy, setBusy] = useState(false);
  const flag = useRef(false);
  // As last rendered.
  const rendered = useRef(false);
  rendered.current = busy;
  const failureRef = useRef(failure);
  failureRef.current = failure;

  const runnerRef = useRef<ReturnType<typeof createBusyRunner> | null>(null);
  runnerRef.current ??= createBusyRunner({
    setBusy: (value) => {
      flag.current = value;
      setBusy(value);
    },
    clearMessage: () => failureRef.current.setMessage(''),
    onFailure: (error) => {
      const current = failureRef.current;
      if (String(error) === 'insufficient_tokens') return current.outOfTokens();
      const message = errorMessage(error);
      current.setMessage(message);
      if (!current.isPanelOpen() && message) current.showToast(translate(current.locale, message));
    },
  });

  return { busy, busyNow: () => flag.current, busyRendered: () => rendered.current, runBusy: runnerRef.current };
}
