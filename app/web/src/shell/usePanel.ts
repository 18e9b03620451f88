// The one modal panel's state: the kind of body it shows, whether it is open, its message line,
// a pending confirm request and the dialog element. Opening shows the dialog if it was closed
// and then focuses the body's first field, unless the user reached another one first; what else an open or a close means for the page
// (tracking, the wallet, a recorded clip) comes through the hooks.
import { useCallback, useRef, useState } from 'preact/hooks';
import { focusAtNextFrame } from './focus-claim';
import type { ConfirmRequest, MessageTone, PanelKind } from './services';

const DEFAULT_FOCUS = 'input[type="text"],input[type="search"]';

export interface PanelHooks {
  // Every open, once the kind is set.
  opening: (kind: PanelKind) => void;
  // The dialog is about to show after being closed.
  showing: () => void;
  // The dialog closed.
  closed: () => void;
}

export function usePanel(hooks: PanelHooks) {
  const hooksRef = useRef(hooks);
  hooksRef.current = hooks;
  const [kind, setKind] = useState<PanelKind>('edit');
  const [open, setOpen] = useState(false);
  const [message, setMessageText] = useState('');
  // A result (a saved file, a restore) is shown on the same line as a failure but not drawn
  // as one.
  const [messageIsResult, setMessageIsResult] = useState(false);
  const setMessage = useCallback((text: string, tone: MessageTone = 'problem') => {
    setMessageText(text);
    setMessageIsResult(tone === 'result');
  }, []);
  const [confirm, setConfirm] = useState<ConfirmRequest | null>(null);
  const dialogRef = useRef<HTMLDialogElement>(null);
  const openRef = useRef(false);
  openRef.current = open;
  const kindRef = useRef(kind);
  kindRef.current = kind;
  // The dialog element itself says whether the panel is open: its close event comes a task
  // later than a key that closes it, and a key pressed in between must see it closed.
  const isOpen = () => dialogRef.current?.open ?? openRef.current;

  const openPanel = useCallback((next: PanelKind, focusSelector: string = DEFAULT_FOCUS) => {
    setMessage('');
    setConfirm(null);
    setKind(next);
    kindRef.current = next;
    hooksRef.current.opening(next);
    const dialog = dialogRef.current;
    if (dialog && !dialog.open) hooksRef.current.showing();
    if (dialog && !dialog.open) dialog.showModal?.();
    openRef.current = true;
    setOpen(true);
    focusAtNextFrame(dialog, () => {
      const current = dialogRef.current;
      if (current?.open && current.dataset.kind === next) current.querySelector<HTMLElement>(focusSelector)?.focus();
    });
  }, []);

  const closePanel = useCallback(() => dialogRef.current?.close(), []);

  // The close event arrives a task after the dialog closed; when the panel was opened again in
  // between, it belongs to the earlier opening and must not close the new one.
  const onClosed = useCallback(() => {
    if (dialogRef.current?.open) return;
    openRef.current = false;
    hooksRef.current.closed();
    setConfirm(null);
    setOpen(false);
  }, []);

  return {
    kind,
    // The kind as last opened, for handlers that run between renders.
    kindNow: () => kindRef.current,
    open,
    isOpen,
    message,
    messageIsResult,
    setMessage,
    confirm,
    setConfirm,
    dialogRef,
    openPanel,
    closePanel,
    onClosed,
  };
}
