// The save chain: every change is a commit of a deep copy of the whole workspace through
// `save`, queued so that saves reach the store in call order. The copy replaces the workspace
// only once `save` answered; a refused save makes the window stale for the rest of its life.
import type { Invoke } from '../bridge';
import { codeError } from './errors';

export interface CommitState<W> {
  workspace: W;
  version: number;
  stale: boolean;
}

export interface CommitChain<W> {
  commit(mutate: (draft: W) => boolean | void): Promise<boolean>;
  // Settles once every commit queued so far has settled; never fails.
  tail(): Promise<void>;
  state(): CommitState<W>;
  // Replaces everything after a sign-in or sign-out; queued commits still run, on the new state.
  reset(workspace: W, version: number): void;
}

export function createCommitChain<W>(options: {
  invoke: Invoke;
  owner: () => string;
  workspace: W;
  version: number;
  onChange?: (state: CommitState<W>) => void;
}): CommitChain<W> {
  let current: CommitState<W> = { workspace: options.workspace, version: options.version, stale: false };
  let chain: Promise<void> = Promise.resolve();

  const publish = (next: CommitState<W>) => {
    current = next;
    options.onChange?.(current);
  };

  const run = async (mutate: (draft: W) => boolean | void): Promise<boolean> => {
    if (current.stale) throw codeError('stale_window');
    const draft = structuredClone(current.workspace);
    if (mutate(draft) === false) return false;
    let version: number;
    try {
      version = (await options.invoke('save', { owner: options.owner(), version: current.version, data: draft })) as number;
    } catch (error) {
      publish({ ...current, stale: true });
      throw error;
    }
    publish({ workspace: draft, version, stale: false });
    return true;
  };

  return {
    commit(mutate) {
      const outcome = chain.then(() => run(mutate));
      chain = outcome.then(
        () => undefined,
        () => undefined,
      );
      return outcome;
    },
    tail: () => chain,
    state: () => current,
    reset(workspace, version) {
      publish({ workspace, version, stale: current.stale });
    },
  };
}

// One user action at a time: an action started while another runs is dropped, not queued.
export function createBusyRunner(hooks: {
  setBusy: (busy: boolean) => void;
  clearMessage: () => void;
  onFailure: (error: unknown) => void;
}) {
  let busy = false;
  return async function runBusy(action: () => Promise<unknown>, onError?: (error: unknown) => void): Promise<void> {
    if (busy) return;
    hooks.clearMessage();
    busy = true;
    hooks.setBusy(true);
    try {
      await action();
    } catch (error) {
      onError?.(error);
      hooks.onFailure(error);
    } finally {
      busy = false;
      hooks.setBusy(false);
    }
  };
}
