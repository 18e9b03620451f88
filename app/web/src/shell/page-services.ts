// The services object every screen reads through `ShellContext`, put together from the main
// component's parts. Its functions reach the parts of the latest render, so the object is
// made again only when a value it holds changes (the workspace, busy, the language ...), not
// on every render of the main component. The voice is set on it once the recorder exists, as
// the recorder itself reads these services.
import { useMemo, useRef } from 'preact/hooks';
import type { BootRecord } from '../boot';
import type { Invoke } from '../bridge';
import type { LanguageCode, MessageParams } from '../i18n';
import type { Workspace } from '../model';
import type { Plans } from '../plans/usePlans';
import type { SyncStatus } from '../sync/status';
import type { CommitChain } from './commits';
import { errorMessage, usageReason } from './errors';
import type { ShellServices, SoundEvent, Track } from './services';
import type { useBusy } from './useBusy';
import type { useEditorTracking } from './useEditorTracking';
import type { usePanel } from './usePanel';

export interface PageParts {
  boot: BootRecord;
  owner: () => string;
  workspace: Workspace;
  stale: boolean;
  chain: CommitChain<Workspace>;
  replaceBoot: (boot: BootRecord) => Promise<void>;
  locale: LanguageCode;
  t: (key: string, params?: MessageParams) => string;
  invoke: Invoke;
  track: Track;
  smoke: boolean;
  busy: ReturnType<typeof useBusy>;
  sync: SyncStatus;
  syncing: boolean;
  startSync: (manual: boolean) => void;
  panel: ReturnType<typeof usePanel>;
  showToast: (text: string) => void;
  tracking: ReturnType<typeof useEditorTracking>;
  playSound: (event: SoundEvent) => void;
  plans: Plans;
}

export function usePageServices(parts: PageParts): ShellServices {
  const latest = useRef(parts);
  latest.current = parts;
  const { boot, workspace, stale, locale, t, invoke, syncing, sync } = parts;
  const busy = parts.busy.busy;
  const wallet = parts.plans.wallet;
  return useMemo(
    () => pageServices(() => latest.current),
    [boot, workspace, stale, busy, syncing, locale, t, invoke, sync, wallet],
  );
}

function pageServices(current: () => PageParts): ShellServices {
  const parts = current();
  const { invoke } = parts;
  const services: ShellServices = {
    boot: parts.boot,
    workspace: parts.workspace,
    stale: parts.stale,
    busy: parts.busy.busy,
    syncing: parts.syncing,
    locale: parts.locale,
    t: parts.t,
    invoke,
    request: (action, body = {}, progress) =>
      invoke('request', { owner: current().owner(), action, body, ...(progress ? { progress } : {}) }),
    commitWorkspace: (mutate) => current().chain.commit(mutate),
    workspaceNow: () => current().chain.state().workspace,
    sync: parts.sync,
    saveChainTail: () => current().chain.tail(),
    runBusy: (...args) => current().busy.runBusy(...args),
    openPanel: (...args) => current().panel.openPanel(...args),
    closePanel: () => current().panel.closePanel(),
    confirm: (request) => current().panel.setConfirm(request),
    showToast: (text) => current().showToast(text),
    errorMessage,
    usageReason,
    track: (...args) => current().track(...args),
    startEditorTracking: (kind) => current().tracking.start(kind),
    endEditorTracking: () => current().tracking.end(),
    finishEditorTracking: () => current().tracking.finish(),
    editorTrackingKind: () => current().tracking.kind(),
    isPanelOpen: () => current().panel.isOpen(),
    // No sound in smoke-test mode or while recording.
    playSound: (event) => {
      const latest = current();
      if (!latest.smoke && !services.voice?.recording) latest.playSound(event);
    },
    replaceBoot: (boot) => current().replaceBoot(boot),
    setPanelMessage: (...args) => current().panel.setMessage(...args),
    startSync: (manual) => current().startSync(manual),
    wallet: parts.plans.wallet,
    openPlans: (...args) => current().plans.openPlans(...args),
    refreshWallet: () => current().plans.refreshWallet(),
    updateWallet: (value) => current().plans.updateWallet(value),
    warnLowBalance: () => current().plans.warnLowBalance(),
  };
  return services;
}
