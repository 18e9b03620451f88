// The update check and install as a small state machine over the three native commands
// (`app_version`, `check_update`, `install_update`). All the work is native; this keeps the
// phase, the installed build and the offered release, and turns failure codes into messages.
// It is free of the view so the component only renders snapshots and forwards clicks.
import type { Invoke } from '../bridge';

export interface BuildInfo {
  version: string;
  versionCode: number;
  os: string;
}

export type UpdatePhase = 'idle' | 'checking' | 'available' | 'current' | 'downloading' | 'opened' | 'error';

export interface UpdateState {
  installed: BuildInfo | null;
  release: BuildInfo | null;
  phase: UpdatePhase;
  message: string;
}

export const CHECK_FAILED = 'Could not check for updates. Check your connection and try again.';

// Codes are matched on the error's string form, as the shell does, so a bare code and an
// Error carrying it read the same. `update_offline` and anything unknown fall through.
const MESSAGES: [code: string, message: string][] = [
  ['invalid_update', 'The update could not be verified. Nothing was installed.'],
  ['release_changed', 'The release changed. Check again.'],
  ['installer_failed', 'Could not start the installer.'],
];

export function updateMessage(error: unknown): string {
  const text = String(error);
  return MESSAGES.find(([code]) => text.includes(code))?.[1] ?? CHECK_FAILED;
}

export const initialUpdateState: UpdateState = { installed: null, release: null, phase: 'idle', message: CHECK_FAILED };

export interface Updater {
  state(): UpdateState;
  check(): Promise<void>;
  install(): Promise<void>;
}

export function createUpdater(options: {
  invoke: Invoke;
  // Read at the moment of an install: busy, syncing, recording or a stale window.
  disabled: () => boolean;
  smoke: boolean;
  onChange: (state: UpdateState) => void;
}): Updater {
  let current = initialUpdateState;
  const set = (change: Partial<UpdateState>) => {
    current = { ...current, ...change };
    options.onChange(current);
  };
  const running = () => current.phase === 'checking' || current.phase === 'downloading';
  // After any failure the release is forgotten, so the next action is a new check.
  const fail = (error: unknown) => set({ release: null, phase: 'error', message: updateMessage(error) });

  return {
    state: () => current,
    async check() {
      if (running()) return;
      set({ phase: 'checking' });
      try {
        const installed = (await options.invoke('app_version')) as BuildInfo;
        set({ installed });
        const release = ((await options.invoke('check_update')) ?? null) as BuildInfo | null;
        set({ release, phase: release ? 'available' : 'current' });
      } catch (error) {
        fail(error);
      }
    },
    async install() {
      const release = current.release;
      if (!release || options.disabled() || running() || options.smoke) return;
      set({ phase: 'downloading' });
      try {
        await options.invoke('install_update', { versionCode: release.versionCode });
        // The native side now quits the application; the release stays shown until then.
        set({ phase: 'opened' });
      } catch (error) {
        fail(error);
      }
    },
  };
}
