// A model of the sync service for the tests, and a device built the way the shell builds one
// (its own commit chain over a stand-in store) talking to it through a stand-in `request`.
// Like the native side, the stand-ins rewrite every body, answer and stored workspace with
// object members in ascending key order.
import { current } from 'immer';
import { createCommitChain } from '../../src/shell/commits';
import { openWorkspace, type Workspace } from '../../src/model';
import { createSyncEngine, type SyncEngine } from '../../src/sync';

export function sortKeys<T>(value: T): T {
  if (Array.isArray(value)) return value.map(sortKeys) as T;
  if (value === null || typeof value !== 'object') return value;
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(value).sort()) out[key] = sortKeys((value as Record<string, unknown>)[key]);
  return out as T;
}

interface Stored {
  rev: number;
  value: Record<string, unknown> | null;
}

interface Edit {
  id: string;
  base: number;
  op: string;
  value: Record<string, unknown> | null;
}

const isRich = (value: Stored['value']) => value !== null && value.kind === 'note' && 'document' in value;

// Revisions come from one change counter, so a record's revision is also its place in the
// change feed and the cursor is the highest revision handed out.
export class SyncService {
  records = new Map<string, Stored>();
  counter = 0;
  accountEnabled = false;
  richVersion = 2;
  pageSize = 50;
  // A repeated operation id is acknowledged again instead of refused, as an operation-based
  // service does; off, the resent edit comes back as a conflict with its own result.
  idempotent = true;
  applied = new Map<string, { id: string; rev: number }>();
  uploads = new Map<string, Record<string, unknown>>();
  acked = new Set<string>();
  requests: { action: string; body: Record<string, unknown> }[] = [];
  // Operations applied a second time: an edit sent twice.
  duplicates = 0;

  // What a client of the wire version sees of a record: the plain exchange shows a rich note
  // as deleted at its revision.
  private shown(value: Stored['value'], consent: number) {
    return consent < 3 && isRich(value) ? null : value;
  }

  private row(id: string, stored: Stored, consent: number) {
    return { id, rev: stored.rev, value: this.shown(stored.value, consent) };
  }

  handle(action: string, body: Record<string, unknown>): unknown {
    this.requests.push({ action, body });
    if (action === 'catalog') return { sync: { richVersion: this.richVersion } };
    if (action === 'note_file_upload') {
      this.uploads.set(body.id as string, body);
      return { id: body.id };
    }
    if (action !== 'sync_full' && action !== 'sync_rich') throw 'unauthorized';
    const consent = body.consent as number;
    if (body.enable === true) this.accountEnabled = true;
    const cursor = body.cursor as number;
    if (!this.accountEnabled) return { enabled: false, ack: [], rows: [], conflicts: [], cursor, more: false };
    const ack: { id: string; op: string; rev: number }[] = [];
    const conflicts: { id: string; rev: number; value: unknown }[] = [];
    for (const edit of body.edits as Edit[]) {
      const known = this.applied.get(edit.op);
      if (known && this.idempotent) {
        ack.push({ id: edit.id, op: edit.op, rev: known.rev });
        continue;
      }
      const current = this.records.get(edit.id);
      if (edit.base === (current?.rev ?? 0)) {
        if (this.applied.has(edit.op)) this.duplicates += 1;
        const rev = ++this.counter;
        this.records.set(edit.id, { rev, value: edit.value });
        this.applied.set(edit.op, { id: edit.id, rev });
        this.acked.add(edit.op);
        ack.push({ id: edit.id, op: edit.op, rev });
      } else {
        conflicts.push(current ? this.row(edit.id, current, consent) : { id: edit.id, rev: 0, value: null });
      }
    }
    const changed = [...this.records.entries()].filter(([, s]) => s.rev > cursor).sort((a, b) => a[1].rev - b[1].rev);
    const page = changed.slice(0, this.pageSize);
    const more = changed.length > page.length;
    const next = more ? page[page.length - 1]![1].rev : Math.max(cursor, this.counter);
    return { enabled: true, ack, rows: page.map(([id, s]) => this.row(id, s, consent)), conflicts, cursor: next, more };
  }

  // The live records as a client of the wire version would hold them.
  live(consent = 3): Record<string, unknown> {
    const out: Record<string, unknown> = {};
    for (const [id, stored] of [...this.records.entries()].sort()) {
      const value = this.shown(stored.value, consent);
      if (value !== null) out[id] = value;
    }
    return out;
  }
}

