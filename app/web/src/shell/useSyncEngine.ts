// The sync engine, made once and wired to the commit chain and the bridge, its run status as
// page state, and the sync status the screens show, recomputed only when the workspace or the
// run changes: it measures every pending record, and the main component renders on every
// keystroke of its editors.
import { useMemo, useRef, useState } from 'preact/hooks';
import { openChannel, type Invoke } from '../bridge';
import type { Workspace } from '../model';
import { createSyncEngine, type SyncEngine } from '../sync/run';
import { initialRunStatus, syncStatus, type RunStatus } from '../sync/status';
import type { CommitChain } from './commits';
import type { Track } from './services';

export function useSyncEngine(options: {
  chain: CommitChain<Workspace>;
  workspace: Workspace;
  invoke: Invoke;
  track: Track;
  owner: () => string;
  // The engine starts nothing while a user action runs.
  busy: () => boolean;
}) {
  const { chain, workspace, invoke } = options;
  const [runStatus, setRunStatus] = useState<RunStatus>(initialRunStatus);
  const engineRef = useRef<SyncEngine | null>(null);
  if (!engineRef.current) {
    engineRef.current = createSyncEngine({
      commit: (mutate) => chain.commit(mutate),
      tail: () => chain.tail(),
      state: () => chain.state(),
      request: (owner, action, body, progress) =>
        invoke('request', { owner, action, body, ...(progress ? { progress } : {}) }),
      openChannel,
      track: options.track,
      owner: options.owner,
      busy: options.busy,
      now: () => Date.now(),
      onStatus: setRunStatus,
    });
  }
  const engine = engineRef.current;

  const sync = useMemo(() => syncStatus(workspace, runStatus), [workspace, runStatus]);

  // A stale window starts no run; the engine itself does nothing while signed out or paused.
  const startSync = (manual: boolean) => {
    if (!chain.state().stale) void engine.run(manual);
  };

  return { engine, syncing: runStatus.syncing, sync, startSync };
}
