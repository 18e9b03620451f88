// The usage tracker: numbered events grouped under a usage session, queued (at most 64) and
// sent in batches of up to 16 per session. It never throws into the page; batches that are not
// delivered are retried every 15 s while events wait.
import { REASONS, TARGETS, VOCABULARY, type UsagePlatform } from './usage-vocabulary';

export interface UsageEvent {
  seq: number;
  event: string;
  target?: string;
  reason?: string;
}
export interface UsageBatch {
  session: string;
  events: UsageEvent[];
}
interface UsageSession {
  id: string;
  seq: number;
  last: number;
}
export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export interface UsageTrackerOptions {
  platform: UsagePlatform;
  send: (batch: UsageBatch) => Promise<unknown>;
  storage?: KeyValueStore;
  clock?: () => number;
  newId?: () => string;
}

export interface UsageTracker {
  track(event: string, target?: string, reason?: string): void;
  flush(): Promise<void>;
  flushOnHide(): void;
  session(): string | undefined;
}

export const SESSION_KEY = 'mirabont-usage-session';
const IDLE_MS = 1_800_000;
const MAX_SEQ = 512;
const QUEUE_LIMIT = 64;
const BATCH_LIMIT = 16;
const RETRY_MS = 15_000;
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

function readStored(storage: KeyValueStore): UsageSession | undefined {
  try {
    const value = JSON.parse(storage.getItem(SESSION_KEY) ?? 'null') as unknown;
    if (!value || typeof value !== 'object' || Array.isArray(value)) return undefined;
    const { id, seq, last } = value as Record<string, unknown>;
    if (typeof id !== 'string' || !UUID_V4.test(id)) return undefined;
    if (typeof seq !== 'number' || !Number.isInteger(seq) || seq < 0 || seq > MAX_SEQ) return undefined;
    if (typeof last !== 'number' || !Number.isFinite(last)) return undefined;
    return { id, seq, last };
  } catch {
    return undefined;
  }
}

export function isValidUsageEvent(platform: UsagePlatform, value: unknown): value is UsageEvent {
  if (!value || typeof value !== 'object' || Array.isArray(value)) return false;
  const record = value as Record<string, unknown>;
  if (Object.keys(record).some((key) => !['seq', 'event', 'target', 'reason'].includes(key))) return false;
  const { seq, event, target, reason } = record;
  if (typeof seq !== 'number' || !Number.isInteger(seq) || seq < 1 || seq > MAX_SEQ) return false;
  if (typeof event !== 'string' || !VOCABULARY[platform].has(event)) return false;
  const targets = TARGETS[event];
  if (targets ? typeof target !== 'string' || !targets.includes(target) : target !== undefined) return false;
  if (event.endsWith('_failure') ? typeof reason !== 'string' || !REASONS.has(reason) : reason !== undefined)
    return false;
  return true;
}

export function createUsageTracker(options: UsageTrackerOptions): UsageTracker {
  const { platform, send, storage } = options;
  const clock = options.clock ?? (() => Date.now());
  const newId = options.newId ?? (() => crypto.randomUUID());
  let current: UsageSession | undefined;
  const queue: { session: string; event: UsageEvent }[] = [];
  let flushing = false;
  let retry: ReturnType<typeof setTimeout> | undefined;

  const attempt = async (batch: UsageBatch): Promise<boolean> => {
    try {
      return Boolean(await send(batch));
    } catch {
      return false;
    }
  };

  const batchOf = (session: string): { entries: typeof queue; batch: UsageBatch } => {
    const entries = queue.filter((entry) => entry.session === session).slice(0, BATCH_LIMIT);
    return { entries, batch: { session, events: entries.map((entry) => entry.event) } };
  };

  const flush = async (): Promise<void> => {
    if (flushing || queue.length === 0) return;
    if (retry !== undefined) clearTimeout(retry);
    retry = undefined;
    flushing = true;
    try {
      while (queue.length > 0) {
        const { entries, batch } = batchOf(queue[0].session);
        if (!(await attempt(batch))) {
          retry = setTimeout(() => {
            retry = undefined;
            if (current && clock() - current.last >= IDLE_MS) queue.length = 0;
            void flush();
          }, RETRY_MS);
          return;
        }
        for (const entry of entries) queue.splice(queue.indexOf(entry), 1);
      }
    } finally {
      flushing = false;
    }
  };

  const track = (event: string, target?: string, reason?: string): void => {
    try {
      const t = clock();
      if (storage) {
        const stored = readStored(storage);
        if (stored && (!current || stored.last >= current.last)) current = stored;
      }
      if (!current || t < current.last || t - current.last >= IDLE_MS || current.seq >= MAX_SEQ) {
        current = { id: newId(), seq: 0, last: t };
      }
      const candidate: UsageEvent = { seq: current.seq + 1, event };
      if (target !== undefined) candidate.target = target;
      if (reason !== undefined) candidate.reason = reason;
      if (!isValidUsageEvent(platform, candidate)) return;
      current = { id: current.id, seq: candidate.seq, last: t };
      if (storage) {
        try {
          storage.setItem(SESSION_KEY, JSON.stringify(current));
        } catch {
          // A full or refused storage only costs the session's continuity.
        }
      }
      if (queue.length >= QUEUE_LIMIT) queue.shift();
      queue.push({ session: current.id, event: candidate });
      if (retry === undefined && !flushing) queueMicrotask(() => void flush());
    } catch {
      // Usage reporting never disturbs the page.
    }
  };

  const flushOnHide = (): void => {
    try {
      for (const session of new Set(queue.map((entry) => entry.session))) {
        const events = queue.filter((entry) => entry.session === session).map((entry) => entry.event);
        for (let i = 0; i < events.length; i += BATCH_LIMIT) {
          void attempt({ session, events: events.slice(i, i + BATCH_LIMIT) });
        }
      }
    } catch {
      // Ignored: the queue stays for a later flush.
    }
  };

  const session = (): string | undefined =>
    current && clock() - current.last < IDLE_MS ? current.id : undefined;

  return { track, flush, flushOnHide, session };
}

// The window and document events that drive flushing.
export function registerUsageListeners(
  tracker: UsageTracker,
  win: Pick<Window, 'addEventListener'>,
  doc: Pick<Document, 'addEventListener' | 'visibilityState'>,
): void {
  win.addEventListener('online', () => void tracker.flush());
  win.addEventListener('pagehide', () => tracker.flushOnHide());
  doc.addEventListener('visibilitychange', () => {
    if (doc.visibilityState === 'hidden') tracker.flushOnHide();
  });
}
