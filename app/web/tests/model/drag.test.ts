import { describe, expect, it } from 'vitest';
import { moveToDate, reorderTask, upgradeItem, type DragSnapshot, type Item, type Workspace } from '../../src/model';
import { A, B, C, D, allDay, clean, item, task, workspaceOf } from './fixtures';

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

  it.each<[string, string, string, 'before' | 'after', (number | null)[], string[]]>([
    ['the first task after the last', A, C, 'after', [3, 0, 2, 1], [B, C, A]],
    ['the last task before the first', C, A, 'before', [1, 3, 2, 0], [C, A, B]],
    ['a task before its neighbour', B, A, 'before', [1, 0, 2, 3], [B, A]],
  ])('moves %s within the open section', (_name, dragged, target, placement, expected, staged) => {
    const workspace = tasks();
    expect(reorderTask(workspace, snapshot(workspace, dragged, ''), target, placement)).toBe(true);
    expect(orders(workspace)).toEqual(expected);
    expect(staged.every((id) => workspace.plans[id]!.pending !== undefined)).toBe(true);
    expect(workspace.plans[D]!.pending).toBeUndefined(); // unchanged positions are not staged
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

  it('numbers unordered tasks, which come first, over both sections', () => {
    const workspace = workspaceOf({
      [A]: clean(task({ title: 'a', at: Date.UTC(2025, 0, 2), day: '2025-01-02' })),
      [B]: clean(task({ title: 'b', at: Date.UTC(2025, 0, 1), day: '2025-01-01' })),
      [D]: clean(task({ title: 'd', done: true })),
      [C]: clean(task({ title: 'c', manualOrder: 0 })),
    });
    expect(reorderTask(workspace, snapshot(workspace, C, ''), B, 'before')).toBe(true);
    expect(orders(workspace)).toEqual([3, 1, 2, 0]);
  });

  it.each<[string, (workspace: Workspace) => void, string, string]>([
    ['the dragged task was completed meanwhile', (w) => void ((w.plans[A]!.value as Item).done = true), C, 'stale'],
    ['the target is an event', () => {}, 'eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee', 'stale'],
    ['the target is gone', (w) => void delete w.plans[C], C, 'stale'],
    ['the dragged task is in conflict', (w) => void (w.plans[A]!.conflict = true), C, 'conflict'],
    ['a task that must be renumbered is in conflict', (w) => void (w.plans[C]!.conflict = true), C, 'conflict'],
  ])('raises when %s and changes nothing', (_name, change, target, code) => {
    const workspace = tasks();
    const drag = snapshot(workspace, A, '');
    change(workspace);
    const before = JSON.stringify(workspace);
    expect(() => reorderTask(workspace, drag, target, 'after')).toThrow(code);
    expect(JSON.stringify(workspace)).toBe(before);
  });
});
