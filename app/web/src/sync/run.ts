// One sync run: the enabling exchange when the account is not enabled yet, the attachment
// uploads of the rich exchange, then up to 16 exchanges. A run never raises: its outcome lands
// in the run status and in usage events. Every change goes through the shell's serialised
// commits, and each commit re-checks the owner, so an answer never lands in another account.
import { hasOwn, isObject } from '../model/values';
import { attachmentInventory, type StagedAsset, type Workspace } from '../model';
import { errorMessage, usageReason } from '../shell/errors';
import { fillBatch } from './batch';
import { anySendable, isSettled } from './entries';
import { codeOf, syncFail } from './errors';
import { applyExchange, checkRows, useRichWire } from './exchange';
import { initialRunStatus, type RunStatus } from './status';

export const MAX_EXCHANGES = 16;
export const MAX_UPLOADS = 20;
export const SYNC_INTERVAL_MS = 30_000;

export interface SyncHost {
  // The shell's commit chain.
  commit(mutate: (draft: Workspace) => boolean | void): Promise<boolean>;
  tail(): Promise<void>;
  state(): { workspace: Workspace; stale: boolean };
  // request(owner, action, body, progress?) over the bridge's `request` command.
  request(owner: string, action: string, body: unknown, progress?: string): Promise<unknown>;
  openChannel(onMessage: (message: unknown) => void): { id: string; close(): void };
  track(event: string, target?: string, reason?: string): void;
  owner(): string;
  busy(): boolean;
  now(): number;
  onStatus?(status: RunStatus): void;
}

export interface SyncEngine {
  run(userStarted: boolean): Promise<void>;
  status(): RunStatus;
  // After a change of account: the error texts and the upload go, sync reads as reachable.
  clearAccount(): void;
}

const LOCAL = 'local';
type Outcome = 'done' | 'ended';

