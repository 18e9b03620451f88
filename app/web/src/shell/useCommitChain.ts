// The boot record and the workspace it opened, saved through the commit chain. The chain is
// made once; the workspace and the stale flag it publishes are the page's state. A sign-in or
// sign-out replaces the boot record and resets the chain onto the new owner's workspace.
import { useMemo, useRef, useState } from 'preact/hooks';
import type { BootRecord } from '../boot';
import type { Invoke } from '../bridge';
import { openWorkspace, type Workspace } from '../model';
import { createCommitChain, type CommitChain } from './commits';

export type OpenedWorkspace = ReturnType<typeof openWorkspace>;

// `openedAtStart` is the boot record's workspace where the caller opened it already.
export function useCommitChain(initialBoot: BootRecord, invoke: Invoke, openedAtStart?: OpenedWorkspace) {
  const [boot, setBoot] = useState(initialBoot);
  // Handlers that run between renders read the boot record here.
  const bootRef = useRef(boot);
  bootRef.current = boot;

  const opened = useMemo(() => openedAtStart ?? openWorkspace(initialBoot.data), [initialBoot]);
  const [workspace, setWorkspace] = useState<Workspace>(opened.workspace);
  const [stale, setStale] = useState(false);
  const chainRef = useRef<CommitChain<Workspace> | null>(null);
  if (!chainRef.current) {
    chainRef.current = createCommitChain<Workspace>({
      invoke,
      owner: () => bootRef.current.owner,
      workspace: opened.workspace,
      version: initialBoot.version,
      onChange: (state) => {
        setWorkspace(state.workspace);
        setStale(state.stale);
      },
    });
  }
  const chain = chainRef.current;

  // Rejects when the upgrade save of the new workspace fails.
  const replaceBoot = async (next: BootRecord) => {
    const reopened = openWorkspace(next.data);
    bootRef.current = next;
    setBoot(next);
    chain.reset(reopened.workspace, next.version);
    if (reopened.needsSave) await chain.commit(() => true);
  };

  return { boot, bootRef, opened, workspace, stale, chain, replaceBoot };
}
