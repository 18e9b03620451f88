// What the page shell gives every screen: the bridge, commits, the busy runner, the panel,
// the toast, messages and usage. Screens read it from `ShellContext`.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { Invoke } from '../bridge';
import type { BootRecord } from '../boot';
import type { LanguageCode, MessageParams } from '../i18n';
import type { Workspace } from '../model';
import type { PlansReason } from '../plans/catalog';
import type { WalletState } from '../plans/wallet';
import type { SyncStatus } from '../sync/status';
import type { Voice } from '../assistant/voice';

export type Track = (event: string, target?: string, reason?: string) => void;
export type TabKey = 'calendar' | 'tasks' | 'notes';
export type PanelKind = 'edit' | 'remove' | 'search' | 'note' | 'voice' | 'phone' | 'sounds';
export type EditorKind = 'event' | 'task' | 'note';
export type SoundEvent = 'save' | 'done';
// A panel message says what went wrong, or what an action came to.
export type MessageTone = 'problem' | 'result';

export interface ConfirmRequest {
  label: string;
  accept: () => void;
}

export interface ShellServices {
  boot: BootRecord;
  workspace: Workspace;
  stale: boolean;
  busy: boolean;
  syncing: boolean;
  // Set while the microphone records; installing an update waits for it to end.
  recording?: boolean;
  locale: LanguageCode;
  t: (key: string, params?: MessageParams) => string;
  invoke: Invoke;
  request: (action: string, body?: unknown, progress?: string) => Promise<unknown>;
  commitWorkspace: (mutate: (draft: Workspace) => boolean | void) => Promise<boolean>;
  // The workspace as the last settled commit left it, for flows that read it right after one.
  workspaceNow: () => Workspace;
  sync: SyncStatus;
  saveChainTail: () => Promise<void>;
  runBusy: (action: () => Promise<unknown>, onError?: (error: unknown) => void) => Promise<void>;
  openPanel: (kind: PanelKind, focusSelector?: string) => void;
  closePanel: () => void;
  confirm: (request: ConfirmRequest) => void;
  showToast: (text: string) => void;
  errorMessage: (error: unknown) => string;
  usageReason: (error: unknown) => string;
  track: Track;
  startEditorTracking: (kind: EditorKind) => void;
  endEditorTracking: () => void;
  // The editor's own save ends tracking without `editor_cancel`.
  finishEditorTracking: () => void;
  // The kind being tracked since the editor opened on a new item, or null.
  editorTrackingKind: () => EditorKind | null;
  isPanelOpen: () => boolean;
  playSound: (event: SoundEvent) => void;
  // Replaces the boot record (sign-in, sign-out); the workspace follows it.
  replaceBoot: (boot: BootRecord) => Promise<void>;
  setPanelMessage: (text: string, tone?: MessageTone) => void;
  startSync: (manual: boolean) => void;
  // The assistant's and the recorder's state (the voice line, the assistant panel, the note
  // editor's recorder).
  voice?: Voice;
  // The token wallet and the plans dialog (plans/usePlans.ts).
  wallet: WalletState;
  openPlans: (reason: PlansReason, refresh?: boolean) => void;
  refreshWallet: () => void;
  // Replaces the wallet with one that a backend answer carried.
  updateWallet: (value: unknown) => void;
  warnLowBalance: () => void;
}

export const ShellContext = createContext<ShellServices | null>(null);

// Whether an action runs, for the controls it disables: read there only, so that busy going
// on and off re-renders those controls, not the rows around them.
export const BusyContext = createContext(false);

export function useShell(): ShellServices {
  const services = useContext(ShellContext);
  if (!services) throw new Error('a screen was rendered outside the page shell');
  return services;
}
