import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import {
  itemRows, MAX_ORDER, moveToDate, reorderTask, taskOrder, upgradeItem,
  type DragSnapshot, type Item, type Placement, type PlanEntry, type Workspace,
} from '../../src/model';
import { A, B, C, D, allDay, clean, item, task, workspaceOf } from './fixtures';
import { oracleTaskOrder, renumberingReorder } from './reorder-oracle';

const snapshot = (workspace: Workspace, id: string, zone: string): DragSnapshot => ({
  id,
  value: structuredClone(upgradeItem(workspace.plans[id]!.value as Item)),
  zone,
});
const valueOf = (workspace: Workspace, id: string) => workspace.plans[id]!.value as Item;

describe('moveToDate', () => {
  const NY = 'America/New_York';
  // 2025-03-04 10:15:42.123 in New York (EST, UTC−5).
  const timed = item({ at: Date.UTC(2025, 2, 4, 15, 15, 42, 123) });

  it.each<[string, Item, string, number | undefined, number | null]>([
    ['to another day keeps the time and the seconds', timed, '2025-03-06', undefined, Date.UTC(2025, 2, 6, 15, 15, 42, 123)],
    ['across the spring change keeps the wall time', timed, '2025-03-10', undefined, Date.UTC(2025, 2, 10, 14, 15, 42, 123)],
    ['to another time drops the seconds', timed, '2025-03-04', 9 * 60 + 5, Date.UTC(2025, 2, 4, 14, 5)],
    ['to another day and time drops the seconds', timed, '2025-03-05', 23 * 60 + 59, Date.UTC(2025, 2, 6, 4, 59)],
    ['to the same time on another day via minutes keeps the seconds', timed, '2025-03-05', 10 * 60 + 15, Date.UTC(2025, 2, 5, 15, 15, 42, 123)],
    ['an undated task gets 10:00 on the day', task(), '2025-03-04', undefined, Date.UTC(2025, 2, 4, 15)],
    ['an undated task dropped on a time', task(), '2025-03-04', 7 * 60, Date.UTC(2025, 2, 4, 12)],
    ['an item before 1970 keeps its milliseconds', item({ at: Date.UTC(1960, 0, 1, 15, 0, 0, 7) }), '1960-01-02', undefined, Date.UTC(1960, 0, 2, 15, 0, 0, 7)],
    ['onto its own day and time does nothing', timed, '2025-03-04', undefined, null],
    ['onto its own minute does nothing', timed, '2025-03-04', 10 * 60 + 15, null],
    ['a repeating item does not move', item({ recurrence: 'weekly' }), '2025-03-09', 60, null],
  ])('a timed or undated item %s', (_name, value, day, minutes, expectedAt) => {
    const workspace = workspaceOf({ [A]: clean(value) }, NY);
    const before = JSON.stringify(workspace);
    const changed = moveToDate(workspace, snapshot(workspace, A, NY), day, minutes);
    expect(changed).toBe(expectedAt !== null);
    if (expectedAt === null) {
      expect(JSON.stringify(workspace)).toBe(before);
    } else {
      expect(valueOf(workspace, A)).toMatchObject({ at: expectedAt, hasTime: true, day: null });
      expect(workspace.plans[A]!.pending).toBeDefined();
    }
  });

  it.each<[string, string, number | undefined, boolean]>([
    ['moves by day only', '2025-03-09', undefined, true],
    ['ignores a minute', '2025-03-09', 600, true],
    ['does nothing on its own day', '2025-03-04', 600, false],
  ])('an all-day item %s', (_name, day, minutes, changed) => {
    const workspace = workspaceOf({ [A]: clean(allDay('2025-03-04')) }, NY);
    expect(moveToDate(workspace, snapshot(workspace, A, NY), day, minutes)).toBe(changed);
    const expected = changed ? day : '2025-03-04';
    expect(valueOf(workspace, A)).toMatchObject({ day: expected, hasTime: false, at: Date.parse(`${expected}T00:00Z`) });
  });

  it('refuses a wall time that the zone skips', () => {
    const workspace = workspaceOf({ [A]: clean(timed) }, NY);
    expect(() => moveToDate(workspace, snapshot(workspace, A, NY), '2025-03-09', 2 * 60 + 30)).toThrow('invalid_drop_time');
  });

  it.each<[string, (workspace: Workspace, drag: DragSnapshot) => void, string]>([
    ['the record was deleted', (w) => void (w.plans[A]!.value = null), 'stale'],
    ['the record disappeared', (w) => void delete w.plans[A], 'stale'],
    ['the record became a note', (w) => void (w.plans[A]!.value = { kind: 'note', title: '', body: '', createdAt: 0, manualOrder: null }), 'stale'],
    ['the record was moved meanwhile', (w) => void ((w.plans[A]!.value as Item).at = 0), 'stale'],
    ['the record started repeating', (w) => void ((w.plans[A]!.value as Item).recurrence = 'daily'), 'stale'],
    ['the zone changed', (_w, drag) => void (drag.zone = 'Europe/Berlin'), 'stale'],
    ['the record is in conflict', (w) => void (w.plans[A]!.conflict = true), 'conflict'],
  ])('raises when %s', (_name, change, code) => {
    const workspace = workspaceOf({ [A]: clean(timed) }, NY);
    const drag = snapshot(workspace, A, NY);
    change(workspace, drag);
    expect(() => moveToDate(workspace, drag, '2025-03-06')).toThrow(code);
  });
});

