// The save chain: every change is a commit through `save`, queued so that saves reach the
// store in call order. A commit is applied to a copy-on-write draft of the workspace (immer):
// the copy shares every object the change did not touch, and the workspaces the chain holds
// are frozen, so nothing changes them in place. The copy replaces the workspace only once
// `save` answered; a refused save makes the window stale for the rest of its life. The text
// sent is the whole workspace, written from the kept texts of the objects it shares; the
// change's patches tell which entries of the large members it touched, so the rest are not
// looked up one by one; the same keys tell the rows and orders kept for the workspace which
// entries to read again.
import { enablePatches, freeze, produce, type Patch } from 'immer';
import { withJsonText, type Invoke } from '../bridge';
import { noteCommittedPlans } from '../model/changes';
import { codeError } from './errors';
import { frozenJson, type Touched } from './frozen-json';

enablePatches();

// The keys under each member of the root that the patches reach; a member replaced whole is
// left out (its entries are compared one by one), and so is everything when the root was.
function touchedBy(patches: readonly Patch[], from: object): Touched | undefined {
  const keys = new Map<string, Set<string>>();
  const whole = new Set<string>();
  for (const { path } of patches) {
    if (path.length === 0) return undefined;
    const member = String(path[0]);
    if (path.length === 1) {
      whole.add(member);
      keys.delete(member);
    } else if (!whole.has(member)) {
      let under = keys.get(member);
      if (!under) keys.set(member, (under = new Set()));
      under.add(String(path[1]));
    }
  }
  return { from, keys };
}

// The `plans` of a workspace, whose derived data (rows, notes, task order) is brought forward
// from the entries a commit touched.
const planOf = (workspace: unknown) => (workspace as { plans?: object }).plans ?? {};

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
  let current: CommitState<W> = { workspace: freeze(options.workspace, true), version: options.version, stale: false };
  let chain: Promise<void> = Promise.resolve();

  const publish = (next: CommitState<W>) => {
    current = next;
    options.onChange?.(current);
  };

  const run = async (mutate: (draft: W) => boolean | void): Promise<boolean> => {
    if (current.stale) throw codeError('stale_window');
    let changed = true;
    let patches: Patch[] = [];
    const next = produce(
      current.workspace,
      (draft) => {
        changed = mutate(draft as W) !== false;
      },
      (made) => (patches = made),
    ) as W;
    if (!changed) return false;
    const touched = touchedBy(patches, current.workspace as object);
    const plansTouched = touched?.keys.get('plans');
    if (plansTouched) noteCommittedPlans(planOf(current.workspace), planOf(next), plansTouched);
    const data = withJsonText(next as object, frozenJson(next, touched)!) as W;
    let version: number;
    try {
      version = (await options.invoke('save', { owner: options.owner(), version: current.version, data })) as number;
    } catch (error) {
      publish({ ...current, stale: true });
      throw error;
    }
    publish({ workspace: next, version, stale: false });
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
      publish({ workspace: freeze(workspace, true), version, stale: current.stale });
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
