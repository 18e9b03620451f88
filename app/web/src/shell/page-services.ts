// The services object every screen reads through `ShellContext`, put together from the main
// component's parts each render. The voice is set on it once the recorder exists, as the
// recorder itself reads these services.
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

export function pageServices(parts: PageParts): ShellServices {
  const { chain, invoke, panel, tracking, plans } = parts;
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
      invoke('request', { owner: parts.owner(), action, body, ...(progress ? { progress } : {}) }),
    commitWorkspace: (mutate) => chain.commit(mutate),
    workspaceNow: () => chain.state().workspace,
    sync: parts.sync,
    saveChainTail: () => chain.tail(),
    runBusy: parts.busy.runBusy,
    openPanel: panel.openPanel,
    closePanel: panel.closePanel,
    confirm: panel.setConfirm,
    showToast: parts.showToast,
    errorMessage,
    usageReason,
    track: parts.track,
    startEditorTracking: tracking.start,
    endEditorTracking: tracking.end,
    finishEditorTracking: tracking.finish,
    editorTrackingKind: tracking.kind,
    isPanelOpen: panel.isOpen,
    // No sound in smoke-test mode or while recording.
    playSound: (event) => {
      if (!parts.smoke && !services.voice?.recording) parts.playSound(event);
    },
    replaceBoot: parts.replaceBoot,
    setPanelMessage: panel.setMessage,
    startSync: parts.startSync,
    wallet: plans.wallet,
    openPlans: plans.openPlans,
    refreshWallet: plans.refreshWallet,
    updateWallet: plans.updateWallet,
    warnLowBalance: plans.warnLowBalance,
  };
  return services;
}