describe('reorderTask', () => {
  // Open tasks A, B, C at positions 0, 1, 3 and a completed task D at 2: positions count over both sections.
  const tasks = () =>
    workspaceOf({
      [A]: clean(task({ title: 'a', manualOrder: 0 })),
      [B]: clean(task({ title: 'b', manualOrder: 1 })),
      [D]: clean(task({ title: 'd', manualOrder: 2, done: true })),
      [C]: clean(task({ title: 'c', manualOrder: 3 })),
      'eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee': clean(item({ manualOrder: 0 })),
    });
  const orders = (workspace: Workspace) => [A, B, D, C].map((id) => valueOf(workspace, id).manualOrder);
  const list = (workspace: Workspace) => taskOrder(itemRows(workspace)).map((row) => row.id);
  const staged = (workspace: Workspace) => [A, B, C, D].filter((id) => workspace.plans[id]?.pending !== undefined);

  // Only the records whose number the new order needs are staged: a completed task standing
  // between the moved ones is renumbered when that saves changes in the open section.
  it.each<[string, string, string, 'before' | 'after', string[], string[]]>([
    ['the first task after the last', A, C, 'after', [B, C, D, A], [A, D]],
    ['the last task before the first', C, A, 'before', [C, A, D, B], [B, C, A]],
    ['a task before its neighbour', B, A, 'before', [B, A, D, C], [B, A]],
  ])('moves %s within the open section', (_name, dragged, target, placement, expected, changed) => {
    const workspace = tasks();
    expect(reorderTask(workspace, snapshot(workspace, dragged, ''), target, placement)).toBe(true);
    expect(list(workspace)).toEqual(expected);
    expect(staged(workspace)).toEqual(changed.sort());
  });

  it.each<[string, string, string, 'before' | 'after']>([
    ['onto itself', A, A, 'after'],
    ['after the task before it', B, A, 'after'],
    ['before the task after it', A, B, 'before'],
    ['into the completed section', A, D, 'before'],
  ])('does nothing when dropped %s', (_name, dragged, target, placement) => {
    const workspace = tasks();
    const before = JSON.stringify(workspace);
    expect(reorderTask(workspace, snapshot(workspace, dragged, ''), target, placement)).toBe(false);
    expect(JSON.stringify(workspace)).toBe(before);
  });

  // Unordered tasks that stand in their order at the top stay unordered; those after the moved
  // one are numbered by position over both sections.
  it('numbers the unordered tasks that the new order needs, over both sections', () => {
    const workspace = workspaceOf({
      [A]: clean(task({ title: 'a', at: Date.UTC(2025, 0, 2), day: '2025-01-02' })),
      [B]: clean(task({ title: 'b', at: Date.UTC(2025, 0, 1), day: '2025-01-01' })),
      [D]: clean(task({ title: 'd', done: true })),
      [C]: clean(task({ title: 'c', manualOrder: 0 })),
    });
    expect(reorderTask(workspace, snapshot(workspace, C, ''), B, 'before')).toBe(true);
    expect(orders(workspace)).toEqual([3, 1, 2, 0]);
    // Dropped below the last one, only the moved task needs a number.
    const unordered = workspaceOf({
      [A]: clean(task({ title: 'a', at: Date.UTC(2025, 0, 1), day: '2025-01-01' })),
      [B]: clean(task({ title: 'b', at: Date.UTC(2025, 0, 2), day: '2025-01-02' })),
      [C]: clean(task({ title: 'c', at: Date.UTC(2025, 0, 3), day: '2025-01-03' })),
    });
    expect(reorderTask(unordered, snapshot(unordered, A, ''), C, 'after')).toBe(true);
    expect(list(unordered)).toEqual([B, C, A]);
    expect(staged(unordered)).toEqual([A]);
    expect(valueOf(unordered, A).manualOrder).toBe(2);
  });

  it.each<[string, (workspace: Workspace) => void, string, string]>([
    ['the dragged task was completed meanwhile', (w) => void ((w.plans[A]!.value as Item).done = true), C, 'stale'],
    ['the target is an event', () => {}, 'eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee', 'stale'],
    ['the target is gone', (w) => void delete w.plans[C], C, 'stale'],
    ['the dragged task is in conflict', (w) => void (w.plans[A]!.conflict = true), C, 'conflict'],
    ['every task that could be renumbered is in conflict', (w) => [B, C, D].forEach((id) => (w.plans[id]!.conflict = true)), C, 'conflict'],
  ])('raises when %s and changes nothing', (_name, change, target, code) => {
    const workspace = tasks();
    const drag = snapshot(workspace, A, '');
    change(workspace);
    const before = JSON.stringify(workspace);
    expect(() => reorderTask(workspace, drag, target, 'after')).toThrow(code);
    expect(JSON.stringify(workspace)).toBe(before);
  });
});