export function createSyncEngine(host: SyncHost): SyncEngine {
  let status = initialRunStatus();
  let running = false;
  let currentUpload: object | undefined;

  const set = (change: Partial<RunStatus>) => {
    status = { ...status, ...change };
    host.onStatus?.(status);
  };
  const workspace = () => host.state().workspace;

  // A commit made for `owner` only: the chain may have been reset for another account meanwhile.
  const commitFor = (owner: string, mutate: (draft: Workspace) => boolean | void) =>
    host.commit((draft) => {
      if (host.owner() !== owner) syncFail('account_changed');
      return mutate(draft);
    });

  const uploadOne = async (owner: string, key: string, asset: StagedAsset): Promise<'next' | 'stop' | 'ended'> => {
    const token = {};
    currentUpload = token;
    set({ upload: { name: asset.name, percent: 0 } });
    host.track('attachment_start');
    let channel: { close(): void } | undefined;
    try {
      const opened = host.openChannel((message) => {
        const shown = status.upload;
        if (currentUpload !== token || host.owner() !== owner || !shown) return;
        if (Number.isInteger(message) && (message as number) > shown.percent && (message as number) <= 100) {
          set({ upload: { name: shown.name, percent: message as number } });
        }
      });
      channel = opened;
      const body = { id: asset.id, name: asset.name, image: asset.image, data: asset.data };
      await host.request(owner, 'note_file_upload', body, opened.id);
      if (host.owner() !== owner) {
        host.track('attachment_failure', undefined, 'cancelled');
        return 'ended';
      }
      await commitFor(owner, (draft) => {
        if (!draft.assets || !hasOwn(draft.assets, key)) return false;
        delete draft.assets[key];
      });
      host.track('attachment_success');
      return 'next';
    } catch (error) {
      host.track('attachment_failure', undefined, usageReason(error));
      if (host.owner() !== owner) return 'ended';
      set({ uploadError: codeOf(error) });
      return 'stop';
    } finally {
      if (currentUpload === token) currentUpload = undefined;
      channel?.close();
      set({ upload: null });
    }
  };

  const uploads = async (owner: string): Promise<Outcome> => {
    const referred = new Set<string>();
    for (const entry of Object.values(workspace().plans)) {
      const value = entry?.value;
      if (isObject(value) && value.kind === 'note' && value.document) {
        for (const { id } of attachmentInventory(value.document)) referred.add(id);
      }
    }
    set({ uploadError: '' });
    if (workspace().wireVersion !== 3) return 'done';
    const staged = Object.entries(workspace().assets ?? {})
      .filter(([key]) => referred.has(key))
      .slice(0, MAX_UPLOADS);
    for (const [key, asset] of staged) {
      const outcome = await uploadOne(owner, key, asset);
      if (outcome === 'ended') return 'ended';
      if (outcome === 'stop') break;
    }
    return 'done';
  };

  // Steps after the queued commits settled; raises on a failed exchange or commit.
  const exchanges = async (owner: string, userStarted: boolean): Promise<Outcome> => {
    if (workspace().wireVersion !== 3) {
      const catalog = await host.request(owner, 'catalog', {});
      if (isObject(catalog) && isObject(catalog.sync) && catalog.sync.richVersion === 3) {
        await commitFor(owner, useRichWire);
      }
    }
    const version = workspace().wireVersion ?? 2;
    const action = version === 3 ? 'sync_rich' : 'sync_full';

    if (workspace().enabled !== true) {
      const body = { owner, consent: version, enable: workspace().enroll === true, edits: [], cursor: 0 };
      const reply = await host.request(owner, action, body);
      if (!isObject(reply) || reply.enabled !== true) {
        if (userStarted) host.track('sync_failure', undefined, 'unavailable');
        return 'ended';
      }
      await commitFor(owner, (draft) => {
        draft.enabled = true;
        draft.enroll = false;
        applyExchange(draft, reply, host.now());
      });
    }

    if ((await uploads(owner)) === 'ended') return 'ended';

    for (let n = 0; n < MAX_EXCHANGES && workspace().enabled === true; n++) {
      if (workspace().flight.length === 0 && anySendable(workspace())) await commitFor(owner, fillBatch);
      const sent = workspace();
      const reply = await host.request(owner, action, { owner, consent: version, edits: sent.flight, cursor: sent.cursor });
      if (!isObject(reply) || reply.enabled !== true) syncFail('sync_unavailable');
      checkRows(reply);
      const rows = reply.rows as unknown[];
      // A reply that brings nothing new is not applied: nothing is saved, not even its cursor.
      if (rows.length > 0 || sent.flight.length > 0 || (reply.more === true) !== (sent.more === true)) {
        await commitFor(owner, (draft) => applyExchange(draft, reply, host.now()));
      }
      set({ online: true, error: '' });
      if (reply.more !== true && !anySendable(workspace())) break;
    }
    return 'done';
  };

  const run = async (userStarted: boolean): Promise<void> => {
    if (running || host.busy() || host.state().stale || host.owner() === LOCAL || workspace().auto === false) return;
    running = true;
    set({ syncing: true });
    if (userStarted) host.track('sync_start');
    try {
      await host.tail();
      const owner = host.owner();
      let outcome: Outcome;
      try {
        outcome = await exchanges(owner, userStarted);
      } catch (error) {
        if (userStarted) host.track('sync_failure', undefined, usageReason(error));
        set({ online: false, error: errorMessage(error) });
        return;
      }
      if (outcome === 'ended' || !userStarted) return;
      if (status.uploadError !== '') host.track('sync_failure', undefined, usageReason(status.uploadError));
      else if (!isSettled(workspace())) host.track('sync_failure', undefined, 'pending');
      else host.track('sync_success');
    } finally {
      running = false;
      set({ syncing: false });
    }
  };

  const clearAccount = () => {
    currentUpload = undefined;
    set({ online: true, error: '', upload: null, uploadError: '' });
  };

  return { run, status: () => status, clearAccount };
}