export type Fault = 'before' | 'lose' | undefined;

export interface Device {
  owner: string;
  engine: SyncEngine;
  workspace(): Workspace;
  version(): number;
  saves: number;
  events: unknown[][];
  progress: number[][];
  stored(): unknown;
  // The next request (of `action`, when given) fails: 'before' reaches nothing, 'lose' is
  // applied and its answer lost.
  fail(fault: Fault, code?: string, action?: string): void;
  commit(mutate: (draft: Workspace) => boolean | void): Promise<boolean>;
  sync(userStarted?: boolean): Promise<void>;
  // Starts again from what the store holds, members in key order as `load` gives them.
  restart(): void;
  signOut(): void;
  requestHook?: (action: string) => Promise<void> | void;
  // Sees every commit the engine makes: the draft before and after, and the last answer.
  commitHook?: (before: Workspace, after: Workspace, lastAnswer: unknown) => void;
}

export function createDevice(service: SyncService, options: { owner?: string; workspace?: Workspace; now?: () => number } = {}): Device {
  const owner = options.owner ?? 'owner-1';
  let currentOwner = owner;
  let stored: unknown = null;
  let version = 0;
  const start = openWorkspace(options.workspace ?? null).workspace;
  let nextFault: { fault: Fault; code: string; action?: string } | undefined;
  const channels = new Map<string, (message: unknown) => void>();
  let channelCount = 0;
  let lastAnswer: unknown;

  const invoke = async (command: string, args: Record<string, unknown> = {}) => {
    if (command !== 'save') throw 'unknown_command';
    if (args.owner !== currentOwner || args.version !== version) throw 'storage_changed';
    stored = sortKeys(structuredClone(args.data));
    version += 1;
    device.saves += 1;
    return version;
  };
  const chain = createCommitChain<Workspace>({ invoke, owner: () => currentOwner, workspace: start, version });

  const request = async (who: string, action: string, body: unknown, progress?: string) => {
    await device.requestHook?.(action);
    if (who !== currentOwner) throw 'account_changed';
    const fault = nextFault && (nextFault.action ?? action) === action ? nextFault : undefined;
    if (fault) nextFault = undefined;
    if (fault?.fault === 'before') throw fault.code;
    const answer = service.handle(action, sortKeys(structuredClone(body)) as Record<string, unknown>);
    if (progress !== undefined) {
      const send = channels.get(progress);
      for (const percent of [40, 30, 100]) send?.(percent);
    }
    if (fault?.fault === 'lose') throw fault.code;
    if (who !== currentOwner) throw 'account_changed';
    lastAnswer = sortKeys(structuredClone(answer));
    return structuredClone(lastAnswer);
  };

  const device: Device = {
    owner,
    saves: 0,
    events: [],
    progress: [],
    engine: undefined as unknown as SyncEngine,
    workspace: () => chain.state().workspace,
    version: () => version,
    stored: () => stored,
    fail(fault, code = 'offline', action) {
      nextFault = { fault, code, action };
    },
    commit: (mutate) => chain.commit(mutate),
    sync: (userStarted = false) => device.engine.run(userStarted),
    restart() {
      chain.reset(openWorkspace(stored ?? null).workspace, version);
    },
    signOut() {
      currentOwner = 'local';
    },
  };
  device.engine = createSyncEngine({
    commit: (mutate) =>
      chain.commit((draft) => {
        // The draft is a copy-on-write proxy; `current` gives its state as plain objects.
        const before = device.commitHook ? current(draft) : draft;
        const changed = mutate(draft);
        device.commitHook?.(before, draft, lastAnswer);
        return changed;
      }),
    tail: chain.tail,
    state: chain.state,
    request,
    openChannel(onMessage) {
      const id = `channel-${++channelCount}`;
      const log: number[] = [];
      device.progress.push(log);
      channels.set(id, (message) => {
        onMessage(message);
        log.push(device.engine.status().upload?.percent ?? -1);
      });
      return { id, close: () => channels.delete(id) };
    },
    track: (...args) => void device.events.push(args.filter((a) => a !== undefined)),
    owner: () => currentOwner,
    busy: () => false,
    now: options.now ?? (() => 1_800_000_000_000),
  });
  return device;
}
