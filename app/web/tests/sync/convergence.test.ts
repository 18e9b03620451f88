// Convergence: devices of one account edit at random, sync in random interleavings, lose
// answers and resolve conflicts at random. Once everything settled, every device holds the
// service's records, no operation was applied twice, and no engine commit dropped a local
// change: a change leaves an entry only acknowledged, kept as the local side of a conflict,
// or with every field it changed still in the record.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { entryOf, isEventOrTodo, stageEdit, upgradeItem, type PlanEntry, type PlanRecord, type Workspace } from '../../src/model';
import { resolveConflict } from '../../src/sync';
import { allDay, item, note, richDoc, task } from './fixtures';
import { createDevice, sortKeys, SyncService, type Device } from './service';

// Step kinds with their weights.
const KINDS = {
  create: 4, edit: 4, complete: 2, delete: 1, move: 2, reorder: 1, sync: 3, syncTogether: 2, syncWhileEditing: 2,
  lose: 1, resolve: 2, restart: 1, rich: 1,
} as const;

interface Step {
  kind: keyof typeof KINDS;
  device: number;
  pick: number;
  flag: boolean;
}

const step = fc.record({
  kind: fc.oneof(...Object.entries(KINDS).map(([kind, weight]) => ({ arbitrary: fc.constant(kind as Step['kind']), weight }))),
  device: fc.nat(2),
  pick: fc.nat(1000),
  flag: fc.boolean(),
});

const idOf = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const liveIds = (w: Workspace) => Object.keys(w.plans).filter((id) => w.plans[id]!.value !== null && w.plans[id]!.conflict !== true).sort();

// A changed version of a record; small value sets make equal changes on two devices likely.
function changed(record: PlanRecord, s: Step): PlanRecord | null {
  const value = isEventOrTodo(record) ? upgradeItem(record) : record;
  if (value.kind === 'settings') return null;
  if (value.kind === 'note') {
    switch (s.kind) {
      case 'edit': return s.flag ? { ...value, title: `n${s.pick % 4}` } : { ...value, body: `b${s.pick % 3}`, document: undefined };
      case 'move': return { ...value, document: richDoc(), body: '' };
      case 'reorder': return { ...value, manualOrder: s.pick % 4 };
      default: return { ...value, title: `n${s.pick % 4}` };
    }
  }
  switch (s.kind) {
    case 'edit':
      return s.flag && value.kind === 'todo'
        ? { ...value, subtasks: [{ id: 's1', title: `step ${s.pick % 3}`, is_done: s.pick % 2 === 0 }] }
        : { ...value, title: `t${s.pick % 4}` };
    case 'complete': return { ...value, done: !value.done };
    case 'move': {
      const day = `2025-03-${String(1 + (s.pick % 3)).padStart(2, '0')}`;
      if (s.pick % 3 === 0) return { ...value, ...allDay(day), kind: value.kind, title: value.title };
      if (s.pick % 3 === 1) return { ...value, at: Date.UTC(2025, 2, 1, s.pick % 24), hasTime: true, day: null };
      return { ...value, at: null, hasTime: false, day: null };
    }
    case 'reorder': return { ...value, manualOrder: s.pick % 4 };
    default: return value;
  }
}

function created(s: Step): PlanRecord {
  switch (s.pick % 3) {
    case 0: return item({ title: `e${s.pick % 5}`, createdAt: s.pick });
    case 1: return task({ title: `t${s.pick % 5}`, createdAt: s.pick });
    default: return s.flag ? note({ document: richDoc(), body: '', createdAt: s.pick }) : note({ createdAt: s.pick });
  }
}

async function userEdit(device: Device, s: Step, counter: { next: number }): Promise<void> {
  await device.commit((draft) => {
    if (s.kind === 'create') {
      stageEdit(draft, idOf(counter.next++), created(s));
      return;
    }
    const ids = liveIds(draft);
    if (ids.length === 0) return false;
    const id = ids[s.pick % ids.length]!;
    if (s.kind === 'delete') return void stageEdit(draft, id, null);
    const next = changed(draft.plans[id]!.value!, s);
    if (next === null) return false;
    stageEdit(draft, id, next);
  }).catch(() => undefined);
}

async function resolveOne(device: Device, pick: number, keepMine: boolean): Promise<void> {
  const ids = Object.keys(device.workspace().plans).filter((id) => device.workspace().plans[id]!.conflict === true).sort();
  if (ids.length === 0) return;
  await device.commit((draft) => resolveConflict(draft, ids[pick % ids.length]!, keepMine)).catch(() => undefined);
}

// Fields compared by content, whatever their member order; an absent field reads as null.
const field = (record: PlanRecord, name: string) => JSON.stringify(sortKeys((record as unknown as Record<string, unknown>)[name] ?? null));

