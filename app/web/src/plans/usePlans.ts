// The shell's side of plans and the wallet: the wallet state and its refreshes, the plans
// reason (the dialog is present while one is set), `openPlans`, the low-balance warning and
// the wallet's window triggers (the 30 s tick while the dialog is open, focus and online).
// The shell reads the rest of its state through the functions it passes in.
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { PanelKind, Track } from '../shell/services';
import type { PlansReason } from './catalog';
import { warningMemory } from './warning';
import { EMPTY_WALLET_STATE, walletStore, type Wallet, type WalletState } from './wallet';

const WALLET_TICK_MS = 30_000;

export interface PlansHooks {
  owner: () => string;
  smoke: boolean;
  fetchAs: (owner: string, action: string) => Promise<unknown>;
  track: Track;
  busy: () => boolean;
  panelOpen: () => boolean;
  panelKind: () => PanelKind;
  openPanel: (kind: PanelKind) => void;
  storage: () => Storage | undefined;
  // Set by the recorder's screens; nothing records without them.
  recording?: () => boolean;
  clipWaiting?: () => boolean;
  noteRecordMode?: () => boolean;
}

export interface Plans {
  wallet: WalletState;
  reason: PlansReason | null;
  openPlans: (reason: PlansReason, refresh?: boolean) => void;
  refreshWallet: () => void;
  resetWallet: () => void;
  // Closes the dialog without anything further (the account changed).
  closePlans: () => void;
  updateWallet: (value: unknown) => void;
  warnLowBalance: () => void;
  // Called by the dialog when it closed; true when it closed for sign-in.
  finish: (forSignIn: boolean) => void;
  isOpen: () => boolean;
}

// Panels that show the balance or spend tokens.
export const needsWallet = (kind: PanelKind, noteRecordMode: boolean): boolean =>
  kind === 'voice' || kind === 'phone' || (kind === 'note' && noteRecordMode);

export interface WakeState {
  busy: boolean;
  recording: boolean;
  panelOpen: boolean;
  panelKind: PanelKind;
  noteRecordMode: boolean;
  plansOpen: boolean;
}

// Whether the window's focus or coming online refreshes the wallet: only while the modal panel
// is open, on the plans dialog or a panel that needs the balance, and never during an action
// or a recording.
export function wakeRefreshesWallet(state: WakeState): boolean {
  if (state.busy || state.recording || !state.panelOpen) return false;
  return state.plansOpen || needsWallet(state.panelKind, state.noteRecordMode);
}

export function usePlans(hooks: PlansHooks): Plans {
  const hooksRef = useRef(hooks);
  hooksRef.current = hooks;
  const [wallet, setWallet] = useState<WalletState>(EMPTY_WALLET_STATE);
  const [reason, setReasonState] = useState<PlansReason | null>(null);
  const reasonRef = useRef<PlansReason | null>(null);
  const setReason = (next: PlansReason | null) => {
    reasonRef.current = next;
    setReasonState(next);
  };

  const store = useMemo(
    () => walletStore((owner) => hooksRef.current.fetchAs(owner, 'wallet'), setWallet),
    [],
  );
  const memory = useMemo(() => warningMemory({ smoke: hooks.smoke, storage: () => hooksRef.current.storage() }), [hooks.smoke]);

  const recording = () => hooksRef.current.recording?.() ?? false;

  const openPlans = useCallback(
    (next: PlansReason, refresh = true) => {
      if (recording() || reasonRef.current !== null) return;
      setReason(next);
      hooksRef.current.track('plans_view');
      if (refresh) refreshRef.current();
    },
    // refreshWallet is declared below and reads only refs.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  );

  const warnLowBalance = useCallback(() => {
    const h = hooksRef.current;
    const current = store.current();
    if (!h.panelOpen() || h.panelKind() !== 'voice' || recording() || (h.clipWaiting?.() ?? false)) return;
    if (reasonRef.current !== null || !current) return;
    if (memory.take(current) !== null) openPlans('low', false);
  }, [store, memory, openPlans]);

  const refreshWallet = () => {
    const owner = hooksRef.current.owner();
    if (owner === 'local') return;
    const old: Wallet | null = store.current();
    void store.refresh(owner).then((fresh) => {
      if (!fresh) return;
      const open = reasonRef.current;
      if (open !== null) {
        const gained = open === 'insufficient' && old !== null && fresh.remaining > old.remaining;
        if ((open === 'pdf' && fresh.plan !== null) || gained) setReason('manual');
      } else if (!hooksRef.current.busy()) {
        warnLowBalance();
      }
    });
  };
  const refreshRef = useRef(refreshWallet);
  refreshRef.current = refreshWallet;

  // The mount refresh and the window's triggers.
  useEffect(() => {
    const refresh = () => refreshRef.current();
    const timer = setInterval(() => {
      if (reasonRef.current !== null && document.visibilityState === 'visible') refresh();
    }, WALLET_TICK_MS);
    const onWake = () => {
      const h = hooksRef.current;
      const wake = {
        busy: h.busy(),
        recording: recording(),
        panelOpen: h.panelOpen(),
        panelKind: h.panelKind(),
        noteRecordMode: h.noteRecordMode?.() ?? false,
        plansOpen: reasonRef.current !== null,
      };
      if (wakeRefreshesWallet(wake)) refresh();
    };
    window.addEventListener('online', onWake);
    window.addEventListener('focus', onWake);
    refresh();
    return () => {
      clearInterval(timer);
      window.removeEventListener('online', onWake);
      window.removeEventListener('focus', onWake);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return {
    wallet,
    reason,
    openPlans,
    refreshWallet: () => refreshRef.current(),
    resetWallet: () => store.reset(),
    closePlans: () => setReason(null),
    updateWallet: (value) => store.update(hooksRef.current.owner(), value),
    warnLowBalance,
    finish: (forSignIn) => {
      setReason(null);
      const h = hooksRef.current;
      if (forSignIn && !(h.panelOpen() && h.panelKind() === 'phone')) h.openPanel('phone');
    },
    isOpen: () => reasonRef.current !== null,
  };
}