// Against the reorder that renumbers every task: the same list order, read back the same after
// a round trip through the store, never more records staged, and errors only where it raised.
describe('reorderTask against renumbering every task', () => {
  const ids = Array.from({ length: 14 }, (_, n) => `${n.toString(16).padStart(8, '0')}-0000-4000-8000-000000000000`);
  const EVENT = 'ffffffff-0000-4000-8000-000000000000';
  const orderValue = fc.oneof(
    { weight: 3, arbitrary: fc.constant(null) },
    { weight: 3, arbitrary: fc.integer({ min: 0, max: 16 }) },
    { weight: 1, arbitrary: fc.integer({ min: MAX_ORDER - 4, max: MAX_ORDER }) },
  );
  const taskArb = fc.record({
    manualOrder: orderValue,
    day: fc.option(fc.constantFrom('2025-01-01', '2025-01-02', '2025-01-03'), { nil: null }),
    createdAt: fc.constantFrom(0, 1, 2),
    done: fc.boolean(),
    conflict: fc.boolean(),
  });
  interface Case {
    tasks: { manualOrder: number | null; day: string | null; createdAt: number; done: boolean; conflict: boolean }[];
    conflicts: boolean;
    shuffle: number[];
  }
  const caseArb = fc
    .record<Case>({
      tasks: fc.array(taskArb, { minLength: 2, maxLength: ids.length }),
      conflicts: fc.boolean(),
      shuffle: fc.array(fc.nat(), { maxLength: ids.length }),
    })
    .chain((value) =>
      fc.record({
        value: fc.constant(value),
        dragged: fc.nat({ max: value.tasks.length - 1 }),
        target: fc.nat({ max: value.tasks.length - 1 }),
        placement: fc.constantFrom<Placement>('before', 'after'),
      }),
    );

  const build = ({ tasks, conflicts, shuffle }: Case) => {
    const entries: [string, PlanEntry][] = tasks.map(({ manualOrder, day, createdAt, done, conflict }, n) => {
      const value = task({ title: `t${n}`, manualOrder, done, createdAt, day, at: day === null ? null : Date.parse(`${day}T00:00Z`) });
      return [ids[n]!, { ...clean(value), ...(conflicts && conflict ? { conflict: true } : {}) }];
    });
    entries.push([EVENT, clean(item({ manualOrder: 0 }))]);
    // The entries in some order: the list must not depend on it.
    shuffle.forEach((pick, n) => {
      const other = pick % entries.length;
      [entries[n % entries.length], entries[other]] = [entries[other]!, entries[n % entries.length]!];
    });
    return workspaceOf(Object.fromEntries(entries), 'Europe/Berlin');
  };
  const listOf = (workspace: Workspace) => oracleTaskOrder(itemRows(workspace)).map((row) => row.id);
  // As `load` hands a workspace back: entries sorted by id, every object's members by name.
  const reloaded = (workspace: Workspace): Workspace => {
    const sortKeys = (value: unknown): unknown =>
      Array.isArray(value) ? value.map(sortKeys)
      : value !== null && typeof value === 'object'
        ? Object.fromEntries(Object.keys(value).sort().map((key) => [key, sortKeys((value as Record<string, unknown>)[key])]))
        : value;
    return sortKeys(JSON.parse(JSON.stringify(workspace))) as Workspace;
  };
  const outcome = (run: () => boolean) => {
    try {
      return String(run());
    } catch (error) {
      return (error as Error).message;
    }
  };
  const stagedIds = (before: Workspace, after: Workspace) =>
    Object.keys(after.plans).filter((id) => after.plans[id]!.pending !== before.plans[id]!.pending);

  it('gives the same order with no more changes', () => {
    fc.assert(
      fc.property(caseArb, ({ value, dragged, target, placement }) => {
        const start = build(value);
        const drag = snapshot(start, ids[dragged]!, 'Europe/Berlin');
        const renumbered = structuredClone(start);
        const mine = structuredClone(start);
        const expected = outcome(() => renumberingReorder(renumbered, drag, ids[target]!, placement));
        const got = outcome(() => reorderTask(mine, drag, ids[target]!, placement));
        if (expected === 'conflict' && got === 'true') {
          // Raised for a record that it had to renumber: the order it wanted is the one made.
          const unlocked = structuredClone(start);
          for (const entry of Object.values(unlocked.plans)) delete entry.conflict;
          renumberingReorder(unlocked, drag, ids[target]!, placement);
          expect(listOf(mine)).toEqual(listOf(unlocked));
        } else {
          expect(got).toBe(expected);
          expect(listOf(mine)).toEqual(listOf(renumbered));
        }
        if (got !== 'true') {
          expect(mine).toEqual(start);
          return;
        }
        expect(listOf(reloaded(mine))).toEqual(listOf(mine));
        const staged = stagedIds(start, mine);
        if (expected === 'true') expect(staged.length).toBeLessThanOrEqual(stagedIds(start, renumbered).length);
        for (const id of staged) {
          expect(mine.plans[id]!.conflict).toBeUndefined();
          // Only the number changes, and only where it must.
          const { manualOrder, ...rest } = mine.plans[id]!.value as Item;
          const { manualOrder: old, ...oldRest } = start.plans[id]!.value as Item;
          expect(rest).toEqual(oldRest);
          expect(manualOrder).not.toBe(old);
        }
      }),
      { numRuns: 3000 },
    );
  });

  it('keeps giving the same order over a run of drags', () => {
    const dragsArb = fc.array(fc.tuple(fc.nat(), fc.nat(), fc.constantFrom<Placement>('before', 'after')), { minLength: 1, maxLength: 12 });
    fc.assert(
      fc.property(caseArb, dragsArb, ({ value }, drags) => {
        let renumbered = build({ ...value, conflicts: false });
        let mine = structuredClone(renumbered);
        for (const [dragged, target, placement] of drags) {
          const id = ids[dragged % value.tasks.length]!;
          const other = ids[target % value.tasks.length]!;
          expect(reorderTask(mine, snapshot(mine, id, 'Europe/Berlin'), other, placement)).toBe(
            renumberingReorder(renumbered, snapshot(renumbered, id, 'Europe/Berlin'), other, placement),
          );
          expect(listOf(mine)).toEqual(listOf(renumbered));
          [renumbered, mine] = [reloaded(renumbered), reloaded(mine)];
        }
      }),
      { numRuns: 1000 },
    );
  });
});