function checkNoLoss(before: Workspace, after: Workspace, answer: unknown, problems: string[]): void {
  const acked = new Set(((answer as { ack?: { op: string }[] })?.ack ?? []).map((a) => a.op));
  for (const [id, was] of Object.entries(before.plans)) {
    if (typeof was.pending !== 'string' || acked.has(was.pending)) continue;
    const now: PlanEntry | undefined = entryOf(after, id);
    if (now?.conflict === true) {
      if (JSON.stringify(sortKeys(now.value)) !== JSON.stringify(sortKeys(was.value))) problems.push(`${id}: conflict lost the local side`);
      continue;
    }
    if (was.value === null) {
      if (now && now.value !== null) problems.push(`${id}: a pending deletion was undone`);
      continue;
    }
    if (!now || now.value === null) {
      problems.push(`${id}: a pending change disappeared`);
      continue;
    }
    // What the local change builds on: an acknowledged earlier edit of the record, if any.
    const earlier = before.flight.find((edit) => edit.id === id && acked.has(edit.op));
    const known = earlier ? earlier.value : was.base;
    const mine = upgradeItem(was.value as never) as PlanRecord;
    const base = known === null ? null : (upgradeItem(known as never) as PlanRecord);
    const names = new Set([...Object.keys(mine), ...Object.keys(base ?? {})]);
    for (const name of names) {
      if (base && field(mine, name) === field(base, name)) continue;
      if (field(upgradeItem(now.value as never) as PlanRecord, name) !== field(mine, name)) problems.push(`${id}: local ${name} dropped`);
    }
  }
}

const canonical = (w: Workspace) =>
  JSON.stringify(sortKeys(Object.fromEntries(Object.entries(w.plans).filter(([, e]) => e.value !== null).map(([id, e]) => [id, e.value]))));

async function scenario(steps: Step[], idempotent: boolean): Promise<void> {
  const service = new SyncService();
  service.accountEnabled = true;
  service.pageSize = 4;
  service.idempotent = idempotent;
  const problems: string[] = [];
  const devices = [0, 1, 2].map(() => {
    const device = createDevice(service, { workspace: { plans: {}, cursor: 0, enabled: false, notes: [], flight: [], schema: 2 } });
    device.commitHook = (before, after, answer) => checkNoLoss(before, after, answer, problems);
    return device;
  });
  const counter = { next: 1 };
  for (const s of steps) {
    const device = devices[s.device]!;
    switch (s.kind) {
      case 'sync': await device.sync(s.flag); break;
      case 'syncTogether': await Promise.all(devices.map((d, i) => (i === s.device && !s.flag ? undefined : d.sync()))); break;
      case 'syncWhileEditing':
        device.requestHook = async (action) => {
          if (!action.startsWith('sync_')) return;
          device.requestHook = undefined;
          await userEdit(device, { ...s, kind: s.flag ? 'edit' : 'complete' }, counter);
        };
        await device.sync();
        device.requestHook = undefined;
        break;
      case 'lose': device.fail('lose', 'offline', s.flag ? 'sync_full' : undefined); break;
      case 'resolve': await resolveOne(device, s.pick, s.flag); break;
      case 'restart': device.restart(); break;
      case 'rich': service.richVersion = 3; break;
      default: await userEdit(device, s, counter);
    }
  }
  // Settling: the rich exchange lets every note travel; conflicts are resolved, at random in
  // the first round and for the service's version afterwards so the rounds end.
  service.richVersion = 3;
  for (const device of devices) device.fail(undefined);
  const done = () =>
    devices.every((d) => d.workspace().cursor === service.counter && d.workspace().flight.length === 0 &&
      Object.values(d.workspace().plans).every((e) => e.pending === undefined && e.conflict !== true) && d.workspace().more !== true);
  for (let round = 0; round < 12 && !done(); round++) {
    for (const device of devices) {
      while (Object.values(device.workspace().plans).some((e) => e.conflict === true)) {
        await resolveOne(device, round, round === 0 && device.events.length % 2 === 0);
      }
      await device.sync();
    }
  }
  expect(problems).toEqual([]);
  expect(done()).toBe(true);
  expect(service.duplicates).toBe(0);
  const expected = JSON.stringify(sortKeys(service.live(3)));
  for (const device of devices) expect(canonical(device.workspace())).toBe(expected);
}

describe('convergence', () => {
  it.each([true, false])('devices settle on the same records (idempotent service: %s)', async (idempotent) => {
    await fc.assert(
      fc.asyncProperty(fc.array(step, { minLength: 10, maxLength: 60, size: 'max' }), (steps) => scenario(steps, idempotent)),
      { numRuns: Number(process.env.SYNC_RUNS ?? 150) },
    );
  });
});
